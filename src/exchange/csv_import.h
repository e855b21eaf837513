#pragma once

#include "exchange/csv_reader.h"
#include "exchange/imported_entry.h"

// The password lists other keepers write as comma-separated values, told
// apart by their header line: KeePassXC; Bitwarden; Firefox; Chromium and
// the browsers built on it. Columns are found by name, in any order.
// ImportFormat::Unknown when the header is none of them.
ImportFormat DetectCsvFormat(const QStringList& header);

// The entries of a table read by ReadCsv whose first row is the header.
ImportedFile ReadCsvImport(const CsvTable& table);
