#include "tools/difference_words.h"

#include "storage/tables_diff.h"

#include <QStringList>

QString DifferingFieldNames(unsigned fields)
{
    QStringList names;
    if (fields & LoginField)
        names << QStringLiteral("login");
    if (fields & PasswordField)
        names << QStringLiteral("password");
    if (fields & URLField)
        names << QStringLiteral("URL");
    if (fields & DscpField)
        names << QStringLiteral("description");
    return names.join(QStringLiteral(", "));
}

QString CountOf(int n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}
