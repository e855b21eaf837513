#include "mainwindow/modify_mode.h"

#include "mainwindow/password_mask.h"
#include "platform/memo_text.h"
#include "platform/secret_line_edit.h"
#include "platform/text.h"
#include "storage/item_store.h"
#include "storage/wiped.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

ModifyMode::ModifyMode(Platform& platform, ItemStore& store, ModifyModeView& view, const ModifyControls& controls)
    : platform_(platform)
    , store_(store)
    , view_(view)
    , c_(controls)
{
}

void ModifyMode::cbModifyClick()
{
    if (c_.cbModify->isChecked()) {
        switchOn();
        return;
    }
    // Unticked by the user: the program unticks it without this handler.
    if (state_ != State::Off) {
        const bool changed = c_.edtLogin->text() != toUiText(shownItem().Login)
            || (c_.edtPw->text() != kPasswordMask && c_.edtPw->text() != shownPassword())
            || c_.edtURL->text() != toUiText(shownItem().URL);
        if (changed) {
            if (platform_.messages.ask("Change the info anyway?")) {
                const Commit result = commit(false);
                if (result == Commit::Refused) {
                    // Stay in modify mode, for the user to put the field right.
                    switchOn();
                    return;
                }
                if (result == Commit::Stored)
                    return; // the commit has left modify mode
            } else {
                restoreShownValues();
            }
        }
    }
    switchOff();
}

void ModifyMode::switchOn()
{
    if (state_ == State::Off)
        state_ = State::On;
    {
        const QSignalBlocker noHandler(c_.cbModify);
        c_.cbModify->setChecked(true);
    }
    showEditing(true);
}

void ModifyMode::switchOff()
{
    state_ = State::Off;
    {
        const QSignalBlocker noHandler(c_.cbModify);
        c_.cbModify->setChecked(false);
    }
    showEditing(false);
    // A commit may have given the item a login, a password or a URL.
    view_.modifyModeChanged();
}

const TDetail& ModifyMode::shownItem() const
{
    static const TDetail none;
    const int k = view_.shownRecord();
    return k ? store_.record(k) : none;
}

QString ModifyMode::shownPassword() const
{
    // With no item shown the field is empty, not masked.
    return view_.shownRecord() ? PasswordFieldText(toUiText(shownItem().Password), c_.cbShowPw->isChecked())
                               : QString();
}

void ModifyMode::restoreShownValues()
{
    c_.edtLogin->setText(toUiText(shownItem().Login));
    c_.edtPw->setText(shownPassword());
    c_.edtURL->setText(toUiText(shownItem().URL));
}

void ModifyMode::showEditing(bool on)
{
    for (QLineEdit* field : {c_.edtLogin, static_cast<QLineEdit*>(c_.edtPw), c_.edtURL})
        field->setVisible(on);
    c_.memoDscp->setEnabled(on);
    for (QLabel* label : {c_.lblLogin, c_.lblPw, c_.lblURL})
        label->setVisible(!on);
    c_.btnChg->setEnabled(on);
    c_.mnuEditItem->setEnabled(on);
    for (QAction* a : c_.fieldEditActions)
        a->setEnabled(on);
}

void ModifyMode::Label2Click()
{
    if (c_.cbModify->isEnabled())
        c_.cbModify->setChecked(!c_.cbModify->isChecked());
}

void ModifyMode::btnChgClick()
{
    commit(false);
}

void ModifyMode::mnuEditItemClick()
{
    btnChgClick();
}

void ModifyMode::edtLoginExit()
{
    leaveField();
}

void ModifyMode::edtPwExit()
{
    leaveField();
}

void ModifyMode::edtURLExit()
{
    leaveField();
}

void ModifyMode::memoDscpExit()
{
    leaveField();
}

void ModifyMode::leaveField()
{
    // The fields are shown only in modify mode; leaving one because modify
    // mode just ended is no edit.
    if (isOn())
        commit(isEditField(QApplication::focusWidget()));
}

bool ModifyMode::isEditField(const QWidget* widget) const
{
    return widget && (widget == c_.edtLogin || widget == c_.edtPw || widget == c_.edtURL || widget == c_.memoDscp);
}

void ModifyMode::passwordEntered()
{
    if (!isOn())
        return;
    // Later, for a click places the caret after the focus has come.
    QTimer::singleShot(0, c_.edtPw, [this] {
        if (c_.edtPw->hasFocus() && isOn())
            c_.edtPw->selectForTypingOver();
    });
}

bool ModifyMode::finishEdit()
{
    if (!isOn())
        return true;
    switch (commit(false)) {
    case Commit::Stored:
        return true;
    case Commit::NothingToCommit:
        // Ticked with no item selected: there was nothing to edit.
        abandonEdit();
        return true;
    case Commit::Refused:
        break;
    }
    return false;
}

void ModifyMode::abandonEdit()
{
    if (!isOn() && !c_.cbModify->isChecked())
        return;
    restoreShownValues();
    switchOff();
}

ModifyMode::HeldEdit::~HeldEdit()
{
    for (QString& field : fields)
        Wipe(field);
}

