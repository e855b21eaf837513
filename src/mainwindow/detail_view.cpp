// The detail panel: what a change of the selected node shows.
#include "mainwindow/detail_view.h"

#include "mainwindow/main_window_ui.h"
#include "mainwindow/password_mask.h"
#include "mainwindow/tree_model.h"
#include "platform/forget_text.h"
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
    // An invalid index changes nothing, not even the status panel.
    if (!node.isValid())
        return;
    showNodeStatus(node);
    if (!TreeModel::isItem(node)) {
        // The hidden password field keeps what it held; no command reads it.
        shown_ = QPersistentModelIndex();
        clearFields();
        setEnabledForSelection(false);
        ui_.mnuEditItem->setEnabled(false);
        return;
    }

    setEnabledForSelection(true);
    // Edit Item needs an item node and the Modify box checked, as updateCommandStates also
    // requires.
    if (ui_.cbModify->isChecked())
        ui_.mnuEditItem->setEnabled(true);

    const int k = model_.recordOf(node);
    // With no record for the node, the fields, shown_ and the copy commands stay as they were.
    if (k == 0)
        return;
    // A persistent index follows the node when the model moves rows, and becomes invalid when the
    // node is removed.
    shown_ = node;
    const TDetail& record = store_.record(k);

    const QString login = toUiText(record.Login);
    ui_.edtLogin->setText(login);
    ui_.lblLogin->setText(login);
    ui_.mnuLoginCopy->setEnabled(!login.isEmpty());
    ui_.btnLgnCpy->setEnabled(!login.isEmpty());

    const QString password = toUiText(record.Password);
    // The line edit and its label get the masked or plain text, while edtHide always receives the
    // real password.
    const QString passwordText = PasswordFieldText(password, ui_.cbShowPw->isChecked());
    ui_.edtPw->setText(passwordText);
    ui_.lblPw->setText(passwordText);
    ui_.edtHide->setText(password);
    // While masked the field holds the mask, and so is never empty.
    ui_.mnuPwCopy->setEnabled(!passwordText.isEmpty());
    ui_.btnPwCpy->setEnabled(!passwordText.isEmpty());

    const QString url = toUiText(record.URL);
    ui_.edtURL->setText(url);
    ui_.lblURL->setText(url);
    ui_.mnuURLCopy->setEnabled(!url.isEmpty());
    ui_.btnLch->setEnabled(!url.isEmpty());

    // The description comes from the record's stored lines, not from any field.
    setMemoLines(*ui_.memoDscp, record.Dscp);
}

void DetailView::clearFields()
{
    // edtHide is left alone here; showNothing and conceal also wipe it.
    for (QLabel* label : {ui_.lblLogin, ui_.lblPw, static_cast<QLabel*>(ui_.lblURL)})
        label->clear();
    for (QLineEdit* field : {ui_.edtLogin, static_cast<QLineEdit*>(ui_.edtPw), ui_.edtURL})
        ForgetText(*field);
    ui_.memoDscp->clear();
}

void DetailView::showNothing()
{
    // Unlike conceal, this also disables every node command through updateCommandStates with an
    // invalid index, which clears the status panel too.
    shown_ = QPersistentModelIndex();
    clearFields();
    ForgetText(*ui_.edtHide);
    setEnabledForSelection(false);
    updateCommandStates(QModelIndex());
}

void DetailView::conceal()
{
    // The enabled states of the commands stay as they were; only the values shown and the status
    // panel go.
    shown_ = QPersistentModelIndex();
    clearFields();
    ForgetText(*ui_.edtHide);
    ui_.statusPanel->clear();
}

int DetailView::shownRecord() const
{
    // Two checks: the node must still exist, and its record must still be valid in the store. A
    // removed node gives 0 through the first, a stale record number through the second.
    const int k = shown_.isValid() ? model_.recordOf(shown_) : 0;
    return store_.validRecord(k) ? k : 0;
}

void DetailView::keepShowing(const QModelIndex& node)
{
    // A group node or an invalid node leaves the panel with no shown record.
    shown_ = TreeModel::isItem(node) ? QPersistentModelIndex(node) : QPersistentModelIndex();
}

void DetailView::cbShowPwClick()
{
    const int k = shownRecord();
    // Rereads the store rather than edtHide. With no shown record, PasswordFieldText gets an empty
    // password.
    const QString text = PasswordFieldText(k ? toUiText(store_.record(k).Password) : QString(), ui_.cbShowPw->isChecked());
    ui_.edtPw->setText(text);
    ui_.lblPw->setText(text);
}

void DetailView::Label3Click()
{
    // The box is enabled only while an item is selected, so the caption toggles nothing for a
    // group.
    if (ui_.cbShowPw->isEnabled())
        ui_.cbShowPw->setChecked(!ui_.cbShowPw->isChecked());
}

// Sets the same enabled states as treCntnChange, but from the stored record alone, without
// touching the fields.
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
    // What the record stores, as the panel shows it.
    const int k = model_.recordOf(node);
    // An invalid record reads as an empty static one, so all three copy commands are disabled.
    static const TDetail none;
    const TDetail& record = store_.validRecord(k) ? store_.record(k) : none;
    const bool hasLogin = !record.Login.empty();
    ui_.mnuLoginCopy->setEnabled(hasLogin);
    ui_.btnLgnCpy->setEnabled(hasLogin);
    // Matches the shown text: while masked, copy stays enabled even for an empty password. For
    // example, with Show unchecked and no password it is enabled, and with Show checked it is
    // disabled.
    const bool hasPassword = !ui_.cbShowPw->isChecked() || !record.Password.empty();
    ui_.mnuPwCopy->setEnabled(hasPassword);
    ui_.btnPwCpy->setEnabled(hasPassword);
    const bool hasURL = !record.URL.empty();
    ui_.mnuURLCopy->setEnabled(hasURL);
    ui_.btnLch->setEnabled(hasURL);
}

void DetailView::showNodeStatus(const QModelIndex& node)
{
    if (!node.isValid()) {
        ui_.statusPanel->clear();
        return;
    }
    // For an item, the status counts its parent group's rows; for example, "3 entries in group
    // Mail".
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
    // The item set and the group set are always enabled opposite to each other.
    for (QWidget* w : itemWidgets)
        w->setEnabled(itemSelected);
    for (QAction* a : itemActions)
        a->setEnabled(itemSelected);
    for (QWidget* w : groupWidgets)
        w->setEnabled(!itemSelected);
    for (QAction* a : groupActions)
        a->setEnabled(!itemSelected);
}
