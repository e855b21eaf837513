#pragma once

#include <QString>

// What the item commands need of the window that shows the items: which
// group or item is selected, and the item just added shown. The tree
// follows the store's changes by itself.
class ItemView {
public:
    virtual ~ItemView() = default;
    // The table index of the selected group; -1 when the selection is an
    // item, nothing, or a new group whose name is still being typed.
    virtual int selectedGroup() const = 0;
    // The name the selected group's node shows.
    virtual QString selectedGroupName() const = 0;
    // The record of the selected item (1 .. DetailCount), or 0 when none matches.
    virtual int selectedRecord() const = 0;
    // The record whose values the detail panel shows, or 0 when it shows
    // none; it stays the selected item's after a click on empty space.
    virtual int shownRecord() const = 0;
    // Whether any node is selected.
    virtual bool hasSelection() const = 0;
    // Selects the node of item p of group g, just added.
    virtual void showAddedItem(int g, int p) = 0;
};
