/*
 * Runs the password prompt shown before a locked window hands out a value. ask() clears the
 * previous outcome and key, shows the window modally, and returns unlocked_, which only an
 * accepted password sets. The key from OpenWayIn is kept for takeKey.
 */
#include "access/tfrm_unlock.h"

#include "access/entry_password_check.h"
#include "platform/busy.h"
#include "platform/guard.h"
#include "platform/forget_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmUnlock::TfrmUnlock(Platform& platform, const QString& dataDir, QWidget* parent)
    : AccessForm(parent)
    , platform_(platform)
    , dataDir_(dataDir)
{
    setObjectName(QStringLiteral("frmUnlock"));
    const LoginControls c = addLoginControls();
    Label1 = c.label;
    edtPw = c.password;
    Button1 = c.login;
    Button2 = c.cancel;

    connect(Button1, &QPushButton::clicked, this, [this] { guarded(platform_.messages, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(edtPw, &QLineEdit::returnPressed, this,
            [this] { guarded(platform_.messages, [this] { Button1Click(); }); });
}

bool TfrmUnlock::ask()
{
    // Both are reset first, so a cancelled ask never reports an earlier success or hands out an
    // earlier key.
    unlocked_ = false;
    key_.reset();
    edtPw->clear();
    edtPw->setFocus();
    platform_.modal.show(*this);
    ForgetText(*edtPw);
    return unlocked_;
}

void TfrmUnlock::Button1Click()
{
    WayIn way = [this] {
        Busy busy{Button1, Button2};
        return OpenWayIn(dataDir_, edtPw->text());
    }();
    if (!way.refusal.empty()) {
        platform_.messages.inform(way.refusal);
        return;
    }
    // The key is null outside a protected folder, as the header states.
    key_ = std::move(way.key);
    unlocked_ = true;
    done(QDialog::Accepted);
}

void TfrmUnlock::Button2Click()
{
    done(QDialog::Rejected);
}
