/*
 * Turns difference data into the words both difference trees show: set field bits become a
 * comma-separated list, a count gets its singular or plural noun, a password cell is masked unless
 * asked, and a walk reaches every item row under the group rows.
 */
#include "tools/difference_words.h"

#include "platform/text.h"
#include "storage/tables_diff.h"

#include <QStringList>
#include <QTreeWidget>

QString DifferingFieldNames(unsigned fields)
{
    QStringList names;
    // The names always come in this order, whatever the bit order; with no known bit set the
    // result is an empty string.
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

QString PasswordCellText(bool show, const std::string& shown, const std::string* here)
{
    const auto masked = [show](const std::string& password) {
        return show ? toUiText(password) : QString::fromLatin1(PasswordMask);
    };
    QString text = masked(shown);
    if (here)
        text += QStringLiteral(" (here: ") + masked(*here) + QLatin1Char(')');
    return text;
}

void ForEachItemRow(QTreeWidget& tree, const std::function<void(QTreeWidgetItem&)>& visit)
{
    for (int g = 0; g < tree.topLevelItemCount(); ++g) {
        QTreeWidgetItem* groupRow = tree.topLevelItem(g);
        // Only two levels are visited: top-level group rows never reach `visit`, and deeper rows
        // are not reached.
        for (int i = 0; i < groupRow->childCount(); ++i)
            visit(*groupRow->child(i));
    }
}
