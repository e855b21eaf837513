// Adding and deleting items: the tables, the node codes, the tree and the
// info file change together.
#include "mainwindow/tfrm_main.h"

#include "items/tfrm_add_item.h"
#include "platform/guard.h"
#include "platform/text.h"
#include "storage/item_store.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {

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
    if (g < 0 || g >= store_->groupCount())
        return;

    frmAddItem->groupName = groupNode->text(0);
    frmAddItem->passwordGenerator = frmPwGen;
    if (frmAddItem->exec() != QDialog::Accepted)
        return;

    ItemFields fields;
    fields.Title = fromUiText(frmAddItem->edtTitle->text());
    fields.Login = fromUiText(frmAddItem->edtLogin->text());
    fields.Password = fromUiText(frmAddItem->edtPw->text());
    fields.URL = fromUiText(frmAddItem->edtURL->text());
    fields.Dscp = frmAddItem->descriptionLines();
    // The record has its code before its node is selected: the selection
    // looks the record up by it.
    const StoreOutcome outcome = store_->addItem(g, std::move(fields), platform_.messages);
    if (!outcome) {
        if (outcome.refusal == Refusal::ItemTableFull)
            platform_.messages.beep();
        if (*outcome.message())
            platform_.messages.inform(outcome.message());
        return;
    }
    QTreeWidgetItem* node = makeItemNode(frmAddItem->edtTitle->text());
    groupNode->addChild(node);

    treCntn->setFocus();
    groupNode->setExpanded(true);
    treCntn->scrollToItem(node);
    treCntn->setCurrentItem(node);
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
    const int k = FindDetailByNode(node);
    if (k == 0)
        return;

    // The tables are whole again before the node goes, so that the node the
    // tree selects next finds its own record. An edit in progress belongs
    // to the deleted item: the main window drops it when the node goes.
    if (!store_->removeItem(k, platform_.messages))
        return;
    delete node;
}

void TfrmMain::mnuAddItemClick()
{
    btnAddItemClick();
}

void TfrmMain::mnuDelItemClick()
{
    btnDelItemClick();
}
