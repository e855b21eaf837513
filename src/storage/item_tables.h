#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One stored item. Every copy is wiped when it goes (see wiped.h).
struct TDetail {
    std::string Title;
    std::string Login;
    std::string Password;
    std::string URL;
    std::string Group;
    std::vector<std::string> Dscp;
    int32_t NodeCode = -1;

    TDetail() = default;
    TDetail(const TDetail&) = default;
    TDetail(TDetail&&) = default;
    TDetail& operator=(const TDetail&) = default;
    TDetail& operator=(TDetail&&) = default;
    ~TDetail();
};

// Overwrites every field, the description's lines too, and empties them.
void Wipe(TDetail& record);

constexpr int MaxDetails = 2500;
constexpr int MaxGroups = 500;

// A node code is groupPosition * GroupStride + childPosition. The stride is
// larger than MaxDetails, so no group can ever hold enough items for its
// codes to run into the next group's.
constexpr int32_t GroupStride = 10000;
static_assert(GroupStride > MaxDetails, "node codes must stay unique");
static_assert(int64_t(MaxGroups) * GroupStride < INT32_MAX, "node codes must fit");

constexpr int32_t NodeCode(int groupPosition, int childPosition)
{
    return groupPosition * GroupStride + childPosition;
}

// The two tables that hold everything while the program runs. Records are
// 1-based (Details[1] .. Details[DetailCount]); group names are 0-based.
struct ItemTables {
    std::array<TDetail, MaxDetails + 1> Details;
    int DetailCount = 0;
    std::array<std::string, MaxGroups> Groups;
    int GroupCount = 0;

    // Empties both tables, wiping every record place: a removed record
    // leaves its bytes in the place it moved from.
    void clear();
};

// First record index whose code equals `code`, or 0 when none does.
int FindDetailByCode(const ItemTables& tables, int32_t code);

// Record indexes of every group, each list in the order of its tree nodes
// (by code). The store indexes its records with this after every change.
std::vector<std::vector<int>> RecordsByGroup(const ItemTables& tables);

// Appends `record` at the end of Details as child `childPosition` (the new
// last child) of group `groupPosition`. Returns its index, or 0 when the
// table is full and nothing changed.
int AppendDetail(ItemTables& tables, TDetail record, int groupPosition, int childPosition);

// Removes record k, whose node stands at childPosition in group
// groupPosition: the later items of that group move up one place.
void RemoveDetail(ItemTables& tables, int k, int groupPosition, int childPosition);

// Appends a group name; false (and nothing changed) when the table is full.
bool AppendGroup(ItemTables& tables, std::string name);

// Removes the group at position g (a group without items); the codes of the
// groups after it move up one stride.
void RemoveGroup(ItemTables& tables, int g);

// Renames the group at position g and the group name of every record in it.
void RenameGroup(ItemTables& tables, int g, const std::string& newName);

// True when some group other than `except` already has this exact name.
bool GroupNameInUse(const ItemTables& tables, const std::string& name, int except = -1);
