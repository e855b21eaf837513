/*
 * Replays a recorded edit on tables that another program may have rewritten, and turns two whole
 * versions into such edits. ReplayChange hands each verb to its own helper. Each helper first
 * looks for the item by its full content, then by title and login, and then applies the edit,
 * skips it as already made, keeps both versions, or makes the item again. Items are found through
 * RecordsByGroup, rebuilt on each lookup so that a replay sees what earlier steps appended. Every
 * departure from the plain edit is told as a sentence in ReplayOutcome::notes, and record 0 means
 * no record.
 */
#include "storage/item_changes.h"

#include "storage/tables_diff.h"

namespace {

// Names are compared byte for byte; the first match wins and -1 means none, which callers pass on
// so that their lookups find nothing.
int groupIndex(const ItemTables& tables, const std::string& name)
{
    for (int g = 0; g < tables.GroupCount; ++g)
        if (tables.Groups[g] == name)
            return g;
    return -1;
}

// Compares the fields a person edits. Group and any other field are left out, so the same content
// under a group counts as the same item wherever it sits.
bool sameFields(const TDetail& a, const TDetail& b)
{
    return a.Title == b.Title && a.Login == b.Login && a.Password == b.Password && a.URL == b.URL
        && a.Dscp == b.Dscp;
}

// The first item of group g that `match` accepts; 0 when none does.
template <typename Match> int findInGroup(const ItemTables& tables, int g, Match match)
{
    // A missing group (-1) holds nothing; returning here keeps the negative index out of the
    // vector below.
    if (g < 0)
        return 0;
    // Built from the tables on every call, so items appended earlier in the same replay are found.
    const std::vector<std::vector<int>> groups = RecordsByGroup(tables);
    for (int k : groups[size_t(g)])
        if (match(tables.Details[k]))
            return k;
    return 0;
}

int sameItem(const ItemTables& tables, int g, const TDetail& item)
{
    return findInGroup(tables, g, [&](const TDetail& d) { return sameFields(d, item); });
}

// The item a change elsewhere made of `item`: same title and login.
int sameAccount(const ItemTables& tables, int g, const TDetail& item)
{
    return findInGroup(tables, g, [&](const TDetail& d) { return d.Title == item.Title && d.Login == item.Login; });
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The group of that name, made at the end when another device removed or
// renamed it; -1 when the table is full.
int groupFor(ItemTables& tables, const std::string& name, ReplayOutcome& outcome)
{
    int g = groupIndex(tables, name);
    if (g >= 0)
        return g;
    // A failing AppendGroup is taken as a full table: the note tells the person, and -1 makes
    // appendItem drop the item.
    if (!AppendGroup(tables, name)) {
        outcome.notes.push_back("The group " + quoted(name) + " could not be made again: the group table is full.");
        return -1;
    }
    // AppendGroup places the new group last, so its index is the new count minus one.
    return tables.GroupCount - 1;
}

int appendItem(ItemTables& tables, TDetail item, ReplayOutcome& outcome)
{
    const int g = groupFor(tables, item.Group, outcome);
    if (g < 0)
        return 0;
    if (tables.DetailCount >= MaxDetails) {
        outcome.notes.push_back("The item " + quoted(item.Title) + " could not be stored: the item table is full.");
        return 0;
    }
    item.Group = tables.Groups[g];
    // p is the group's current size, so the item goes in as its last entry; a group of 4 items
    // gives p = 4.
    const int p = int(RecordsByGroup(tables)[size_t(g)].size());
    return AppendDetail(tables, std::move(item), g, p);
}

// Copies only the edited fields, so the target keeps its group and its position in the tables.
void setFields(TDetail& to, const TDetail& from)
{
    to.Title = from.Title;
    to.Login = from.Login;
    to.Password = from.Password;
    to.URL = from.URL;
    to.Dscp = from.Dscp;
}

ReplayOutcome changeItem(ItemTables& tables, const ItemChange& change)
{
    ReplayOutcome outcome;
    // The group is found by the name it had before the change. A group removed elsewhere gives -1,
    // every lookup below finds nothing, and the last case runs.
    const int g = groupIndex(tables, change.before.Group);
    // The item is still exactly as this side last saw it, so the edit applies in place.
    if (int k = sameItem(tables, g, change.before)) {
        setFields(tables.Details[k], change.after);
        outcome.record = k;
        return outcome;
    }
    if (int k = sameItem(tables, g, change.after)) {
        outcome.record = k; // the same change came from the other side
        return outcome;
    }
    // Example: before has Title "Mail", Login "a" and Password "x", after has Password "y", and
    // the other device set "z". Neither full content matches, but title and login do, so the
    // record gets "y" and a copy holding "z" is appended.
    if (int k = sameAccount(tables, g, change.before)) {
        // Both sides changed it: theirs stays as a second item, told.
        TDetail theirs = tables.Details[k];
        setFields(tables.Details[k], change.after);
        outcome.record = k;
        appendItem(tables, std::move(theirs), outcome);
        outcome.notes.push_back("The item " + quoted(change.after.Title)
                                + " was also changed on another device: both versions are kept, "
                                  "the other device's as the last item of its group.");
        return outcome;
    }
    // Nothing with that title and login is left, so the edited item is made again, with its group
    // if needed; no note is added here when appendItem already wrote why it could not.
    outcome.record = appendItem(tables, change.after, outcome);
    if (outcome.record)
        outcome.notes.push_back("The item " + quoted(change.after.Title)
                                + " was removed on another device; it is kept with your change.");
    return outcome;
}

ReplayOutcome removeItem(ItemTables& tables, const ItemChange& change)
{
    ReplayOutcome outcome;
    const int g = groupIndex(tables, change.before.Group);
    // Only an item that still holds exactly the content this side removed is deleted.
    if (int k = sameItem(tables, g, change.before)) {
        // A copy of the member list; the item's position p is needed by RemoveDetail beside its
        // record number.
        const auto members = RecordsByGroup(tables)[size_t(g)];
        for (size_t p = 0; p < members.size(); ++p)
            if (members[p] == k)
                RemoveDetail(tables, k, g, int(p));
        return outcome;
    }
    // An item also gone on the other side needs nothing; one edited there is kept, with a note.
    if (sameAccount(tables, g, change.before))
        outcome.notes.push_back("The item " + quoted(change.before.Title)
                                + " was changed on another device, so it was not deleted.");
    return outcome;
}

ReplayOutcome renameGroup(ItemTables& tables, const ItemChange& change)
{
    ReplayOutcome outcome;
    // If the new name already exists, the rename counts as done, and no two groups end up with one
    // name.
    if (GroupNameInUse(tables, change.newGroup))
        return outcome; // renamed alike on both sides, or the name came from there
    // When the old group is gone on the other side, the new name is made as an empty group.
    const int g = groupIndex(tables, change.group);
    if (g >= 0)
        RenameGroup(tables, g, change.newGroup);
    else
        groupFor(tables, change.newGroup, outcome);
    return outcome;
}

ReplayOutcome deleteGroup(ItemTables& tables, const ItemChange& change)
{
    ReplayOutcome outcome;
    const int g = groupIndex(tables, change.group);
    if (g < 0)
        return outcome;
    if (!RecordsByGroup(tables)[size_t(g)].empty()) {
        outcome.notes.push_back("The group " + quoted(change.group)
                                + " holds items from another device, so it was not deleted.");
        return outcome;
    }
    // The last group is kept, silently, by the same rule the store applies.
    if (tables.GroupCount > 1)
        RemoveGroup(tables, g);
    return outcome;
}

} // namespace

ReplayOutcome ReplayChange(ItemTables& tables, const ItemChange& change)
{
    switch (change.verb) {
    case ItemChange::Verb::AddItem: {
        ReplayOutcome outcome;
        // AddItem makes nothing twice: an identical item already in the group is taken to be this
        // addition and returned as the record.
        const int g = groupIndex(tables, change.after.Group);
        outcome.record = sameItem(tables, g, change.after);
        if (!outcome.record) // not there already, from the other side or an earlier try
            outcome.record = appendItem(tables, change.after, outcome);
        return outcome;
    }
    case ItemChange::Verb::RemoveItem:
        return removeItem(tables, change);
    case ItemChange::Verb::ChangeItem:
        return changeItem(tables, change);
    case ItemChange::Verb::AddGroup: {
        ReplayOutcome outcome;
        groupFor(tables, change.group, outcome);
        return outcome;
    }
    case ItemChange::Verb::RenameGroup:
        return renameGroup(tables, change);
    case ItemChange::Verb::DeleteGroup:
        return deleteGroup(tables, change);
    case ItemChange::Verb::ReplaceAll: {
        // With no earlier version to compare with, the whole tables are replaced, with no record
        // and no notes.
        if (!change.allBefore) {
            if (change.all)
                tables = *change.all;
            return {};
        }
        ReplayOutcome outcome;
        // Parts from ChangesBetween never hold ReplaceAll, so the recursion goes one level deep;
        // their records are dropped and only their notes are kept.
        for (const ItemChange& part : ChangesBetween(*change.allBefore, *change.all))
            for (std::string& note : ReplayChange(tables, part).notes)
                outcome.notes.push_back(std::move(note));
        return outcome;
    }
    }
    return {};
}

std::vector<ItemChange> ChangesBetween(const ItemTables& before, const ItemTables& after)
{
    // In the difference, "here" is `after` and "there" is `before`: OnlyHere marks what was added
    // and OnlyThere what was removed.
    const TablesDifference difference = CompareTables(before, after);
    std::vector<ItemChange> changes, groupsGone;
    // Copies a record with Group set to its group's name, which is how replay finds the group
    // again.
    auto record = [](const ItemTables& tables, int k, const std::string& group) {
        TDetail d = tables.Details[k];
        d.Group = group;
        return d;
    };
    for (const GroupDifference& group : difference.groups) {
        ItemChange groupChange;
        groupChange.group = group.name;
        // A new group goes before its items so that AddItem finds it; a Changed group gives no
        // group verb, only its items' changes.
        if (group.side == DiffSide::OnlyHere) {
            groupChange.verb = ItemChange::Verb::AddGroup;
            changes.push_back(groupChange);
        } else if (group.side == DiffSide::OnlyThere) {
            // Held back: replayed before its RemoveItem changes, deleteGroup would still find
            // items and refuse.
            groupChange.verb = ItemChange::Verb::DeleteGroup;
            groupsGone.push_back(groupChange);
        }
        for (const ItemDifference& item : group.items) {
            ItemChange change;
            if (item.side != DiffSide::OnlyHere)
                change.before = record(before, item.thereRecord, group.name);
            if (item.side != DiffSide::OnlyThere)
                change.after = record(after, item.hereRecord, group.name);
            change.verb = item.side == DiffSide::OnlyHere  ? ItemChange::Verb::AddItem
                : item.side == DiffSide::OnlyThere         ? ItemChange::Verb::RemoveItem
                                                           : ItemChange::Verb::ChangeItem;
            changes.push_back(std::move(change));
        }
    }
    // Groups go once their items have.
    changes.insert(changes.end(), groupsGone.begin(), groupsGone.end());
    return changes;
}
