#pragma once

#include "storage/item_tables.h"

#include <memory>
#include <string>
#include <vector>

// One change a person made with a verb of the store, kept until the info
// file holds it, so that it can be made again on a version of the data that
// another program (a sync tool bringing another device's saves) wrote in
// the meantime. Items have no identity in the file: the item a change is
// about is named by its whole content before the change.
struct ItemChange {
    enum class Verb { AddItem, RemoveItem, ChangeItem, AddGroup, RenameGroup, DeleteGroup, ReplaceAll };
    Verb verb = Verb::AddItem;
    std::string group;    // the group's name (before a rename)
    std::string newGroup; // RenameGroup: the new name
    TDetail before;       // RemoveItem, ChangeItem: the item as it was (Group: its group's name)
    TDetail after;        // AddItem, ChangeItem: the item as it is now
    std::shared_ptr<const ItemTables> all;       // ReplaceAll: everything
    std::shared_ptr<const ItemTables> allBefore; // ReplaceAll: what it replaced
};

// What a change made again had to do otherwise than the first time, in
// words for the person ("... was changed on another device: both are kept").
struct ReplayOutcome {
    int record = 0; // the record the change made or changed, 0 for none
    std::vector<std::string> notes;
};

// Makes `change` on `tables`. It never removes or reverts what the change
// is not about: an item changed elsewhere is kept beside this change, an
// item removed elsewhere comes back when this change was to it, and a
// change already there (made the same on both sides) is not made twice.
ReplayOutcome ReplayChange(ItemTables& tables, const ItemChange& change);

// The changes that make `before` into `after`, item by item: a whole
// version taken in is made on another version of the data as the changes
// it stands for, not as a replacement of everything.
std::vector<ItemChange> ChangesBetween(const ItemTables& before, const ItemTables& after);
