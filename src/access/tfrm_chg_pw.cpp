/*
 * Builds and runs the dialog for choosing a new entry password, typed into two fields. OK checks
 * the pair with the shared password rules and with unheldTextRefusal, and only then copies the
 * first field into the hidden edtResult and accepts. Cancel clears that field, so
 * NewEntryPassword, which reads and trims it, gives an empty value. Each time the command opens
 * the window, all three fields are emptied.
 */
#include "access/tfrm_chg_pw.h"

#include "access/password_rules.h"
#include "platform/guard.h"
#include "platform/text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TfrmChgPw::TfrmChgPw(Platform& platform, QWidget* parent)
    : AccessForm(parent)
    , platform_(platform)
{
    setObjectName(QStringLiteral("frmChgPw"));
    setWindowTitle(QStringLiteral("Change Entry Password"));

    Label1 = addLabel("Label1", QStringLiteral("New Entry Password"), {16, 16, 142, 16}, true);
    Label2 = addLabel("Label2", QStringLiteral("Re-type New Entry Password"), {16, 88, 201, 16}, true);
    edtPw1 = addPasswordEdit("edtPw1", Label1->text(), {16, 40, 273, 21});
    edtPw2 = addPasswordEdit("edtPw2", Label2->text(), {16, 112, 273, 21});
    Label1->setBuddy(edtPw1);
    Label2->setBuddy(edtPw2);
    Button1 = addButton("Button1", QStringLiteral("OK"), {40, 160, 89, 25}, false);
    Button2 = addButton("Button2", QStringLiteral("Cancel"), {176, 160, 89, 25}, false);
    edtResult = addResultEdit({0, 176, 33, 21});

    setTabOrder(edtPw1, edtPw2);
    setTabOrder(edtPw2, Button1);
    setTabOrder(Button1, Button2);
    // A resizable window whose outer size is 318 x 235 with the usual frame.
    resize(302, 196);
    move(192, 107);

    connect(Button1, &QPushButton::clicked, this,
            [this] { guarded(platform_.messages, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { guarded(platform_.messages, [this] { Button2Click(); }); });
    connect(edtPw1, &QLineEdit::returnPressed, this,
            [this] { guarded(platform_.messages, [this] { edtPw1KeyPress('\r'); }); });
    connect(edtPw2, &QLineEdit::returnPressed, this,
            [this] { guarded(platform_.messages, [this] { edtPw2KeyPress('\r'); }); });
}

WipedString TfrmChgPw::NewEntryPassword() const
{
    const WipedString typed{fromUiText(edtResult->text())};
    // Trimming here matches the comparison in RefusalOfNewPassword: a typed "abc" with a trailing
    // blank comes back as "abc".
    return WipedString(TrimmedText(typed.text));
}

void TfrmChgPw::showEvent(QShowEvent* event)
{
    AccessForm::showEvent(event);
    // Runs when the command opens the window, not when a message box over
    // it closes.
    if (!event->spontaneous())
        guarded(platform_.messages, [this] { FormActivate(); });
}

void TfrmChgPw::FormActivate()
{
    edtResult->clear();
    edtPw1->clear();
    edtPw2->clear();
    edtPw1->setFocus();
}

void TfrmChgPw::Button1Click()
{
    const WipedString first{fromUiText(edtPw1->text())};
    const WipedString second{fromUiText(edtPw2->text())};
    // The rules run in this order: difference, blank, space. For example, "ab" and "ab " pass
    // because both trim to "ab" and the first has no space. Swapped, "ab " and "ab" are refused,
    // because the space test looks at the untrimmed first text.
    if (const auto refusal = RefusalOfNewPassword(first.text, second.text)) {
        platform_.messages.inform(*refusal);
        return;
    }
    // This is a second check on the raw field text. Any non-empty refusal stops OK.
    if (const std::string refusal = unheldTextRefusal("Entry Password", edtPw1->text()); !refusal.empty()) {
        platform_.messages.inform(refusal);
        return;
    }
    // The untrimmed text is stored here; NewEntryPassword trims it on the way out.
    edtResult->setText(edtPw1->text());
    done(QDialog::Accepted);
}

void TfrmChgPw::Button2Click()
{
    // An empty result makes NewEntryPassword return empty, which the header defines as nothing to
    // change.
    edtResult->clear();
    done(QDialog::Rejected);
}

void TfrmChgPw::edtPw1KeyPress(char key)
{
    if (key == '\r')
        edtPw2->setFocus();
}

void TfrmChgPw::edtPw2KeyPress(char key)
{
    // Enter in the second field acts as OK, with the same checks.
    if (key == '\r')
        Button1Click();
}
