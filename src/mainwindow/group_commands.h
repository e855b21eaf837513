#pragma once

#include "platform/platform.h"

#include <QModelIndex>
#include <QObject>
#include <QString>
#include <string>

class ItemStore;
class TreeModel;
class TreeView;

// What the group commands need of the window: the selected node, and a word
// when the selected group's name has changed.
class GroupView {
public:
    virtual ~GroupView() = default;
    // The node the tree shows as selected; none after a click on empty space.
    virtual QModelIndex selectedNode() const = 0;
    virtual void selectedGroupRenamed(const QModelIndex& node) = 0;
};

// Adding, renaming and deleting groups, and the in-place editing of node
// labels through which groups are named and items get their titles.
class GroupCommands : public QObject {
    Q_OBJECT
public:
    GroupCommands(Platform& platform, ItemStore& store, TreeModel& model, TreeView& tree, GroupView& view);

    void btnAddGrpClick();
    void btnEditGrpClick();
    void btnDelGrpClick();
    void mnuAddGrpClick();
    void mnuEditGrpClick();
    void mnuDelGrpClick();
    void mnuAddGroupClick();
    void mnuEditNameClick();
    void mnuDelGroupClick();
    // The user ended the in-place editing of `node`'s label with `text`.
    void treCntnEdited(const QModelIndex& node, const QString& text);

    // In-place label editing, as the tree's delegate reports it.
    void labelEditCommitted(const QString& text);
    void labelEditClosed(const QModelIndex& index, bool committed);

    // Text of the node that last became selected; empty while a new group
    // is being named.
    std::string OldNodeText;

private:
    void removeNodeWithoutGroup(const QModelIndex& node);

    Platform& platform_;
    ItemStore& store_;
    TreeModel& model_;
    TreeView& tree_;
    GroupView& view_;
    QString pendingLabelText_; // text of the in-place edit being closed
};
