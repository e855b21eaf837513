#pragma once

#include "storage/item_tables.h"

#include <string>

// The bytes of the export file: one block per record in table order, each
// with its password in the clear, then the two closing lines. Every line
// ends with CR LF; fields are written as held, nothing trimmed or escaped.
std::string FormatExportText(const ItemTables& tables);
