#pragma once

#include "access/access_form.h"
#include "platform/platform.h"
#include "storage/wiped.h"

#include <QString>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class ProtectionKey;

// Asks for the entry password before the folder's files are switched to
// protection or back, after saying plainly what the switch changes. Made
// once at start and reused for both directions.
class TfrmProtect : public AccessForm {
    Q_OBJECT
public:
    TfrmProtect(Platform& platform, const QString& dataDir, QWidget* parent = nullptr);

    QLabel* lblExplain = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edtPw = nullptr;
    QPushButton* Button1 = nullptr; // "Protect Files" or "Remove Protection"
    QPushButton* Button2 = nullptr; // "Cancel"

    // Shows the window for switching protection on (true) or off; true when
    // the right entry password was given. Then password() holds it until
    // forget() or the next ask().
    bool ask(bool protect);
    const std::string& password() const { return password_.text; }
    void forget();

    void Button1Click();
    void Button2Click();

private:
    Platform& platform_;
    QString dataDir_;
    WipedString password_;
};
