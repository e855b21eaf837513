/*
 * Runs the login dialog shown at start. Construction clears the result and, in an unprotected
 * folder, converts older settings. Login hands the typed text to OpenWayIn. On success it finishes
 * any interrupted protection switch and keeps the resulting key for takeKey. The outcome is
 * recorded as text in the hidden edtResult, which LoginSucceeded compares with "ok".
 */
#include "access/tfrm_login.h"

#include "access/entry_password_check.h"
#include "platform/busy.h"
#include "platform/guard.h"
#include "platform/text.h"
#include "storage/folder_protection.h"
#include "storage/settings_file.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmLogin::TfrmLogin(Platform& platform, const QString& dataDir, QWidget* parent)
    : AccessForm(parent)
    , platform_(platform)
    , dataDir_(dataDir)
{
    setObjectName(QStringLiteral("frmLogin"));
    const LoginControls c = addLoginControls();
    Label1 = c.label;
    edtPw = c.password;
    Button1 = c.login;
    Button2 = c.cancel;
    edtResult = addResultEdit({16, 16, 25, 21});
    edtPw->setFocus();

    connect(Button1, &QPushButton::clicked, this,
            [this] { guarded(platform_.messages, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { guarded(platform_.messages, [this] { Button2Click(); }); });
    connect(edtPw, &QLineEdit::returnPressed, this,
            [this] { guarded(platform_.messages, [this] { edtPwKeyPress('\r'); }); });
    // This runs only after all widgets exist, because FormCreate clears edtResult.
    guarded(platform_.messages, [this] { FormCreate(); });
}

bool TfrmLogin::LoginSucceeded() const
{
    return edtResult->text() == QLatin1String("ok");
}

void TfrmLogin::FormCreate()
{
    edtResult->clear();
    // A protected folder's settings keep no password to convert.
    if (!FolderIsProtected(dataDir_))
        ConvertOldSettings(platform_.messages, dataDir_);
}

void TfrmLogin::Button1Click()
{
    // The lambda limits the Busy scope to the password check, so Busy has ended before any refusal
    // message is shown.
    WayIn way = [this] {
        Busy busy{Button1, Button2};
        return OpenWayIn(dataDir_, edtPw->text());
    }();
    if (!way.refusal.empty()) {
        platform_.messages.inform(way.refusal);
        return;
    }
    if (way.key)
        key_ = FinishInterruptedSwitch(dataDir_, way.plainBytes.text, way.password.text, std::move(way.key),
                                       platform_.messages);
    edtResult->setText(QStringLiteral("ok"));
    done(QDialog::Accepted);
}

void TfrmLogin::Button2Click()
{
    // Any text other than "ok" makes LoginSucceeded false.
    edtResult->setText(QStringLiteral("incorrect"));
    done(QDialog::Rejected);
}

void TfrmLogin::edtPwKeyPress(char key)
{
    if (key == '\r')
        Button1Click();
}
