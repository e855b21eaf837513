// Groups: adding, renaming and deleting them, and the in-place editing of
// node labels through which groups are named and items get their titles.
#include "mainwindow/group_commands.h"

#include "mainwindow/tree_hooks.h"
#include "mainwindow/tree_model.h"
#include "platform/guard.h"
#include "platform/text.h"
#include "storage/item_store.h"

#include <QPersistentModelIndex>

namespace {

const char kNewGroupName[] = "Input Group Name Here";

} // namespace

GroupCommands::GroupCommands(Platform& platform, ItemStore& store, TreeModel& model, TreeView& tree, GroupView& view)
    : platform_(platform)
    , store_(store)
    , model_(model)
    , tree_(tree)
    , view_(view)
{
}

void GroupCommands::btnAddGrpClick()
{
    const QModelIndex node = model_.addUnnamedGroup(QString::fromLatin1(kNewGroupName));
    tree_.setFocus();
    tree_.setCurrentIndex(node);
    tree_.edit(node);
    OldNodeText.clear();
}

void GroupCommands::btnEditGrpClick()
{
    const QModelIndex node = view_.selectedNode();
    if (!TreeModel::isGroup(node))
        return;
    tree_.setFocus();
    tree_.edit(node);
}

void GroupCommands::btnDelGrpClick()
{
    const QModelIndex node = view_.selectedNode();
    if (!TreeModel::isGroup(node))
        return;
    if (model_.isUnnamedGroup(node)) {
        // A new group whose name is still being typed: not in the file yet.
        model_.removeUnnamedGroup();
        return;
    }
    const StoreOutcome outcome = store_.deleteGroup(node.row(), platform_.messages);
    if (!outcome)
        platform_.messages.inform(outcome.message());
}

void GroupCommands::mnuAddGrpClick()
{
    btnAddGrpClick();
}

void GroupCommands::mnuEditGrpClick()
{
    btnEditGrpClick();
}

void GroupCommands::mnuDelGrpClick()
{
    btnDelGrpClick();
}

void GroupCommands::mnuAddGroupClick()
{
    btnAddGrpClick();
}

void GroupCommands::mnuEditNameClick()
{
    btnEditGrpClick();
}

void GroupCommands::mnuDelGroupClick()
{
    btnDelGrpClick();
}

void GroupCommands::treCntnEdited(const QModelIndex& node, const QString& text)
{
    if (!node.isValid())
        return;
    const std::string name = fromUiText(text);
    if (TreeModel::isItem(node)) {
        const int k = model_.recordOf(node);
        if (k == 0)
            return;
        if (const std::string refusal = typedLineRefusal("Title", text); !refusal.empty()) {
            platform_.messages.inform(refusal);
            return;
        }
        const StoreOutcome outcome = store_.setTitle(k, name, platform_.messages);
        if (!outcome)
            platform_.messages.inform(outcome.message());
        return;
    }

    // The group at top-level position g is Groups[g]; the unnamed group is
    // a new group that is being named.
    const int g = node.row();
    const bool isNew = model_.isUnnamedGroup(node);
    if (const std::string refusal = typedLineRefusal("Group Name", text); !refusal.empty()) {
        platform_.messages.inform(refusal);
        if (isNew)
            removeNodeWithoutGroup(node);
        return;
    }
    const StoreOutcome outcome =
        isNew ? store_.addGroup(name, platform_.messages) : store_.renameGroup(g, name, platform_.messages);
    if (!outcome) {
        platform_.messages.inform(outcome.message());
        if (isNew && outcome.refusal == Refusal::NameInUse) {
            // The message asks for another name: the editor opens again with
            // what was typed. Escape there removes the node.
            model_.setUnnamedGroupText(text);
            tree_.edit(node);
        } else if (isNew) {
            removeNodeWithoutGroup(node);
        }
        return;
    }
    // The status bar names the selected group: no longer the name offered.
    if (node == tree_.currentIndex())
        view_.selectedGroupRenamed(node);
}

void GroupCommands::removeNodeWithoutGroup(const QModelIndex& node)
{
    // Items under a node without an entry in Groups would never be saved.
    if (model_.isUnnamedGroup(node))
        model_.removeUnnamedGroup();
}

void GroupCommands::labelEditCommitted(const QString& text)
{
    pendingLabelText_ = text;
}

void GroupCommands::labelEditClosed(const QModelIndex& index, bool committed)
{
    // Act once the editor is gone: a message box shown while it is still open
    // would make it commit again, and the node may have to be deleted.
    const QPersistentModelIndex where(index);
    const QString text = pendingLabelText_;
    pendingLabelText_.clear();
    QMetaObject::invokeMethod(this, [this, where, committed, text] {
        const QModelIndex node = where;
        if (!node.isValid())
            return;
        if (committed)
            guarded(platform_.messages, [&] { treCntnEdited(node, text); });
        else
            guarded(platform_.messages, [&] { removeNodeWithoutGroup(node); });
    }, Qt::QueuedConnection);
}
