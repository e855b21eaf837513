// The tree and the detail view: what a change of the selected node shows.
#include "mainwindow/tfrm_main.h"

#include "storage/item_store.h"

#include "mainwindow/click_label.h"

#include "mainwindow/pictures.h"
#include "mainwindow/tree_hooks.h"
#include "platform/memo_text.h"
#include "platform/text.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {

const QString kMask = QStringLiteral("******");

} // namespace

bool TfrmMain::onCurrentAboutToChange(QTreeWidgetItem* next)
{
    if (buildingTree_)
        return true;
    if (removingRows_ > 0) {
        // The node that is still current is being deleted, and its record
        // with it: an edit in progress has nowhere to go.
        changingRan_ = true;
        OldNodeText = next ? fromUiText(next->text(0)) : std::string();
        if (cbModify->isChecked())
            leaveModifyModeQuietly();
        return true;
    }
    bool allowChange = true;
    run([&] { treCntnChanging(next, allowChange); });
    changingRan_ = allowChange;
    return allowChange;
}

void TfrmMain::onCurrentChanged(QTreeWidgetItem* current)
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
    if (!changingRan_) {
        OldNodeText = current ? fromUiText(current->text(0)) : std::string();
        if (cbModify->isChecked())
            leaveModifyModeQuietly();
    }
    changingRan_ = false;
    run([&] { treCntnChange(current); });
}

void TfrmMain::onRowsAboutToBeRemoved()
{
    ++removingRows_;
}

void TfrmMain::onRowsRemoved()
{
    if (removingRows_ > 0)
        --removingRows_;
    if (removingRows_ > 0 || !changeDuringRemoval_)
        return;
    changeDuringRemoval_ = false;
    QTreeWidgetItem* current = treCntn->currentItem();
    if (current && !current->isSelected())
        current->setSelected(true);
    run([&] { treCntnChange(current); });
}

void TfrmMain::treCntnChanging(QTreeWidgetItem* node, bool& AllowChange)
{
    if (cbModify->isChecked()) {
        btnChgClick();
        // A refused commit has been explained; the node stays, so that what
        // was typed is not lost and the user can put it right.
        if (cbModify->isChecked()) {
            AllowChange = false;
            return;
        }
    }
    OldNodeText = node ? fromUiText(node->text(0)) : std::string();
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
    for (QWidget* w : itemWidgets)
        w->setEnabled(itemSelected);
    for (QAction* a : itemActions)
        a->setEnabled(itemSelected);
    for (QWidget* w : groupWidgets)
        w->setEnabled(!itemSelected);
    for (QAction* a : groupActions)
        a->setEnabled(!itemSelected);
}

QTreeWidgetItem* TfrmMain::selectedNode() const
{
    QTreeWidgetItem* node = treCntn->currentItem();
    return node && node->isSelected() ? node : nullptr;
}

void TfrmMain::updateCommandStates()
{
    QTreeWidgetItem* node = selectedNode();
    if (!node) {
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
    const bool isItem = node->parent() != nullptr;
    setEnabledForSelection(isItem);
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

void TfrmMain::showNodeStatus(QTreeWidgetItem* node)
{
    QTreeWidgetItem* group = node->parent() ? node->parent() : node;
    setStatusText(QString::number(group->childCount()) + QStringLiteral(" entries in group ") + group->text(0));
}

void TfrmMain::treCntnChange(QTreeWidgetItem* node)
{
    if (!node)
        return;
    QTreeWidgetItem* group = node->parent();
    showNodeStatus(node);
    if (!group) {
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
    if (k == 0)
        return;
    const TDetail& record = store_->record(k);

    edtLogin->setText(toUiText(record.Login));
    lblLogin->setText(edtLogin->text());
    const bool hasLogin = !edtLogin->text().isEmpty();
    mnuLoginCopy->setEnabled(hasLogin);
    btnLgnCpy->setEnabled(hasLogin);

    const QString password = toUiText(record.Password);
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

int TfrmMain::treCntnGetImageIndex(QTreeWidgetItem* node) const
{
    if (node && !node->parent())
        return node->isExpanded() ? 2 : 0;
    return 1;
}

int TfrmMain::treCntnGetSelectedIndex(QTreeWidgetItem* node) const
{
    return treCntnGetImageIndex(node);
}

namespace {

Picture treePicture(int index)
{
    switch (index) {
    case 0:
        return Picture::ClosedFolder;
    case 2:
        return Picture::OpenFolder;
    default:
        return Picture::ItemSheet;
    }
}

} // namespace

void TfrmMain::treCntnCollapsed(QTreeWidgetItem* node)
{
    node->setIcon(0, pictureIcon(treePicture(treCntnGetImageIndex(node))));
    treCntn->viewport()->update();
}

void TfrmMain::treCntnExpanded(QTreeWidgetItem* node)
{
    node->setIcon(0, pictureIcon(treePicture(treCntnGetImageIndex(node))));
    treCntn->viewport()->update();
}

void TfrmMain::cbShowPwClick()
{
    edtPw->setText(cbShowPw->isChecked() ? edtHide->text() : kMask);
    lblPw->setText(edtPw->text());
}

void TfrmMain::Label3Click()
{
    if (cbShowPw->isEnabled())
        cbShowPw->setChecked(!cbShowPw->isChecked());
}

std::vector<std::string> TfrmMain::memoLines() const
{
    return ::memoLines(*memoDscp);
}

void TfrmMain::setMemoLines(const std::vector<std::string>& lines)
{
    ::setMemoLines(*memoDscp, lines);
}
