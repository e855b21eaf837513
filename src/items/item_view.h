#pragma once

#include <QString>

// What the item commands need of the window that shows the items: which
// group or item is selected, and the tree brought up to date after the
// store has changed.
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
    // Whether any node is selected.
    virtual bool hasSelection() const = 0;
    // Adds the node of an item just added to group `g` and selects it.
    virtual void showAddedItem(int g, const QString& title) = 0;
    // Removes the selected item's node, once its record is gone.
    virtual void removeSelectedItemNode() = 0;
};
