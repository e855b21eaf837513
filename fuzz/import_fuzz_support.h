#pragma once

// What the import fuzzers check of every file they read: the mapping keeps
// the tables' limits, stores only what the info file keeps as it is, counts
// every entry once, and what it took in goes out to the other keepers'
// formats and comes back the same.

#include "exchange/import_file.h"
#include "exchange/import_mapping.h"
#include "exchange/keeper_export.h"
#include "storage/item_rules.h"
#include "storage/tables_diff.h"

#include <cstdlib>

inline void CheckImported(const ImportedFile& file)
{
    if (!file.ok()) {
        if (!file.entries.empty())
            std::abort();
        return;
    }
    if (file.entries.size() > size_t(MaxImportedEntries))
        std::abort();
    const ImportMapping mapping = MapImportedFile(file, Utf8StoredText());
    const ItemTables& tables = *mapping.tables;
    if (tables.DetailCount > MaxDetails || tables.GroupCount > MaxGroups)
        std::abort();
    if (mapping.entries != mapping.items + mapping.refusedItems + mapping.leftOutItems
        || mapping.items != tables.DetailCount)
        std::abort();
    if (FindUnstorableRecord(tables))
        std::abort();
    (void)ImportReport(mapping);

    for (const KeeperFormat format : {KeeperFormat::KeePassXml, KeeperFormat::KeePassXcCsv}) {
        const KeeperExport exported = FormatForKeeper(format, tables, Utf8StoredTextDecoder());
        if (!exported.leftOut.isEmpty())
            continue;
        const ImportedFile again = ReadImportFile(exported.bytes);
        if (!again.ok())
            std::abort();
        const ImportMapping back = MapImportedFile(again, Utf8StoredText());
        if (back.refusedItems != 0 || back.tables->DetailCount != tables.DetailCount)
            std::abort();
        for (const GroupDifference& g : CompareTables(*back.tables, tables).groups) {
            if (!g.items.empty())
                std::abort();
        }
    }
}
