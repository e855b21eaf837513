// The detail panel: what a change of the selected node shows.
#include "mainwindow/detail_view.h"

#include "mainwindow/main_window_ui.h"
#include "mainwindow/password_mask.h"
#include "mainwindow/tree_model.h"
#include "platform/memo_text.h"
#include "platform/secret_line_edit.h"
#include "platform/text.h"
#include "storage/item_store.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

DetailView::DetailView(MainWindowUi& ui, const ItemStore& store, const TreeModel& model)
    : ui_(ui)
    , store_(store)
    , model_(model)
{
}

void DetailView::treCntnChange(const QModelIndex& node)
{
    if (!node.isValid())
        return;
    showNodeStatus(node);
    if (!TreeModel::isItem(node)) {
        for (QLabel* label : {ui_.lblLogin, ui_.lblPw, static_cast<QLabel*>(ui_.lblURL)})
            label->clear();
        for (QLineEdit* field : {ui_.edtLogin, static_cast<QLineEdit*>(ui_.edtPw), ui_.edtURL})
            field->clear();
        ui_.memoDscp->clear();
        setEnabledForSelection(false);
        ui_.mnuEditItem->setEnabled(false);
        return;
    }

    setEnabledForSelection(true);
    if (ui_.cbModify->isChecked())
        ui_.mnuEditItem->setEnabled(true);

    const int k = model_.recordOf(node);
    if (k == 0)
        return;
    const TDetail& record = store_.record(k);

    ui_.edtLogin->setText(toUiText(record.Login));
    ui_.lblLogin->setText(ui_.edtLogin->text());
    const bool hasLogin = !ui_.edtLogin->text().isEmpty();
    ui_.mnuLoginCopy->setEnabled(hasLogin);
    ui_.btnLgnCpy->setEnabled(hasLogin);

    const QString password = toUiText(record.Password);
    ui_.edtPw->setText(ui_.cbShowPw->isChecked() ? password : kPasswordMask);
    ui_.lblPw->setText(ui_.edtPw->text());
    ui_.edtHide->setText(password);
    const bool hasPassword = !ui_.edtPw->text().isEmpty();
    ui_.mnuPwCopy->setEnabled(hasPassword);
    ui_.btnPwCpy->setEnabled(hasPassword);

    ui_.edtURL->setText(toUiText(record.URL));
    ui_.lblURL->setText(ui_.edtURL->text());
    const bool hasURL = !ui_.edtURL->text().isEmpty();
    ui_.mnuURLCopy->setEnabled(hasURL);
    ui_.btnLch->setEnabled(hasURL);

    setMemoLines(*ui_.memoDscp, record.Dscp);
}

void DetailView::showNothing()
{
    for (QLabel* label : {ui_.lblLogin, ui_.lblPw, static_cast<QLabel*>(ui_.lblURL)})
        label->clear();
    for (QLineEdit* field : {ui_.edtLogin, static_cast<QLineEdit*>(ui_.edtPw), ui_.edtURL, ui_.edtHide})
        field->clear();
    ui_.memoDscp->clear();
    setEnabledForSelection(false);
    updateCommandStates(QModelIndex());
}

void DetailView::cbShowPwClick()
{
    ui_.edtPw->setText(ui_.cbShowPw->isChecked() ? ui_.edtHide->text() : kPasswordMask);
    ui_.lblPw->setText(ui_.edtPw->text());
}

void DetailView::Label3Click()
{
    if (ui_.cbShowPw->isEnabled())
        ui_.cbShowPw->setChecked(!ui_.cbShowPw->isChecked());
}

void DetailView::updateCommandStates(const QModelIndex& node)
{
    if (!node.isValid()) {
        // Nothing selected: no command may fall back on the node that was.
        const std::initializer_list<QWidget*> nodeWidgets = {ui_.btnAddItem, ui_.btnDelItem, ui_.btnEditGrp, ui_.btnDelGrp};
        const std::initializer_list<QAction*> nodeActions = {ui_.mnuAddItem, ui_.mnuDelItem, ui_.mnuEditGrp, ui_.mnuDelGrp,
                                                             ui_.mnuEditName, ui_.mnuDelGroup, ui_.mnuEditItem};
        for (QWidget* w : nodeWidgets)
            w->setEnabled(false);
        for (QAction* a : nodeActions)
            a->setEnabled(false);
        showNodeStatus(node);
        return;
    }
    const bool isItem = TreeModel::isItem(node);
    setEnabledForSelection(isItem);
    ui_.mnuEditItem->setEnabled(isItem && ui_.cbModify->isChecked());
    if (!isItem)
        return;
    // The labels show what the record stores.
    const bool hasLogin = !ui_.lblLogin->text().isEmpty();
    ui_.mnuLoginCopy->setEnabled(hasLogin);
    ui_.btnLgnCpy->setEnabled(hasLogin);
    const bool hasPassword = !ui_.lblPw->text().isEmpty();
    ui_.mnuPwCopy->setEnabled(hasPassword);
    ui_.btnPwCpy->setEnabled(hasPassword);
    const bool hasURL = !ui_.lblURL->text().isEmpty();
    ui_.mnuURLCopy->setEnabled(hasURL);
    ui_.btnLch->setEnabled(hasURL);
}

void DetailView::showNodeStatus(const QModelIndex& node)
{
    if (!node.isValid()) {
        ui_.statusPanel->clear();
        return;
    }
    const QModelIndex group = TreeModel::isItem(node) ? node.parent() : node;
    ui_.statusPanel->setText(QString::number(model_.rowCount(group)) + QStringLiteral(" entries in group ")
                  + model_.text(group));
}

void DetailView::setEnabledForSelection(bool itemSelected)
{
    // Item commands for an item, group commands for a group. The main menu's
    // group entries act as the tree pop-up's and follow them.
    const std::initializer_list<QWidget*> itemWidgets = {ui_.btnDelItem, ui_.cbModify, ui_.cbShowPw, ui_.btnLgnCpy,
                                                         ui_.btnPwCpy, ui_.btnLch};
    const std::initializer_list<QAction*> itemActions = {ui_.mnuDelItem, ui_.mnuCopyLogin, ui_.mnuCopyPw, ui_.mnuGoURL};
    const std::initializer_list<QWidget*> groupWidgets = {ui_.btnAddItem, ui_.btnDelGrp, ui_.btnEditGrp};
    const std::initializer_list<QAction*> groupActions = {ui_.mnuAddItem, ui_.mnuDelGrp, ui_.mnuEditGrp, ui_.mnuDelGroup,
                                                          ui_.mnuEditName};
    for (QWidget* w : itemWidgets)
        w->setEnabled(itemSelected);
    for (QAction* a : itemActions)
        a->setEnabled(itemSelected);
    for (QWidget* w : groupWidgets)
        w->setEnabled(!itemSelected);
    for (QAction* a : groupActions)
        a->setEnabled(!itemSelected);
}
