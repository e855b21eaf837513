// The tree and the detail view: what a change of the selected node shows.
#include "mainwindow/tfrm_main.h"

#include "storage/item_store.h"

#include "mainwindow/click_label.h"

#include "mainwindow/tree_hooks.h"
#include "mainwindow/tree_model.h"
#include "platform/memo_text.h"
#include "platform/text.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Shown in place of the password while Show is unchecked; edtHide keeps the real text.
const QString kMask = QStringLiteral("******");

} // namespace

bool TfrmMain::onCurrentAboutToChange(const QModelIndex& next)
{
    // While the tree is built every change is allowed, with no edit committed.
    if (buildingTree_)
        return true;
    if (removingRows_ > 0) {
        // The node that is still current is being deleted, and its record
        // with it: an edit in progress has nowhere to go.
        changingRan_ = true;
        // The record behind the edit is going, so modify mode ends without a commit and the
        // incoming node's text becomes OldNodeText.
        OldNodeText = fromUiText(treeModel_->text(next));
        if (cbModify->isChecked())
            leaveModifyModeQuietly();
        return true;
    }
    bool allowChange = true;
    // If the handler fails before deciding, allowChange stays true and the change goes ahead.
    run([&] { treCntnChanging(next, allowChange); });
    // Records that the before-change steps ran, so onCurrentChanged does not repeat them.
    changingRan_ = allowChange;
    return allowChange;
}

void TfrmMain::onCurrentChanged(const QModelIndex& current)
{
    if (buildingTree_)
        return;
    if (removingRows_ > 0) {
        // Show the new node once the deleted one is gone: until then its
        // neighbours stand at their old places and would find the wrong records.
        changeDuringRemoval_ = true;
        changingRan_ = false;
        return;
    }
    // When the before-change hook did not run for this change, its steps are done here, without a
    // chance to refuse.
    if (!changingRan_) {
        OldNodeText = fromUiText(treeModel_->text(current));
        if (cbModify->isChecked())
            leaveModifyModeQuietly();
    }
    changingRan_ = false;
    run([&] { treCntnChange(current); });
}

void TfrmMain::onRowsAboutToBeRemoved()
{
    // A counter, so nested removals count as over only once every one has ended.
    ++removingRows_;
}

void TfrmMain::onRowsRemoved()
{
    if (removingRows_ > 0)
        --removingRows_;
    // Only the outermost end of a removal, and only when a change was held back, shows the node
    // that is now current.
    if (removingRows_ > 0 || !changeDuringRemoval_)
        return;
    changeDuringRemoval_ = false;
    const QModelIndex current = treCntn->currentIndex();
    // The view may leave the new current node unselected after a removal; selecting it lets the
    // commands act on it.
    if (current.isValid() && !treCntn->selectionModel()->isSelected(current))
        treCntn->selectionModel()->select(current, QItemSelectionModel::Select);
    run([&] { treCntnChange(current); });
}

void TfrmMain::treCntnChanging(const QModelIndex& node, bool& AllowChange)
{
    if (cbModify->isChecked()) {
        // btnChgClick tries to commit the edit; modify mode stays checked when the commit is
        // refused.
        btnChgClick();
        // A refused commit has been explained; the node stays, so that what
        // was typed is not lost and the user can put it right.
        if (cbModify->isChecked()) {
            AllowChange = false;
            return;
        }
    }
    OldNodeText = fromUiText(treeModel_->text(node));
}

void TfrmMain::setEnabledForSelection(bool itemSelected)
{
    // Item commands for an item, group commands for a group. The main menu's
    // group entries act as the tree pop-up's and follow them.
    const std::initializer_list<QWidget*> itemWidgets = {btnDelItem, cbModify, cbShowPw, btnLgnCpy,
                                                         btnPwCpy, btnLch};
    const std::initializer_list<QAction*> itemActions = {mnuDelItem, mnuCopyLogin, mnuCopyPw, mnuGoURL};
    const std::initializer_list<QWidget*> groupWidgets = {btnAddItem, btnDelGrp, btnEditGrp};
    const std::initializer_list<QAction*> groupActions = {mnuAddItem, mnuDelGrp, mnuEditGrp, mnuDelGroup,
                                                          mnuEditName};
    // Item and group commands exclude each other: an item enables Delete item and disables Add
    // item, and a group the reverse.
    for (QWidget* w : itemWidgets)
        w->setEnabled(itemSelected);
    for (QAction* a : itemActions)
        a->setEnabled(itemSelected);
    for (QWidget* w : groupWidgets)
        w->setEnabled(!itemSelected);
    for (QAction* a : groupActions)
        a->setEnabled(!itemSelected);
}

QModelIndex TfrmMain::selectedNode() const
{
    const QModelIndex node = treCntn->currentIndex();
    return node.isValid() && treCntn->selectionModel()->isSelected(node) ? node : QModelIndex();
}

