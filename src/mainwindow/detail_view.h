#pragma once

#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QString>

class ItemStore;
class TreeModel;
struct MainWindowUi;

// The detail panel and the status bar: what the selected node shows, and
// which commands it allows.
class DetailView {
public:
    DetailView(MainWindowUi& ui, const ItemStore& store, const TreeModel& model);

    // The tree has selected `node`: fill the panel, the status bar and the
    // enabled states.
    void treCntnChange(const QModelIndex& node);
    void cbShowPwClick();
    void Label3Click();

    // The enabled states for `node` (none: nothing is selected) and the
    // values the panel shows.
    void updateCommandStates(const QModelIndex& node);
    // Nothing is selected any more: the panel shows no item, and no
    // command can reach the one it showed.
    void showNothing();
    // The window locks: no item text stays in the panel or the status bar,
    // hidden or not, for hidden controls still answer a screen reader.
    void conceal();
    // The status bar names the group of `node`; empty for no node.
    void showNodeStatus(const QModelIndex& node);

    // The record whose values the panel shows (1 .. DetailCount); 0 when it
    // shows none. Its values are read from the store, never from the panel.
    int shownRecord() const;
    // An edit in progress goes on with `node` after the data was read anew:
    // the panel keeps what was typed, and stands for that item now.
    void keepShowing(const QModelIndex& node);

private:
    void setEnabledForSelection(bool itemSelected);
    void clearFields();

    MainWindowUi& ui_;
    const ItemStore& store_;
    const TreeModel& model_;
    // Follows the item's node as items before it come and go; invalid once
    // the node goes.
    QPersistentModelIndex shown_;
};
