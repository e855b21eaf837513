#include "access/tfrm_unlock.h"

#include "access/entry_password_check.h"
#include "platform/guard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmUnlock::TfrmUnlock(Platform& platform, const QString& dataDir, QWidget* parent)
    : AccessForm(parent)
    , platform_(platform)
    , dataDir_(dataDir)
{
    setObjectName(QStringLiteral("frmUnlock"));
    setWindowTitle(QStringLiteral("Quillock Login"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    Label1 = addLabel("Label1", QStringLiteral("Enter Entry Password"), {72, 16, 148, 16}, true);
    edtPw = addPasswordEdit("edtPw", Label1->text(), {16, 48, 249, 21});
    Label1->setBuddy(edtPw);
    Button1 = addButton("Button1", QStringLiteral("Login"), {40, 88, 81, 25}, true);
    Button2 = addButton("Button2", QStringLiteral("Cancel"), {160, 88, 81, 25}, true);
    setTabOrder(edtPw, Button1);
    setTabOrder(Button1, Button2);
    placeFixed(280, 200, 280, 134);

    connect(Button1, &QPushButton::clicked, this, [this] { guarded(platform_.messages, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(edtPw, &QLineEdit::returnPressed, this,
            [this] { guarded(platform_.messages, [this] { Button1Click(); }); });
}

bool TfrmUnlock::ask()
{
    unlocked_ = false;
    edtPw->clear();
    edtPw->setFocus();
    platform_.modal.show(*this);
    edtPw->clear();
    return unlocked_;
}

void TfrmUnlock::Button1Click()
{
    const std::string refusal = EntryPasswordRefusal(dataDir_, edtPw->text());
    if (!refusal.empty()) {
        platform_.messages.inform(refusal);
        return;
    }
    unlocked_ = true;
    done(QDialog::Accepted);
}

void TfrmUnlock::Button2Click()
{
    done(QDialog::Rejected);
}
