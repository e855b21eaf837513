#pragma once

#include "access/access_form.h"
#include "platform/platform.h"

#include <QDir>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the entry password before anything else opens. Its creation
// converts a settings file of the older plain layout.
class ProtectionKey;

class TfrmLogin : public AccessForm {
    Q_OBJECT
public:
    explicit TfrmLogin(Platform& platform, const QString& dataDir = QDir::currentPath(),
                       QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* edtPw = nullptr;
    QPushButton* Button1 = nullptr; // "Login"
    QPushButton* Button2 = nullptr; // "Cancel"
    // Never shown: empty, "ok" after a login, "incorrect" after Cancel.
    QLineEdit* edtResult = nullptr;

    bool LoginSucceeded() const;
    // In a protected folder, the key that opened its file; else nullptr.
    std::shared_ptr<const ProtectionKey> takeKey() { return std::move(key_); }

    void FormCreate();
    void Button1Click();
    void Button2Click();
    // Called with 13 when Enter is pressed in the password field.
    void edtPwKeyPress(char key);

private:
    Platform& platform_;
    QString dataDir_;
    std::shared_ptr<const ProtectionKey> key_;
};
