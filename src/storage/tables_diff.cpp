/*
 * Compares two versions of the item tables and lists only what differs. CompareTables pairs groups
 * by name, first with first, using a queue of group indices per name; each pair of groups goes to
 * compareGroup. compareGroup pairs items in two passes, first by title and login and then by title
 * alone, and compares the fields of each pair. Groups and items found on one side only are
 * collected with allOf. The counting methods then read the finished list of groups.
 */
#include "storage/tables_diff.h"

#include <deque>
#include <map>
#include <utility>

namespace {

// Builds a set of DiffField bits. Title is not compared because the pairing already required equal
// titles. For example, a differing login and URL give 1 | 4 = 5.
unsigned fieldsThatDiffer(const TDetail& a, const TDetail& b)
{
    unsigned fields = 0;
    if (a.Login != b.Login)
        fields |= LoginField;
    if (a.Password != b.Password)
        fields |= PasswordField;
    if (a.URL != b.URL)
        fields |= URLField;
    if (a.Dscp != b.Dscp)
        fields |= DscpField;
    return fields;
}

// Pairs the items of one group that is on both sides.
std::vector<ItemDifference> compareGroup(const ItemTables& there, const std::vector<int>& thereRecords,
                                         const ItemTables& here, const std::vector<int>& hereRecords)
{
    // partner[j] holds the there record paired with the j-th here record, with 0 meaning none.
    // thereUsed marks positions in thereRecords that are already taken, so no there item is paired
    // twice.
    std::vector<int> partner(hereRecords.size(), 0);
    std::vector<bool> thereUsed(thereRecords.size(), false);

    // Title and login first, then title alone; each in order.
    using Key = std::pair<std::string, std::string>;
    // Both maps hold positions in thereRecords in ascending order, so duplicates pair in order. If
    // there are two there items titled "A" with login "x", the first here item with that title and
    // login takes the first of them and the second takes the second.
    std::map<Key, std::deque<size_t>> byTitleAndLogin;
    std::map<std::string, std::deque<size_t>> byTitle;
    for (size_t i = 0; i < thereRecords.size(); ++i) {
        const TDetail& d = there.Details[thereRecords[i]];
        byTitleAndLogin[{d.Title, d.Login}].push_back(i);
        byTitle[d.Title].push_back(i);
    }
    // In the first pass, popping the front of the queue consumes the candidate. That same position
    // is still waiting in the byTitle queue, which is why the second pass checks thereUsed.
    for (size_t j = 0; j < hereRecords.size(); ++j) {
        const TDetail& d = here.Details[hereRecords[j]];
        auto found = byTitleAndLogin.find({d.Title, d.Login});
        if (found != byTitleAndLogin.end() && !found->second.empty()) {
            const size_t i = found->second.front();
            found->second.pop_front();
            thereUsed[i] = true;
            partner[j] = thereRecords[i];
        }
    }
    for (size_t j = 0; j < hereRecords.size(); ++j) {
        if (partner[j])
            continue;
        auto found = byTitle.find(here.Details[hereRecords[j]].Title);
        if (found == byTitle.end())
            continue;
        auto& candidates = found->second;
        // Candidates taken in the first pass, or earlier in this pass, are dropped for good,
        // because they can never become free again.
        while (!candidates.empty() && thereUsed[candidates.front()])
            candidates.pop_front();
        if (candidates.empty())
            continue;
        const size_t i = candidates.front();
        candidates.pop_front();
        thereUsed[i] = true;
        partner[j] = thereRecords[i];
    }

    std::vector<ItemDifference> items;
    // Unpaired here items become OnlyHere. A paired item is kept only when some field differs, so
    // identical pairs do not appear.
    for (size_t j = 0; j < hereRecords.size(); ++j) {
        ItemDifference item;
        item.hereRecord = hereRecords[j];
        if (!partner[j]) {
            item.side = DiffSide::OnlyHere;
        } else {
            item.thereRecord = partner[j];
            item.fields = fieldsThatDiffer(there.Details[partner[j]], here.Details[hereRecords[j]]);
            if (!item.fields)
                continue;
        }
        items.push_back(item);
    }
    // The there items left unpaired are appended after all the here items.
    for (size_t i = 0; i < thereRecords.size(); ++i) {
        if (!thereUsed[i])
            items.push_back({DiffSide::OnlyThere, thereRecords[i], 0, 0});
    }
    return items;
}

// The record index goes into the field of the given side, and the other side's field stays 0.
std::vector<ItemDifference> allOf(const std::vector<int>& records, DiffSide side)
{
    std::vector<ItemDifference> items;
    for (const int k : records) {
        ItemDifference item;
        item.side = side;
        (side == DiffSide::OnlyThere ? item.thereRecord : item.hereRecord) = k;
        items.push_back(item);
    }
    return items;
}

} // namespace

// Items of one-sided groups count as well, since their items are filled in by allOf.
int TablesDifference::differingItems() const
{
    int n = 0;
    for (const auto& g : groups)
        n += static_cast<int>(g.items.size());
    return n;
}

// Counts only the groups that are on one side; a group in both counts here as zero.
int TablesDifference::differingGroups() const
{
    int n = 0;
    for (const auto& g : groups)
        n += g.side != DiffSide::Changed ? 1 : 0;
    return n;
}

TablesDifference CompareTables(const ItemTables& there, const ItemTables& here)
{
    const auto thereByGroup = RecordsByGroup(there);
    const auto hereByGroup = RecordsByGroup(here);

    // The n-th group of a name there goes with the n-th of that name here.
    std::map<std::string, std::deque<int>> thereGroups;
    // Groups are queued per name in index order. If there has "Mail" at 1 and 4, the first "Mail"
    // here takes 1, the second takes 4, and a third becomes OnlyHere.
    for (int g = 0; g < there.GroupCount; ++g)
        thereGroups[there.Groups[g]].push_back(g);
    std::vector<bool> thereMatched(static_cast<size_t>(there.GroupCount), false);

    TablesDifference diff;
    for (int h = 0; h < here.GroupCount; ++h) {
        GroupDifference group;
        group.name = here.Groups[h];
        group.hereGroup = h;
        // operator[] inserts an empty queue for a name that is not there, and an empty queue is
        // read as no candidate.
        auto& candidates = thereGroups[group.name];
        if (candidates.empty()) {
            group.side = DiffSide::OnlyHere;
            group.items = allOf(hereByGroup[size_t(h)], DiffSide::OnlyHere);
        } else {
            group.thereGroup = candidates.front();
            candidates.pop_front();
            thereMatched[size_t(group.thereGroup)] = true;
            group.items = compareGroup(there, thereByGroup[size_t(group.thereGroup)], here, hereByGroup[size_t(h)]);
            // A group that is in both versions and has no differing items is left out.
            if (group.items.empty())
                continue;
        }
        diff.groups.push_back(std::move(group));
    }
    // Groups that are only there are appended after all the here groups, in there's order.
    for (int t = 0; t < there.GroupCount; ++t) {
        if (thereMatched[size_t(t)])
            continue;
        GroupDifference group;
        group.side = DiffSide::OnlyThere;
        group.name = there.Groups[t];
        group.thereGroup = t;
        group.items = allOf(thereByGroup[size_t(t)], DiffSide::OnlyThere);
        diff.groups.push_back(std::move(group));
    }
    return diff;
}
