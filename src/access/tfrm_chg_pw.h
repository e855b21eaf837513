#pragma once

#include "access/access_form.h"
#include "platform/platform.h"
#include "storage/wiped.h"

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

// Takes a new entry password, typed twice; the main window's command
// stores it. Made once at start and reused.
class TfrmChgPw : public AccessForm {
    Q_OBJECT
public:
    explicit TfrmChgPw(Platform& platform, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edtPw1 = nullptr;
    QLineEdit* edtPw2 = nullptr;
    QPushButton* Button1 = nullptr; // "OK"
    QPushButton* Button2 = nullptr; // "Cancel"
    // Never shown: the new password after OK, empty otherwise.
    QLineEdit* edtResult = nullptr;

    // The trimmed result; empty means that nothing is to change.
    WipedString NewEntryPassword() const;

    void FormActivate();
    void Button1Click();
    void Button2Click();
    // Called with 13 when Enter is pressed in the field.
    void edtPw1KeyPress(char key);
    void edtPw2KeyPress(char key);

protected:
    void showEvent(QShowEvent* event) override;

private:
    Platform& platform_;
};
