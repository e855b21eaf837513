// Groups: adding, renaming and deleting them, and the in-place editing of
// node labels through which groups are named and items get their titles.
#include "mainwindow/tfrm_main.h"

#include "mainwindow/tree_hooks.h"
#include "mainwindow/tree_model.h"
#include "platform/text.h"
#include "storage/item_store.h"

#include <QPersistentModelIndex>

namespace {

const char kNewGroupName[] = "Input Group Name Here";
const char kLineBreakMessage[] =
    "A field cannot hold a line break: the info file keeps each field on one line. "
    "Please change that field.";

// A label pasted into the editor may hold line breaks, which the info file
// cannot keep in a title or a group name: every later save would be refused.
bool holdsLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

void TfrmMain::btnAddGrpClick()
{
    const QModelIndex node = treeModel_->addUnnamedGroup(QString::fromLatin1(kNewGroupName));
    treCntn->setFocus();
    treCntn->setCurrentIndex(node);
    treCntn->edit(node);
    OldNodeText.clear();
}

void TfrmMain::btnEditGrpClick()
{
    const QModelIndex node = selectedNode();
    if (!TreeModel::isGroup(node))
        return;
    treCntn->setFocus();
    treCntn->edit(node);
}

void TfrmMain::btnDelGrpClick()
{
    const QModelIndex node = selectedNode();
    if (!TreeModel::isGroup(node))
        return;
    if (treeModel_->isUnnamedGroup(node)) {
        // A new group whose name is still being typed: not in the file yet.
        treeModel_->removeUnnamedGroup();
        return;
    }
    const StoreOutcome outcome = store_->deleteGroup(node.row(), platform_.messages);
    if (!outcome)
        platform_.messages.inform(outcome.message());
}

void TfrmMain::mnuAddGrpClick()
{
    btnAddGrpClick();
}

void TfrmMain::mnuEditGrpClick()
{
    btnEditGrpClick();
}

void TfrmMain::mnuDelGrpClick()
{
    btnDelGrpClick();
}

void TfrmMain::mnuAddGroupClick()
{
    btnAddGrpClick();
}

void TfrmMain::mnuEditNameClick()
{
    btnEditGrpClick();
}

void TfrmMain::mnuDelGroupClick()
{
    btnDelGrpClick();
}

void TfrmMain::treCntnEdited(const QModelIndex& node, const QString& text)
{
    if (!node.isValid())
        return;
    const std::string name = fromUiText(text);
    if (TreeModel::isItem(node)) {
        const int k = FindDetailByNode(node);
        if (k == 0)
            return;
        if (holdsLineBreak(text)) {
            platform_.messages.inform(kLineBreakMessage);
            return;
        }
        if (const std::string refusal = unheldTextRefusal("Title", text); !refusal.empty()) {
            platform_.messages.inform(refusal);
            return;
        }
        const StoreOutcome outcome = store_->setTitle(k, name, platform_.messages);
        if (!outcome)
            platform_.messages.inform(outcome.message());
        return;
    }

    // The group at top-level position g is Groups[g]; the unnamed group is
    // a new group that is being named.
    const int g = node.row();
    const bool isNew = treeModel_->isUnnamedGroup(node);
    if (holdsLineBreak(text)) {
        platform_.messages.inform(kLineBreakMessage);
        if (isNew)
            removeNodeWithoutGroup(node);
        return;
    }
    if (const std::string refusal = unheldTextRefusal("Group Name", text); !refusal.empty()) {
        platform_.messages.inform(refusal);
        if (isNew)
            removeNodeWithoutGroup(node);
        return;
    }
    const StoreOutcome outcome =
        isNew ? store_->addGroup(name, platform_.messages) : store_->renameGroup(g, name, platform_.messages);
    if (!outcome) {
        platform_.messages.inform(outcome.message());
        if (isNew && outcome.refusal == Refusal::NameInUse) {
            // The message asks for another name: the editor opens again with
            // what was typed. Escape there removes the node.
            treeModel_->setUnnamedGroupText(text);
            treCntn->edit(node);
        } else if (isNew) {
            removeNodeWithoutGroup(node);
        }
        return;
    }
    // The status bar names the selected group: no longer the name offered.
    if (node == treCntn->currentIndex())
        showNodeStatus(node);
}

void TfrmMain::removeNodeWithoutGroup(const QModelIndex& node)
{
    // Items under a node without an entry in Groups would never be saved.
    if (treeModel_->isUnnamedGroup(node))
        treeModel_->removeUnnamedGroup();
}

void TfrmMain::onLabelEditCommitted(const QModelIndex&, const QString& text)
{
    pendingLabelText_ = text;
}

void TfrmMain::onLabelEditClosed(const QModelIndex& index, bool committed)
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
            run([&] { treCntnEdited(node, text); });
        else
            run([&] { removeNodeWithoutGroup(node); });
    }, Qt::QueuedConnection);
}
