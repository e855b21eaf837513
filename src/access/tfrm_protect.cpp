/*
 * Runs the dialog that confirms the entry password before protection is switched on or off. ask()
 * sets the window's title, button text and explanation for the chosen direction, shows the window
 * modally, then empties the field. OK checks the password through OpenWayIn and keeps the accepted
 * password in a WipedString. The caller reads it with password() and calls forget() once it has
 * used it.
 */
#include "access/tfrm_protect.h"

#include "access/entry_password_check.h"
#include "platform/busy.h"
#include "platform/guard.h"
#include "platform/forget_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// ask(true) shows this text; ask(false) shows kRemoveText.
const char kProtectText[] =
    "Protecting the files seals the items of this folder, and their earlier versions, with a key made "
    "from the entry password.\n\n"
    "- The files open only with this password. Forget it, and the data cannot be recovered by anyone.\n"
    "- The Windows program can no longer read this folder.\n"
    "- Exports stay plain text.\n\n"
    "Type the entry password to go on.";

const char kRemoveText[] =
    "Removing the protection writes the items of this folder, and their earlier versions, in the plain "
    "format again: only scrambled, so anyone with the folder and this program can read them.\n\n"
    "Type the entry password to go on.";

} // namespace

TfrmProtect::TfrmProtect(Platform& platform, const QString& dataDir, QWidget* parent)
    : AccessForm(parent)
    , platform_(platform)
    , dataDir_(dataDir)
{
    setObjectName(QStringLiteral("frmProtect"));
    lblExplain = addLabel("lblExplain", QString(), {16, 16, 368, 176}, false);
    lblExplain->setWordWrap(true);
    lblExplain->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1 = addLabel("Label1", QStringLiteral("Entry Password"), {16, 200, 142, 16}, true);
    edtPw = addPasswordEdit("edtPw", Label1->text(), {16, 222, 368, 21});
    Label1->setBuddy(edtPw);
    Button1 = addButton("Button1", QString(), {96, 260, 129, 25}, false);
    Button2 = addButton("Button2", QStringLiteral("Cancel"), {240, 260, 89, 25}, false);
    setTabOrder(edtPw, Button1);
    setTabOrder(Button1, Button2);
    placeFixed(160, 100, 400, 300);

    connect(Button1, &QPushButton::clicked, this, [this] { guarded(platform_.messages, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(edtPw, &QLineEdit::returnPressed, this, [this] { guarded(platform_.messages, [this] { Button1Click(); }); });
}

bool TfrmProtect::ask(bool protect)
{
    // Any password left from an earlier ask is wiped first, so a cancelled later ask cannot return
    // it.
    forget();
    const QString title = protect ? QStringLiteral("Protect Files") : QStringLiteral("Remove Protection");
    setWindowTitle(title);
    Button1->setText(title);
    lblExplain->setText(QString::fromLatin1(protect ? kProtectText : kRemoveText));
    edtPw->clear();
    edtPw->setFocus();
    platform_.modal.show(*this);
    // This runs after the modal window has closed, whichever way it closed.
    ForgetText(*edtPw);
    // Only an accepted OK fills password_. A refusal followed by closing the window therefore
    // returns false.
    return !password_.text.empty();
}

void TfrmProtect::forget()
{
    Wipe(password_.text);
}

void TfrmProtect::Button1Click()
{
    WayIn way = [this] {
        Busy busy{Button1, Button2};
        return OpenWayIn(dataDir_, edtPw->text());
    }();
    if (!way.refusal.empty()) {
        platform_.messages.inform(way.refusal);
        return;
    }
    // The password is taken from the OpenWayIn result, not from the field.
    password_ = std::move(way.password);
    done(QDialog::Accepted);
}

void TfrmProtect::Button2Click()
{
    forget();
    done(QDialog::Rejected);
}
