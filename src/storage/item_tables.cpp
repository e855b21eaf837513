/*
 * Keeps the two fixed tables: records at 1-based indexes and group names at 0-based places, where
 * a record's place in the tree is carried only by its node code (group times GroupStride plus
 * child). Removing an item or a group renumbers the codes after it, so that positions stay dense,
 * and RecordsByGroup rebuilds the per-group lists by sorting those codes. Places left behind by a
 * move are wiped.
 */
#include "storage/item_tables.h"

#include "storage/wiped.h"

#include <algorithm>
#include <utility>

TDetail::~TDetail()
{
    Wipe(*this);
}

void Wipe(TDetail& record)
{
    for (std::string* field : {&record.Title, &record.Login, &record.Password, &record.URL, &record.Group})
        Wipe(*field);
    for (std::string& line : record.Dscp)
        Wipe(line);
    record.Dscp.clear();
    // A code of -1 stands for no place in the tree, so RecordsByGroup skips the record.
    record.NodeCode = -1;
}

void ItemTables::clear()
{
    for (TDetail& record : Details)
        Wipe(record);
    for (int g = 0; g < GroupCount; ++g)
        Groups[g].clear();
    DetailCount = 0;
    GroupCount = 0;
}

int FindDetailByCode(const ItemTables& tables, int32_t code)
{
    // Index 0 is never a record, so 0 can mean that no record has the code.
    for (int i = 1; i <= tables.DetailCount; ++i) {
        if (tables.Details[i].NodeCode == code)
            return i;
    }
    return 0;
}

std::vector<std::vector<int>> RecordsByGroup(const ItemTables& tables)
{
    std::vector<std::vector<int>> groups(tables.GroupCount);
    for (int i = 1; i <= tables.DetailCount; ++i) {
        const int32_t code = tables.Details[i].NodeCode;
        if (code < 0)
            continue;
        // For example, code 20003 is group 2; codes of groups at or past GroupCount are dropped.
        const int g = code / GroupStride;
        if (g < tables.GroupCount)
            groups[g].push_back(i);
    }
    for (auto& members : groups) {
        // Sorting by code gives tree order: codes 10002 and 10000 give the record of 10000 first.
        std::stable_sort(members.begin(), members.end(), [&](int a, int b) {
            return tables.Details[a].NodeCode < tables.Details[b].NodeCode;
        });
    }
    return groups;
}

int AppendDetail(ItemTables& tables, TDetail record, int groupPosition, int childPosition)
{
    if (tables.DetailCount >= MaxDetails)
        return 0;
    record.NodeCode = NodeCode(groupPosition, childPosition);
    ++tables.DetailCount;
    tables.Details[tables.DetailCount] = std::move(record);
    return tables.DetailCount;
}

void RemoveDetail(ItemTables& tables, int k, int groupPosition, int childPosition)
{
    if (k < 1 || k > tables.DetailCount)
        return;
    // Marked first so that the renumbering loop below passes over the removed record.
    tables.Details[k].NodeCode = -1;
    const int32_t base = NodeCode(groupPosition, 0);
    for (int i = 1; i <= tables.DetailCount; ++i) {
        int32_t& c = tables.Details[i].NodeCode;
        if (c < 0)
            continue;
        const int32_t offset = c - base;
        // Only later children of the same group move up: removing child 1 of group 2 (base 20000)
        // turns 20003 into 20002, while 30000 (offset 10000) and 10005 (negative offset) stay.
        if (childPosition < offset && offset < GroupStride)
            --c;
    }
    // Every record above k moves down one index, so indexes held from before now name other
    // records.
    for (int i = k; i < tables.DetailCount; ++i)
        tables.Details[i] = std::move(tables.Details[i + 1]);
    // The last place keeps the remains of the record moved out of it.
    Wipe(tables.Details[tables.DetailCount]);
    --tables.DetailCount;
}

bool AppendGroup(ItemTables& tables, std::string name)
{
    if (tables.GroupCount >= MaxGroups)
        return false;
    tables.Groups[tables.GroupCount] = std::move(name);
    ++tables.GroupCount;
    return true;
}

void RemoveGroup(ItemTables& tables, int g)
{
    if (g < 0 || g >= tables.GroupCount)
        return;
    for (int i = g; i < tables.GroupCount - 1; ++i)
        tables.Groups[i] = std::move(tables.Groups[i + 1]);
    --tables.GroupCount;
    tables.Groups[tables.GroupCount].clear();
    // Codes of later groups drop one stride (removing group 1 turns 20004 into 10004); -1 codes
    // lie below firstAfter and stay.
    const int32_t firstAfter = NodeCode(g + 1, 0);
    for (int i = 1; i <= tables.DetailCount; ++i) {
        int32_t& c = tables.Details[i].NodeCode;
        if (c >= firstAfter)
            c -= GroupStride;
    }
}

void RenameGroup(ItemTables& tables, int g, const std::string& newName)
{
    if (g < 0 || g >= tables.GroupCount)
        return;
    tables.Groups[g] = newName;
    // By position: another group of the old name keeps its own items.
    for (int i = 1; i <= tables.DetailCount; ++i) {
        TDetail& d = tables.Details[i];
        // The place decides membership, not the old name held in Group.
        if (d.NodeCode >= 0 && d.NodeCode / GroupStride == g)
            d.Group = newName;
    }
}

bool GroupNameInUse(const ItemTables& tables, const std::string& name, int except)
{
    for (int g = 0; g < tables.GroupCount; ++g) {
        if (g != except && tables.Groups[g] == name)
            return true;
    }
    return false;
}
