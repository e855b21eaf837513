#pragma once

#include "exchange/imported_entry.h"

#include <QByteArray>

// The unencrypted XML of KeePass 2 and KeePassXC (KeePassFile, Meta, Root,
// nested Groups of Entries). Read with the toolkit's stream reader; a
// document type declaration is refused, so no entity is ever expanded.
// Entries in the recycle bin, and those holding a value the file keeps
// encrypted, are handed on marked, for the mapping to list.
ImportedFile ReadKeePassXml(const QByteArray& bytes);
