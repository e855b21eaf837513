#pragma once

#include <QString>

// What the password fields show in place of a password not shown in clear.
inline const QString kPasswordMask = QStringLiteral("******");