void TfrmMain::updateCommandStates()
{
    const QModelIndex node = selectedNode();
    if (!node.isValid()) {
        // Nothing selected: no command may fall back on the node that was.
        const std::initializer_list<QWidget*> nodeWidgets = {btnAddItem, btnDelItem, btnEditGrp, btnDelGrp};
        const std::initializer_list<QAction*> nodeActions = {mnuAddItem, mnuDelItem, mnuEditGrp, mnuDelGrp,
                                                             mnuEditName, mnuDelGroup, mnuEditItem};
        for (QWidget* w : nodeWidgets)
            w->setEnabled(false);
        for (QAction* a : nodeActions)
            a->setEnabled(false);
        return;
    }
    const bool isItem = TreeModel::isItem(node);
    setEnabledForSelection(isItem);
    // Edit item needs both an item and modify mode.
    mnuEditItem->setEnabled(isItem && cbModify->isChecked());
    if (!isItem)
        return;
    // The labels show what the record stores.
    const bool hasLogin = !lblLogin->text().isEmpty();
    mnuLoginCopy->setEnabled(hasLogin);
    btnLgnCpy->setEnabled(hasLogin);
    const bool hasPassword = !lblPw->text().isEmpty();
    mnuPwCopy->setEnabled(hasPassword);
    btnPwCpy->setEnabled(hasPassword);
    const bool hasURL = !lblURL->text().isEmpty();
    mnuURLCopy->setEnabled(hasURL);
    btnLch->setEnabled(hasURL);
}

void TfrmMain::showNodeStatus(const QModelIndex& node)
{
    // For an item the status counts its group's rows, e.g. "3 entries in group Work".
    const QModelIndex group = TreeModel::isItem(node) ? node.parent() : node;
    setStatusText(QString::number(treeModel_->rowCount(group)) + QStringLiteral(" entries in group ")
                  + treeModel_->text(group));
}

void TfrmMain::treCntnChange(const QModelIndex& node)
{
    // An invalid node leaves the panel and commands as they were.
    if (!node.isValid())
        return;
    showNodeStatus(node);
    if (!TreeModel::isItem(node)) {
        // A group shows no record, so every field is emptied and the item commands are disabled.
        for (QLabel* label : {lblLogin, lblPw, static_cast<QLabel*>(lblURL)})
            label->clear();
        for (QLineEdit* field : {edtLogin, edtPw, edtURL})
            field->clear();
        memoDscp->clear();
        setEnabledForSelection(false);
        mnuEditItem->setEnabled(false);
        return;
    }

    setEnabledForSelection(true);
    if (cbModify->isChecked())
        mnuEditItem->setEnabled(true);

    const int k = FindDetailByNode(node);
    // An item node with no matching record keeps the fields of the item shown before.
    if (k == 0)
        return;
    const TDetail& record = store_->record(k);

    edtLogin->setText(toUiText(record.Login));
    // The labels mirror the edit fields; updateCommandStates reads them to enable the copy
    // commands.
    lblLogin->setText(edtLogin->text());
    const bool hasLogin = !edtLogin->text().isEmpty();
    mnuLoginCopy->setEnabled(hasLogin);
    btnLgnCpy->setEnabled(hasLogin);

    const QString password = toUiText(record.Password);
    // The field shows the mask unless Show is checked; edtHide gets the real password, which
    // cbShowPwClick brings back.
    edtPw->setText(cbShowPw->isChecked() ? password : kMask);
    lblPw->setText(edtPw->text());
    edtHide->setText(password);
    const bool hasPassword = !edtPw->text().isEmpty();
    mnuPwCopy->setEnabled(hasPassword);
    btnPwCpy->setEnabled(hasPassword);

    edtURL->setText(toUiText(record.URL));
    lblURL->setText(edtURL->text());
    const bool hasURL = !edtURL->text().isEmpty();
    mnuURLCopy->setEnabled(hasURL);
    btnLch->setEnabled(hasURL);

    setMemoLines(record.Dscp);
}

int TfrmMain::treCntnGetImageIndex(const QModelIndex& node) const
{
    // 2 for an expanded group, 0 for a collapsed one, 1 for an item, the numbers TreeModel's
    // imageIndex expects.
    if (TreeModel::isGroup(node))
        return treCntn->isExpanded(node) ? 2 : 0;
    return 1;
}

int TfrmMain::treCntnGetSelectedIndex(const QModelIndex& node) const
{
    // A selected node shows the same picture as an unselected one.
    return treCntnGetImageIndex(node);
}

void TfrmMain::treCntnCollapsed(const QModelIndex&)
{
    treCntn->viewport()->update(); // the folder's picture closes
}

void TfrmMain::treCntnExpanded(const QModelIndex&)
{
    treCntn->viewport()->update(); // the folder's picture opens
}

void TfrmMain::cbShowPwClick()
{
    // Switches between the kept password and the mask without reading the record again.
    edtPw->setText(cbShowPw->isChecked() ? edtHide->text() : kMask);
    lblPw->setText(edtPw->text());
}

void TfrmMain::Label3Click()
{
    // The label toggles the box only while it is enabled, which setEnabledForSelection makes so
    // for items.
    if (cbShowPw->isEnabled())
        cbShowPw->setChecked(!cbShowPw->isChecked());
}

std::vector<std::string> TfrmMain::memoLines() const
{
    // The scope operator calls the free helper of the same name, not this member.
    return ::memoLines(*memoDscp);
}

void TfrmMain::setMemoLines(const std::vector<std::string>& lines)
{
    ::setMemoLines(*memoDscp, lines);
}
