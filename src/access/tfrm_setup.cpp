/*
 * Runs the first-run dialog where the entry password is chosen. OK applies the shared password
 * rules and unheldTextRefusal, writes the trimmed password to the settings file, then writes the
 * starting info file if none exists. Completed becomes true only when every step succeeded. Exit,
 * and any failed step, leave Completed false; the start-up reads it to decide whether to go on.
 * After a refusal or failed write the window stays open for another try.
 */
#include "access/tfrm_setup.h"

#include "access/password_rules.h"
#include "platform/guard.h"
#include "platform/text.h"
#include "storage/atomic_write.h"
#include "storage/info_file.h"
#include "storage/settings_file.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmSetup::TfrmSetup(Platform& platform, const QString& dataDir, QWidget* parent)
    : AccessForm(parent)
    , platform_(platform)
    , dataDir_(dataDir)
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("QuillockInitial Setup"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    // Blue in a light palette; the link colour of a dark one is light.
    const QPalette::ColorRole blue = QPalette::Link;
    Label1 = addLabel("Label1", QStringLiteral("Thank you for choosing Quillock!"), {16, 16, 314, 16},
                      true, blue);
    Label2 = addLabel("Label2", QStringLiteral("When running Quillock for the first "),
                      {16, 40, 322, 16}, true, blue);
    Label3 = addLabel("Label3", QStringLiteral("time, please set your Entry Password."),
                      {16, 64, 260, 16}, true, blue);
    Label4 = addLabel("Label4", QStringLiteral("Entry Password"), {16, 120, 108, 16}, true);
    Label5 = addLabel("Label5", QStringLiteral("Re-type Entry Password"), {16, 184, 167, 16}, true);
    edtPw1 = addPasswordEdit("edtPw1", Label4->text(), {16, 144, 321, 21});
    edtPw2 = addPasswordEdit("edtPw2", Label5->text(), {16, 208, 321, 21});
    Label4->setBuddy(edtPw1);
    Label5->setBuddy(edtPw2);
    Button1 = addButton("Button1", QStringLiteral("OK"), {48, 248, 89, 25}, true);
    Button2 = addButton("Button2", QStringLiteral("Exit"), {216, 248, 89, 25}, true);

    setTabOrder(edtPw1, edtPw2);
    setTabOrder(edtPw2, Button1);
    setTabOrder(Button1, Button2);
    edtPw1->setFocus();
    placeFixed(192, 107, 352, 290);

    connect(Button1, &QPushButton::clicked, this,
            [this] { guarded(platform_.messages, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { guarded(platform_.messages, [this] { Button2Click(); }); });
    // FormCreate only resets Completed. Like the button handlers, it runs inside guarded.
    guarded(platform_.messages, [this] { FormCreate(); });
}

void TfrmSetup::FormCreate()
{
    Completed = false;
}

void TfrmSetup::Button1Click()
{
    const std::string first = fromUiText(edtPw1->text());
    // For example, "pass" and " pass" are accepted: both trim to "pass" and the first has no
    // space, so "pass" is what gets stored.
    if (const auto refusal = RefusalOfNewPassword(first, fromUiText(edtPw2->text()))) {
        platform_.messages.inform(*refusal);
        return;
    }
    if (const std::string refusal = unheldTextRefusal("Entry Password", edtPw1->text()); !refusal.empty()) {
        platform_.messages.inform(refusal);
        return;
    }
    // The settings file is written before the info file. If the info file then fails, the settings
    // file already exists, and the next start shows the login window instead of this one.
    if (!WriteEntryPassword(TrimmedText(first), platform_.messages, dataDir_))
        return;

    // An info file that is already there holds the user's items (the
    // settings file alone was lost): it is kept, never replaced by the
    // empty starting file.
    const QString infoPath = QDir(dataDir_).filePath(QString::fromLatin1(InfoFile::FileName));
    if (!QFileInfo::exists(infoPath)) {
        // Only a missing info file is created here. The reason the write gives is appended to the
        // error message.
        const WriteResult written = WriteFileAtomically(infoPath, StartingInfoFile());
        if (!written.ok()) {
            platform_.messages.error("Cannot create file \""
                                     + QDir::toNativeSeparators(infoPath).toStdString() + "\". "
                                     + written.reason.toStdString());
            return;
        }
    }
    // Completed is set only here, after both writes.
    Completed = true;
    done(QDialog::Accepted);
}

void TfrmSetup::Button2Click()
{
    Completed = false;
    done(QDialog::Rejected);
}
