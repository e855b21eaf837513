#pragma once

#include "storage/item_tables.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

// The files other keepers import: the unencrypted XML of KeePass 2 (which
// KeePassXC imports too) and KeePassXC's CSV. A group named by a path
// ("Internet / Mail") becomes nested groups again; the description becomes
// the notes, one line each.

enum class KeeperFormat { KeePassXml, KeePassXcCsv };

// The text of stored bytes, or nullopt when some of them are no character
// of the code page (a file written in another one): such an item stays
// out rather than go out changed.
using StoredTextDecoder = std::function<std::optional<QString>(const std::string& bytes)>;
StoredTextDecoder Utf8StoredTextDecoder();

struct KeeperExport {
    std::string bytes; // UTF-8
    int items = 0;     // written
    // The items that stayed out, each "Group / Title: why".
    QStringList leftOut;
};

KeeperExport FormatForKeeper(KeeperFormat format, const ItemTables& tables, const StoredTextDecoder& decode);

// A group name split back into the path it was made from; the name alone
// when it is no such path.
QStringList GroupPathOf(const QString& groupName);
