#pragma once

#include "exchange/imported_entry.h"

#include <QString>
#include <string_view>

// Larger files are not read: an export of 2500 items with long notes stays
// far below.
constexpr size_t MaxImportFileBytes = size_t(64) << 20;

// The format of an export file, told by its content, not its name:
// KeePass XML by its root element, Bitwarden JSON by its keys, the CSV
// formats by their header line. An encrypted KeePass database, other XML
// or JSON, and text in no known format are Unknown.
ImportFormat DetectImportFormat(std::string_view bytes);

// Reads an export file of any known format. The text must be UTF-8 (with
// or without a byte order mark), as all of them write it; anything else
// comes back with an error that says what the file is.
ImportedFile ReadImportFile(std::string_view bytes);

// "KeePass 2 XML", "Bitwarden CSV", ...
QString ImportFormatName(ImportFormat format);
