#pragma once

#include <QString>

#include <functional>
#include <string>

class QTreeWidget;
class QTreeWidgetItem;

// The words the difference views (earlier versions and copies, an import)
// share.

// A password not asked to be shown.
inline constexpr char PasswordMask[] = "******";

// The DiffField bits as the person reads them: "login, password".
QString DifferingFieldNames(unsigned fields);

// "1 item", "2 items".
QString CountOf(int n, const char* one, const char* many);

// The columns both difference trees show.
enum DifferenceColumn { TitleColumn, DifferenceColumn, LoginColumn, PasswordColumn, URLColumn };

// A password cell: masked unless asked, with the current one beside it
// when it is what differs (`here` null otherwise).
QString PasswordCellText(bool show, const std::string& shown, const std::string* here);

// Every item row (a group row's children) of a difference tree, in order.
void ForEachItemRow(QTreeWidget& tree, const std::function<void(QTreeWidgetItem&)>& visit);
