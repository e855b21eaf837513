#pragma once

#include "storage/item_tables.h"

#include <string>
#include <vector>

// The differences between two versions of the data: an earlier version or
// a copy ("there") and the current data ("here").
//
// Items have no identity in the info file, so they are matched: groups by
// name (the n-th group of a name there with the n-th of that name here),
// then within a group items of the same title and login, then the rest of
// the same title, each in order. An item whose title changed shows as one
// item only there and one only here; so does a renamed group.

enum class DiffSide { OnlyThere, OnlyHere, Changed };

// The fields of a matched item that differ.
enum DiffField : unsigned {
    LoginField = 1,
    PasswordField = 2,
    URLField = 4,
    DscpField = 8,
};

struct ItemDifference {
    DiffSide side = DiffSide::Changed;
    int thereRecord = 0; // 0 when only here
    int hereRecord = 0;  // 0 when only there
    unsigned fields = 0; // DiffField bits, for Changed
};

struct GroupDifference {
    DiffSide side = DiffSide::Changed; // Changed: the group is in both
    std::string name;
    int thereGroup = -1;
    int hereGroup = -1;
    std::vector<ItemDifference> items;
};

struct TablesDifference {
    // Only the groups that differ: only on one side, or with items that differ.
    std::vector<GroupDifference> groups;
    int differingItems() const;
    int differingGroups() const;
    bool empty() const { return groups.empty(); }
};

TablesDifference CompareTables(const ItemTables& there, const ItemTables& here);