std::unique_ptr<ModifyMode::HeldEdit> ModifyMode::holdEdit()
{
    if (!isOn())
        return nullptr;
    auto held = std::make_unique<HeldEdit>();
    held->record = view_.selectedRecord();
    held->fields = fields();
    // Only this commit is quiet: the next refusal is told.
    const Commit result = commit(false, Refusals::Kept);
    if (result != Commit::Refused) {
        if (result == Commit::NothingToCommit)
            abandonEdit();
        return nullptr;
    }
    held->refusal = lastRefusal_;
    state_ = State::On; // the refusal was not told
    abandonEdit();
    return held;
}

void ModifyMode::resumeEdit(const HeldEdit& held)
{
    if (view_.selectedRecord() != held.record || held.record == 0)
        return;
    switchOn();
    c_.edtLogin->setText(held.fields.value(0));
    c_.edtPw->setText(held.fields.value(1));
    c_.edtURL->setText(held.fields.value(2));
    c_.memoDscp->setPlainText(held.fields.value(3));
    platform_.messages.inform("The window was locked while this change could not be stored; it is shown again "
                              "as typed.\n\n" + held.refusal);
}

ModifyMode::Commit ModifyMode::commit(bool stayOn, Refusals refusals)
{
    // One gesture (a click on the tree after leaving the field, say) may
    // commit twice; the user has been told once already.
    const QStringList now = fields();
    if (state_ == State::RefusalTold && now == refusedFields_)
        return Commit::Refused;
    const Commit result = commitOnce(stayOn);
    // What the user changes after the message is a new attempt, even a field
    // the refusal itself put back.
    if (result == Commit::Refused) {
        refusedFields_ = now;
        if (refusals == Refusals::Told)
            tellRefusal();
    }
    return result;
}

QStringList ModifyMode::fields() const
{
    return {c_.edtLogin->text(), c_.edtPw->text(), c_.edtURL->text(), c_.memoDscp->toPlainText()};
}

void ModifyMode::tellRefusal()
{
    platform_.messages.inform(lastRefusal_);
    state_ = State::RefusalTold;
    // The next gesture is a new attempt, and is told again.
    QMetaObject::invokeMethod(this, [this] {
        if (state_ == State::RefusalTold)
            state_ = State::On;
    }, Qt::QueuedConnection);
}

std::string ModifyMode::firstRefusal(bool passwordUnchanged)
{
    // A typed or pasted line break is refused where it was typed, and the
    // field shows its stored value again; a value read from the file with
    // one is written back as it was read.
    const struct {
        QLineEdit* field;
        QString shown; // as the shown item filled it
        const char* name;
    } oneLineFields[] = {{c_.edtLogin, toUiText(shownItem().Login), "Login Name"},
                         {c_.edtPw, shownPassword(), "Password"},
                         {c_.edtURL, toUiText(shownItem().URL), "URL"}};
    std::string refusal;
    for (const auto& f : oneLineFields) {
        const bool typed = f.field->text() != f.shown && !(f.field == c_.edtPw && passwordUnchanged);
        if (!typed)
            continue;
        const std::string fieldRefusal = typedLineRefusal(f.name, f.field->text());
        if (fieldRefusal == RefusalMessage(Refusal::LineBreak))
            f.field->setText(f.shown);
        if (refusal.empty())
            refusal = fieldRefusal;
    }
    if (refusal.empty())
        refusal = unheldMemoRefusal("Description", *c_.memoDscp);
    return refusal;
}

ModifyMode::Commit ModifyMode::commitOnce(bool stayOn)
{
    const int k = view_.selectedRecord();
    if (k == 0)
        return Commit::NothingToCommit;

    const bool passwordUnchanged = c_.edtPw->text() == kPasswordMask;
    if (std::string refusal = firstRefusal(passwordUnchanged); !refusal.empty()) {
        lastRefusal_ = std::move(refusal);
        return Commit::Refused;
    }

    const std::string login = fromUiText(c_.edtLogin->text());
    // The mask left as it was keeps the stored password.
    const std::string password = passwordUnchanged ? store_.record(k).Password : fromUiText(c_.edtPw->text());
    const StoreOutcome outcome = store_.commitItem(k, login, password, fromUiText(c_.edtURL->text()),
                                                   memoLines(*c_.memoDscp), platform_.messages);
    if (!outcome) {
        // An emptied field shows its stored value again; a refused
        // description stays as typed, so that the user can change the line
        // the message names.
        if (outcome.refusal == Refusal::EmptyField) {
            if (login.empty())
                c_.edtLogin->setText(toUiText(shownItem().Login));
            if (password.empty())
                c_.edtPw->setText(shownPassword());
        }
        lastRefusal_ = outcome.message();
        return Commit::Refused;
    }

    // The save may have taken in another program's data: the record moved.
    const TDetail& record = store_.record(outcome.record ? outcome.record : k);
    c_.lblLogin->setText(c_.edtLogin->text());
    c_.edtHide->setText(toUiText(record.Password));
    // A password typed in clear is masked once stored, unless the user
    // chose to see passwords.
    if (!c_.cbShowPw->isChecked())
        c_.edtPw->setText(kPasswordMask);
    c_.lblPw->setText(c_.edtPw->text());
    c_.lblURL->setText(c_.edtURL->text());
    if (stayOn) {
        state_ = State::On;
        view_.modifyModeChanged();
    } else {
        switchOff();
    }
    return Commit::Stored;
}
