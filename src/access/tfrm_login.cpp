#include "access/tfrm_login.h"

#include "access/entry_password_check.h"
#include "platform/guard.h"
#include "platform/text.h"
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
    setWindowTitle(QStringLiteral("Quillock Login"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    Label1 = addLabel("Label1", QStringLiteral("Enter Entry Password"), {72, 16, 148, 16}, true);
    edtPw = addPasswordEdit("edtPw", Label1->text(), {16, 48, 249, 21});
    Label1->setBuddy(edtPw);
    Button1 = addButton("Button1", QStringLiteral("Login"), {40, 88, 81, 25}, true);
    Button2 = addButton("Button2", QStringLiteral("Cancel"), {160, 88, 81, 25}, true);
    edtResult = addResultEdit({16, 16, 25, 21});

    setTabOrder(edtPw, Button1);
    setTabOrder(Button1, Button2);
    edtPw->setFocus();
    placeFixed(280, 200, 280, 134);

    connect(Button1, &QPushButton::clicked, this,
            [this] { guarded(platform_.messages, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { guarded(platform_.messages, [this] { Button2Click(); }); });
    connect(edtPw, &QLineEdit::returnPressed, this,
            [this] { guarded(platform_.messages, [this] { edtPwKeyPress('\r'); }); });
    guarded(platform_.messages, [this] { FormCreate(); });
}

bool TfrmLogin::LoginSucceeded() const
{
    return edtResult->text() == QLatin1String("ok");
}

void TfrmLogin::FormCreate()
{
    edtResult->clear();
    ConvertOldSettings(platform_.messages, dataDir_);
}

void TfrmLogin::Button1Click()
{
    const std::string refusal = EntryPasswordRefusal(dataDir_, edtPw->text());
    if (!refusal.empty()) {
        platform_.messages.inform(refusal);
        return;
    }
    edtResult->setText(QStringLiteral("ok"));
    done(QDialog::Accepted);
}

void TfrmLogin::Button2Click()
{
    edtResult->setText(QStringLiteral("incorrect"));
    done(QDialog::Rejected);
}

void TfrmLogin::edtPwKeyPress(char key)
{
    if (key == '\r')
        Button1Click();
}
