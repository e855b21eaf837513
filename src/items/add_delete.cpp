// Adding and deleting items: the tables, the node codes, the tree and the
// info file change together.
#include "mainwindow/tfrm_main.h"

#include "items/tfrm_add_item.h"
#include "platform/guard.h"
#include "platform/text.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {

const char kMaxLimitMessage[] = "You cannot add items because of the max limit.";
const char kDeleteQuestion[] = "Delete this item?";

} // namespace

void TfrmMain::btnAddItemClick()
{
    // Adding needs a group that is in the tables: not an item, not nothing,
    // and not a new group whose name is still being typed.
    QTreeWidgetItem* groupNode = selectedNode();
    if (!groupNode || groupNode->parent() || !frmAddItem)
        return;
    const int g = treCntn->indexOfTopLevelItem(groupNode);
    if (g < 0 || g >= tables().GroupCount)
        return;

    frmAddItem->groupName = groupNode->text(0);
    frmAddItem->passwordGenerator = frmPwGen;
    if (frmAddItem->exec() != QDialog::Accepted)
        return;

    if (tables().DetailCount + 1 > MaxDetails) {
        platform_.messages.beep();
        platform_.messages.inform(kMaxLimitMessage);
        return;
    }

    TDetail record;
    record.Group = tables().Groups[g];
    record.Title = fromUiText(frmAddItem->edtTitle->text());
    record.Login = fromUiText(frmAddItem->edtLogin->text());
    record.Password = fromUiText(frmAddItem->edtPw->text());
    record.URL = fromUiText(frmAddItem->edtURL->text());
    record.Dscp = frmAddItem->descriptionLines();
    const int place = groupNode->childCount();
    // The code is set before the node is selected: the selection looks the
    // record up by it.
    if (AppendDetail(tables(), std::move(record), g, place) == 0)
        return;
    QTreeWidgetItem* node = makeItemNode(frmAddItem->edtTitle->text());
    groupNode->addChild(node);

    treCntn->setFocus();
    groupNode->setExpanded(true);
    treCntn->scrollToItem(node);
    treCntn->setCurrentItem(node);
    SaveInfoFile();
}

void TfrmMain::btnDelItemClick()
{
    QTreeWidgetItem* node = selectedNode();
    if (!node)
        return;
    if (!platform_.messages.ask(kDeleteQuestion))
        return;
    // The question may have taken a while: look at the node afresh.
    node = selectedNode();
    QTreeWidgetItem* groupNode = node ? node->parent() : nullptr;
    if (!groupNode)
        return;
    const int g = treCntn->indexOfTopLevelItem(groupNode);
    const int p = groupNode->indexOfChild(node);
    const int k = FindDetailByNode(node);
    if (k == 0)
        return;

    // The tables are whole again before the node goes, so that the node the
    // tree selects next finds its own record. An edit in progress belongs
    // to the deleted item: the main window drops it when the node goes.
    RemoveDetail(tables(), k, g, p);
    delete node;
    SaveInfoFile();
}

void TfrmMain::mnuAddItemClick()
{
    btnAddItemClick();
}

void TfrmMain::mnuDelItemClick()
{
    btnDelItemClick();
}
