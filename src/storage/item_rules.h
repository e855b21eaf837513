#pragma once

#include "storage/item_tables.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The one place that says what the info file can keep, and why a change is
// refused. The windows show the message of the refusal a verb returns.

// Longer fields, or descriptions, are refused: typed, pasted or read. Far
// beyond any real item, and small enough that nothing freezes.
constexpr size_t MaxFieldBytes = size_t(1) << 20;

enum class Refusal {
    None,
    EmptyField,                // no title, login or password: the reader would drop the item
    UnstorableDescriptionLine, // a line the reader takes for the description's end
    // typed or pasted into a field shown on one line; the file would keep
    // it, so a value read with one is written back as read
    LineBreak,
    FieldTooLong,
    ItemTableFull,
    GroupTableFull,
    NameInUse,
    GroupHasItems,
    LastGroup,
    NoSuchItem,
    NoSuchGroup,
};

// The text the person is shown for a refusal; empty for None and for
// refusals that are silent (no such item or group).
const char* RefusalMessage(Refusal refusal);

// False for a description line the format cannot hold: the reader would end
// the description there and read the rest of the item as a new one.
bool IsStorableDescriptionLine(std::string_view line);

// Why an item with these fields cannot be stored so that it reads back the
// same; Refusal::None when it can.
Refusal CheckItemFields(const std::string& title, const std::string& login, const std::string& password,
                        const std::string& url, const std::vector<std::string>& description);
Refusal CheckItem(const TDetail& record);
// A group name is written on one tag line; only its length can be refused.
Refusal CheckGroupName(const std::string& name);

// Why these tables cannot be written so that they read back the same, or
// nullopt when they can.
std::optional<std::string> FindUnstorableRecord(const ItemTables& tables);
