// Groups: adding, renaming and deleting them, and the in-place editing of
// node labels through which groups are named and items get their titles.
#include "mainwindow/tfrm_main.h"

#include "mainwindow/tree_hooks.h"
#include "platform/text.h"

#include <QPersistentModelIndex>
#include <QTreeWidget>

namespace {

const char kNewGroupName[] = "Input Group Name Here";
const char kEmptyFieldMessage[] = "Title and Login Name and Password should not be empty!";
const char kNameInUseMessage[] =
    "There is already a group of this name. Please choose another name.";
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
    QTreeWidgetItem* node = makeGroupNode(QString::fromLatin1(kNewGroupName));
    treCntn->addTopLevelItem(node);
    treCntn->setFocus();
    treCntn->setCurrentItem(node);
    treCntn->editItem(node);
    OldNodeText.clear();
}

void TfrmMain::btnEditGrpClick()
{
    QTreeWidgetItem* node = selectedNode();
    if (!node || node->parent())
        return;
    treCntn->setFocus();
    treCntn->editItem(node);
}

void TfrmMain::btnDelGrpClick()
{
    QTreeWidgetItem* node = selectedNode();
    if (!node || node->parent())
        return;
    if (node->childCount() > 0) {
        platform_.messages.inform("This Group still has info itmes, delete the items first.");
        return;
    }
    if (tables_->GroupCount == 1) {
        platform_.messages.inform("Cannot delete the last group");
        return;
    }
    const int g = treCntn->indexOfTopLevelItem(node);
    if (g < tables_->GroupCount)
        RemoveGroup(*tables_, g);
    delete node;
    SaveInfoFile();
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

void TfrmMain::treCntnEdited(QTreeWidgetItem* node, const QString& text)
{
    if (!node)
        return;
    const std::string name = fromUiText(text);
    if (node->parent()) {
        const int k = FindDetailByNode(node);
        if (k == 0)
            return;
        if (name.empty()) {
            platform_.messages.inform(kEmptyFieldMessage);
            return;
        }
        if (holdsLineBreak(text)) {
            platform_.messages.inform(kLineBreakMessage);
            return;
        }
        tables_->Details[k].Title = name;
        node->setText(0, text);
        SaveInfoFile();
        return;
    }

    // The group at top-level position g is Groups[g]; a node past the end of
    // Groups is a new group that is being named.
    const int g = treCntn->indexOfTopLevelItem(node);
    if (holdsLineBreak(text)) {
        platform_.messages.inform(kLineBreakMessage);
        if (g >= tables_->GroupCount)
            removeNodeWithoutGroup(node);
        return;
    }
    if (g >= tables_->GroupCount) {
        if (tables_->GroupCount >= MaxGroups) {
            platform_.messages.inform("Group number exceeds limit");
            removeNodeWithoutGroup(node);
            return;
        }
        if (GroupNameInUse(*tables_, name)) {
            platform_.messages.inform(kNameInUseMessage);
            // The message asks for another name: the editor opens again with
            // what was typed. Escape there removes the node.
            node->setText(0, text);
            treCntn->editItem(node);
            return;
        }
        AppendGroup(*tables_, name);
    } else {
        if (GroupNameInUse(*tables_, name, g)) {
            platform_.messages.inform(kNameInUseMessage);
            node->setText(0, toUiText(tables_->Groups[g]));
            return;
        }
        RenameGroup(*tables_, g, name);
    }
    node->setText(0, text);
    SaveInfoFile();
    // The status bar names the selected group: no longer the name offered.
    if (node == treCntn->currentItem())
        showNodeStatus(node);
}

void TfrmMain::removeNodeWithoutGroup(QTreeWidgetItem* node)
{
    // Items under a node without an entry in Groups would never be saved.
    if (!node || node->parent() || treCntn->indexOfTopLevelItem(node) < tables_->GroupCount)
        return;
    delete node;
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
        QTreeWidgetItem* node = static_cast<TreeWidget*>(treCntn)->itemFromIndex(where);
        if (!node)
            return;
        if (committed)
            run([&] { treCntnEdited(node, text); });
        else
            run([&] { removeNodeWithoutGroup(node); });
    }, Qt::QueuedConnection);
}
