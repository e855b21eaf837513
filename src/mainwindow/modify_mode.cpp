// Modify mode: editing the selected item's login, password, URL and
// description, and the commit that stores them.
#include "mainwindow/tfrm_main.h"

#include "mainwindow/click_label.h"
#include "mainwindow/tree_hooks.h"

#include "platform/memo_text.h"
#include "platform/text.h"
#include "storage/item_store.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const QString kMask = QStringLiteral("******");
const char kLineBreakMessage[] =
    "A field cannot hold a line break: the info file keeps each field on one line. "
    "Please change that field.";

bool holdsLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

void TfrmMain::cbModifyClick()
{
    if (cbModify->isChecked()) {
        for (QLineEdit* field : {edtLogin, edtPw, edtURL})
            field->setVisible(true);
        memoDscp->setEnabled(true);
        for (QLabel* label : {lblLogin, lblPw, static_cast<QLabel*>(lblURL)})
            label->setVisible(false);
        btnChg->setEnabled(true);
        mnuEditItem->setEnabled(true);
        for (QAction* a : {mnuLoginPaste, mnuLoginClear, mnuPwPaste, mnuPwClear, mnuURLPaste, mnuURLClear})
            a->setEnabled(true);
        return;
    }

    const bool changed = edtLogin->text() != lblLogin->text() || edtPw->text() != lblPw->text()
        || edtURL->text() != lblURL->text();
    if (changed && askOnModifyOff_) {
        if (platform_.messages.ask("Change the info anyway?")) {
            if (commitEdit() == CommitResult::Refused) {
                // The refusal has been shown; stay in modify mode so that the
                // user can put the field right.
                cbModify->setChecked(true);
                return;
            }
        } else {
            edtLogin->setText(lblLogin->text());
            edtPw->setText(lblPw->text());
            edtURL->setText(lblURL->text());
        }
    }
    for (QLineEdit* field : {edtLogin, edtPw, edtURL})
        field->setVisible(false);
    memoDscp->setEnabled(false);
    for (QLabel* label : {lblLogin, lblPw, static_cast<QLabel*>(lblURL)})
        label->setVisible(true);
    btnChg->setEnabled(false);
    mnuEditItem->setEnabled(false);
    for (QAction* a : {mnuLoginPaste, mnuLoginClear, mnuPwPaste, mnuPwClear, mnuURLPaste, mnuURLClear})
        a->setEnabled(false);
    refusedFields_.clear();
    // A commit may have given the item a login, a password or a URL.
    updateCommandStates();
}

void TfrmMain::leaveModifyModeQuietly()
{
    edtLogin->setText(lblLogin->text());
    edtPw->setText(lblPw->text());
    edtURL->setText(lblURL->text());
    askOnModifyOff_ = false;
    cbModify->setChecked(false);
    askOnModifyOff_ = true;
}

void TfrmMain::Label2Click()
{
    if (cbModify->isEnabled())
        cbModify->setChecked(!cbModify->isChecked());
}

TfrmMain::CommitResult TfrmMain::commitEdit()
{
    const int k = FindDetailByNode(treCntn->currentIndex());
    if (k == 0)
        return CommitResult::NoRecord;

    const bool passwordUnchanged = edtPw->text() == kMask;
    // A typed or pasted line break is refused where it was typed; a value
    // read from the file with one is written back as it was read.
    const struct {
        QLineEdit* field;
        QLabel* shown;
    } oneLineFields[] = {{edtLogin, lblLogin}, {edtPw, lblPw}, {edtURL, lblURL}};
    bool lineBreak = false;
    for (const auto& f : oneLineFields) {
        if (f.field->text() != f.shown->text() && holdsLineBreak(f.field->text())) {
            lineBreak = true;
            f.field->setText(f.shown->text());
        }
    }
    if (lineBreak) {
        platform_.messages.inform(kLineBreakMessage);
        return CommitResult::Refused;
    }
    // A character the files' code page has no bytes for would be stored as
    // a stand-in: the field stays as typed, so that the user can change it.
    const struct {
        const char* name;
        QString text;
    } typedFields[] = {{"Login Name", edtLogin->text()},
                       {"Password", passwordUnchanged ? QString() : edtPw->text()},
                       {"URL", edtURL->text()}};
    std::string refusal;
    for (const auto& f : typedFields) {
        if (refusal.empty())
            refusal = unheldTextRefusal(f.name, f.text);
    }
    if (refusal.empty())
        refusal = unheldMemoRefusal("Description", *memoDscp);
    if (!refusal.empty()) {
        platform_.messages.inform(refusal);
        return CommitResult::Refused;
    }

    const std::string login = fromUiText(edtLogin->text());
    const std::string password = fromUiText(passwordUnchanged ? edtHide->text() : edtPw->text());
    const StoreOutcome outcome = store_->commitItem(k, login, password, fromUiText(edtURL->text()),
                                                    memoLines(), platform_.messages);
    if (!outcome) {
        platform_.messages.inform(outcome.message());
        // An emptied field shows its stored value again; a refused
        // description stays as typed, so that the user can change the line
        // the message names.
        if (outcome.refusal == Refusal::EmptyField) {
            if (login.empty())
                edtLogin->setText(lblLogin->text());
            if (password.empty())
                edtPw->setText(lblPw->text());
        }
        return CommitResult::Refused;
    }

    const TDetail& record = store_->record(k);
    lblLogin->setText(edtLogin->text());
    edtHide->setText(toUiText(record.Password));
    lblPw->setText(edtPw->text());
    lblURL->setText(edtURL->text());
    cbModify->setChecked(false);
    return CommitResult::Stored;
}

void TfrmMain::btnChgClick()
{
    // The same fields are refused again for the same reason, and the user
    // has been told once: leaving the field and then selecting another node
    // would otherwise show the message twice.
    const QStringList fields = {edtLogin->text(), edtPw->text(), edtURL->text(), memoDscp->toPlainText()};
    if (cbModify->isChecked() && fields == refusedFields_)
        return;
    refusedFields_.clear();
    if (commitEdit() == CommitResult::Refused)
        refusedFields_ = fields;
}

void TfrmMain::mnuEditItemClick()
{
    btnChgClick();
}

// Leaving a field commits; the fields are visible only in modify mode, and
// leaving one because modify mode just ended is no edit.
void TfrmMain::edtLoginExit()
{
    if (cbModify->isChecked())
        btnChgClick();
}

void TfrmMain::edtPwExit()
{
    if (cbModify->isChecked())
        btnChgClick();
}

void TfrmMain::edtURLExit()
{
    if (cbModify->isChecked())
        btnChgClick();
}

void TfrmMain::memoDscpExit()
{
    if (cbModify->isChecked())
        btnChgClick();
}
