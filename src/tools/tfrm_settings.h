#pragma once

#include "platform/platform.h"
#include "storage/preferences.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QPushButton;
class QSpinBox;

// This machine's preferences: the clipboard's delay and when the window
// locks. Made once, shown from the File menu.
class TfrmSettings : public QDialog {
    Q_OBJECT
public:
    TfrmSettings(Platform& platform, QWidget* parent = nullptr);

    QSpinBox* edtClearDelay = nullptr;     // seconds; 0 never
    QCheckBox* cbSessionLock = nullptr;
    QSpinBox* edtIdleMinutes = nullptr;    // 0 never
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // Shows the window with what the preferences file says; on OK writes it
    // and tells `changed`.
    void mnuSettingsClick();
    void btnOKClick();
    void btnCancelClick();

    void showPreferences(const Preferences& preferences);
    Preferences chosenPreferences() const;

    std::function<void(const Preferences&)> changed;

private:
    Platform& platform_;
};
