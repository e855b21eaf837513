#pragma once

#include "access/access_form.h"
#include "platform/platform.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the entry password before a locked window hands out a value:
// the login window's look, rules and messages, without its conversion of
// the settings file (that happened at the start).
class ProtectionKey;

class TfrmUnlock : public AccessForm {
    Q_OBJECT
public:
    TfrmUnlock(Platform& platform, const QString& dataDir, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* edtPw = nullptr;
    QPushButton* Button1 = nullptr; // "Login"
    QPushButton* Button2 = nullptr; // "Cancel"

    // Empties the field and shows the window; true after the right password.
    bool ask();
    bool unlocked() const { return unlocked_; }
    // In a protected folder, the key that opened its file; else nullptr.
    std::shared_ptr<const ProtectionKey> takeKey() { return std::move(key_); }

    void Button1Click();
    void Button2Click();

private:
    Platform& platform_;
    QString dataDir_;
    bool unlocked_ = false;
    std::shared_ptr<const ProtectionKey> key_;
};
