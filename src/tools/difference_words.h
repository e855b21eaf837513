#pragma once

#include <QString>

// The words the difference views (earlier versions and copies, an import)
// share.

// A password not asked to be shown.
inline constexpr char PasswordMask[] = "******";

// The DiffField bits as the person reads them: "login, password".
QString DifferingFieldNames(unsigned fields);

// "1 item", "2 items".
QString CountOf(int n, const char* one, const char* many);
