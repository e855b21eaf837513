#pragma once

#include <QString>

// What the password fields show in place of a password not shown in clear.
inline const QString kPasswordMask = QStringLiteral("******");

// What the password field and its label show of a shown item's `password`.
inline QString PasswordFieldText(const QString& password, bool showPasswords)
{
    return showPasswords ? password : kPasswordMask;
}
