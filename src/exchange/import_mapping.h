#pragma once

#include "exchange/imported_entry.h"
#include "storage/item_tables.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// How imported entries become groups and items of the info file: two
// levels, five fields, 8-bit text in one code page, and the file's limits.
// Every decision is a row of one table (ImportRules); nothing is changed to
// make it fit: what cannot come in as it is stays out and is listed.

enum class Treatment {
    DescriptionLine, // kept as a "Label: value" line of the description
    LeftOut,         // not kept; the item comes in without it (or, for a
                     // whole entry, the entry stays out) and the report says so
    Refused,         // the whole entry stays out, and the report says why
};

struct ImportRuleRow {
    ImportRule rule;
    Treatment treatment;
    const char* what; // what the report calls it; the label of a description line
    const char* why;  // the reason, shown in the Manual's table as well
    bool listItems;   // the report names the items; false: it counts them
};

// The whole table, in the order the report follows.
const std::vector<ImportRuleRow>& ImportRules();
const ImportRuleRow& ImportRuleOf(ImportRule rule);

// The stored text of an import's text: the bytes in the code page of the
// stored text, or nullopt with the first character it cannot hold.
using StoredTextEncoder = std::function<std::optional<std::string>(const QString& text, QString* unheld)>;
// UTF-8, the stored text on Linux: holds every character.
StoredTextEncoder Utf8StoredText();

struct ImportNote {
    QString item;   // "Group / Title" as the entry named them
    ImportRule rule;
    QString detail; // which field, attachment or character
};

struct ImportMapping {
    // The groups and items that can come in, in the order of the file; the
    // group of an entry is its path, named "Internet / Mail".
    std::unique_ptr<ItemTables> tables = std::make_unique<ItemTables>();
    // For each record of `tables`, the index of its entry in the file.
    std::vector<int> entryOfRecord = std::vector<int>(1, -1);
    std::vector<ImportNote> notes; // in the order of the file
    int entries = 0;      // in the file, history excluded
    int items = 0;        // that can come in
    int leftOutItems = 0; // whole entries left out (recycle bin)
    int refusedItems = 0;
    int fieldsKept = 0;   // fields and extras of the items that can come in
    int fieldsLeftOut = 0;
    int fieldsRefused = 0; // of the refused entries
};

// The limits are those of the tables alone: whether the chosen items fit
// beside the current data is told when they are taken in.
ImportMapping MapImportedFile(const ImportedFile& file, const StoredTextEncoder& encode);

// The report for the person: per rule, what was left out or refused, and
// for which items. One line per rule; empty when nothing was.
QStringList ImportReport(const ImportMapping& mapping);

// The text of a description line that keeps `extra`: "Label: value".
QString DescriptionLineOf(const ImportedExtra& extra);
