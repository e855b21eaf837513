#pragma once

#include <QModelIndex>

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
    // The status bar names the group of `node`; empty for no node.
    void showNodeStatus(const QModelIndex& node);

private:
    void setEnabledForSelection(bool itemSelected);

    MainWindowUi& ui_;
    const ItemStore& store_;
    const TreeModel& model_;
};
