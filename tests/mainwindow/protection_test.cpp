/*
 * Tests that the File menu's Protect and Unprotect commands move a folder between its plain info
 * file and a protected file. They also check that locking, unlocking, changing the entry password
 * and exporting work on a protected folder. The ProtectedWindow fixture stores the entry password
 * in the folder's settings before the window opens. Dialogs are answered through
 * fake.modal.answer, a callback that types into the dialog and clicks its button, and each helper
 * clears it afterwards so a later dialog is not answered by mistake. stretchOf reads the protected
 * file's header straight from disk to check how the key was stretched.
 */
#include "main_window_fixture.h"

#include "access/chg_pw_command.h"
#include "access/entry_password_check.h"
#include "access/protect_command.h"
#include "access/tfrm_chg_pw.h"
#include "access/tfrm_protect.h"
#include "access/tfrm_unlock.h"
#include "mainwindow/window_lock.h"
#include "storage/folder_protection.h"
#include "storage/protected_file.h"
#include "storage/settings_file.h"
#include "tools/export_command.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

namespace {

// What the header of a protected file says stretched its key.
struct Stretch {
    // Zero fields and an empty salt are what stretchOf returns when the file cannot be opened or
    // is shorter than its header.
    quint32 passes = 0;
    quint32 memoryKiB = 0;
    QByteArray salt;
};
// Reads only the bytes before the nonce, where ProtectedFileLayout places the passes, memory and
// salt fields, and pulls each field out at its offset.
Stretch stretchOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    using Layout = ProtectedFileLayout;
    const QByteArray head = file.read(Layout::NonceAt);
    // A short read returns the defaults before u32 indexes into head, so no offset runs past the
    // bytes actually read.
    if (head.size() < int(Layout::NonceAt))
        return {};
    // Builds a little-endian value: n runs from 3 down to 0, so the byte at at+3 ends highest;
    // bytes 01 00 00 00 give 0, 0, 0, then (0<<8)|1 = 1.
    const auto u32 = [&](int at) {
        quint32 v = 0;
        for (int n = 3; n >= 0; --n)
            v = (v << 8) | quint8(head[at + n]);
        return v;
    };
    return {u32(Layout::PassesAt), u32(Layout::MemoryAt), head.mid(Layout::SaltAt, Layout::SaltBytes)};
}

// The window over a folder that the File menu protects, as a person does it.
class ProtectedWindow : public MainWindowTest {
public:
    void SetUp() override
    {
        RecordingSink sink;
        // The password must be in the settings before the window opens, because the protect window
        // checks what is typed against it.
        ASSERT_TRUE(WriteEntryPassword(kEntryPassword, sink, dir.path()));
        openShown();
    }

    // Answers the protect window with each of `typed` in turn, as long as it stays open.
    void answerProtectWindow(std::vector<QString> typed)
    {
        // The vector is copied into the callback; each text is typed and OK clicked, stopping at
        // the first that accepts, and Rejected stands for Cancel, so an empty list cancels at
        // once.
        fake.modal.answer = [typed](QDialog& dialog) {
            auto& window = dynamic_cast<TfrmProtect&>(dialog);
            for (const QString& text : typed) {
                window.edtPw->setText(text);
                window.Button1->click();
                if (window.result() == QDialog::Accepted)
                    return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
    }
    void protect()
    {
        answerProtectWindow({kEntryPassword});
        window->mnuProtect->trigger();
        // Cleared so a later dialog in the same test is not answered with the entry password.
        fake.modal.answer = nullptr;
    }
    void changeEntryPassword(const QString& password)
    {
        // Both fields get the same text so the confirmation always matches; the dialog's own
        // result is handed back.
        fake.modal.answer = [password](QDialog& dialog) {
            auto& window = dynamic_cast<TfrmChgPw&>(dialog);
            window.edtPw1->setText(password);
            window.edtPw2->setText(password);
            window.Button1->click();
            return window.result();
        };
        window->mnuChgPw->trigger();
        fake.modal.answer = nullptr;
    }
    QString protectedPath() const { return ProtectedInfoFilePath(dir.path()); }
    // A password opens the folder when OpenWayIn gives back no refusal text.
    bool opensWith(const char* password) const { return OpenWayIn(dir.path(), password).refusal.empty(); }
    // Drives the lock panel directly: the unlock field and button are part of the window, not a
    // modal dialog.
    void typeUnlockPassword(const QString& text)
    {
        window->windowLock().edtLockPw->setText(text);
        window->windowLock().btnUnlockClick();
    }
};

TEST_F(ProtectedWindow, TheMenuSwitchesTheFolderOnlyWithTheEntryPassword)
{
    EXPECT_TRUE(window->mnuProtect->isVisible());
    EXPECT_FALSE(window->mnuUnprotect->isVisible());

    // Cancelled, and refused: nothing changes.
    answerProtectWindow({QStringLiteral("wrong"), QString()});
    // "wrong" brings the incorrect message and the blank one the blank message, in that order;
    // after both the callback returns Rejected.
    window->mnuProtect->trigger();
    EXPECT_EQ(fake.messages.informed, (std::vector<std::string>{"Entry Password Incorrect!", "Password cannot be blank!"}));
    EXPECT_FALSE(FolderIsProtected(dir.path()));
    EXPECT_TRUE(QFile::exists(infoPath()));

    // Cleared so the size check below counts only the message from a successful protect.
    fake.messages.clear();
    protect();
    EXPECT_TRUE(FolderIsProtected(dir.path()));
    EXPECT_FALSE(QFile::exists(infoPath()));
    // Protecting moves the password out of the settings; unprotecting puts it back, as checked
    // further down.
    EXPECT_EQ(ReadEntryPassword(dir.path()), std::nullopt) << "no password stays in the settings";
    ASSERT_EQ(fake.messages.informed.size(), 1u);
    EXPECT_NE(fake.messages.informed[0].find("protected now"), std::string::npos);
    EXPECT_FALSE(window->mnuProtect->isVisible());
    EXPECT_TRUE(window->mnuUnprotect->isVisible());
    EXPECT_TRUE(opensWith(kEntryPassword));
    EXPECT_FALSE(opensWith("wrong"));

    // The protected file keeps every change from now on.
    editItem(0, 1);
    window->edtLogin->setText("robert");
    window->modifyMode().btnChgClick();
    EXPECT_EQ(window->tables().Details[2].Login, "robert");

    answerProtectWindow({kEntryPassword});
    window->mnuUnprotect->trigger();
    EXPECT_FALSE(FolderIsProtected(dir.path()));
    EXPECT_EQ(ReadEntryPassword(dir.path()), std::optional<std::string>(kEntryPassword));
    // The login changed while the folder was protected is found in the plain file after
    // unprotecting, so the edit reached the protected file and carried over.
    const auto stored = reread();
    const TDetail* bob = find(*stored, "Mail B");
    ASSERT_NE(bob, nullptr) << "the plain file holds the items again";
    EXPECT_EQ(bob->Login, "robert");
    EXPECT_TRUE(window->mnuProtect->isVisible());
}

// The menus stretch the key at the cost this machine was calibrated for,
// never less than the least a protection may cost, and with a salt of its
// own each time: one password never gives one key twice.
TEST_F(ProtectedWindow, TheMenusStretchTheKeyAtTheFullCostWithANewSaltEachTime)
{
    protect();
    const Stretch first = stretchOf(protectedPath());
    EXPECT_GE(first.passes, kLeastProtectionCost.passes);
    EXPECT_GE(first.memoryKiB, kLeastProtectionCost.memoryKiB);
    ASSERT_EQ(first.salt.size(), int(ProtectedFileLayout::SaltBytes));
    // A salt of all zero bytes would show that no salt was drawn.
    EXPECT_NE(first.salt, QByteArray(int(ProtectedFileLayout::SaltBytes), '\0'));

    std::vector<QByteArray> salts{first.salt};
    // "newer-pw" appears twice so the same password must still get a new salt; salts holds every
    // salt seen, and a count of zero means this one is new.
    for (const char* password : {"newer-pw", "newer-pw", "third-pw"}) {
        SCOPED_TRACE(password);
        changeEntryPassword(QString::fromLatin1(password));
        ASSERT_TRUE(opensWith(password));
        const Stretch now = stretchOf(protectedPath());
        EXPECT_GE(now.passes, first.passes) << "the cost never falls";
        EXPECT_GE(now.memoryKiB, first.memoryKiB);
        EXPECT_EQ(std::count(salts.begin(), salts.end(), now.salt), 0) << "a salt came back";
        salts.push_back(now.salt);
    }
}

// Only the right entry password switches the protection off: a wrong one
// and Cancel leave the folder sealed, its settings without a password.
TEST_F(ProtectedWindow, OnlyTheEntryPasswordRemovesTheProtection)
{
    protect();
    const struct {
        const char* name;
        std::vector<QString> typed; // the window stays open through each
    } refusals[] = {
        {"a wrong password, then Cancel", {QStringLiteral("wrong")}},
        {"a blank one, then Cancel", {QString()}},
        {"Cancel at once", {}},
    };
    // Each refusal starts with cleared messages and ends with the callback removed, so one case's
    // answers never reach the next.
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        fake.messages.clear();
        answerProtectWindow(refusal.typed);
        window->mnuUnprotect->trigger();
        fake.modal.answer = nullptr;
        EXPECT_TRUE(FolderIsProtected(dir.path()));
        EXPECT_FALSE(QFile::exists(infoPath())) << "no plain file";
        EXPECT_EQ(ReadEntryPassword(dir.path()), std::nullopt) << "no password in the settings";
        EXPECT_TRUE(opensWith(kEntryPassword));
        EXPECT_TRUE(window->mnuUnprotect->isVisible());
        EXPECT_TRUE(fake.messages.errors.empty()) << "the switch was tried: " << fake.messages.errors.front();
        for (const std::string& said : fake.messages.informed)
            EXPECT_EQ(said.find("plain again"), std::string::npos) << said;
    }
}

TEST_F(ProtectedWindow, ALockDropsTheDataAndTheRightPasswordOpensItAgain)
{
    protect();
    setExpanded(group(0), true);
    select(item(0, 1));
    // Locking empties the detail and group tables, and the selected item is expected back after
    // the right password.
    window->mnuLock->trigger();
    ASSERT_TRUE(window->windowLock().isLocked());
    EXPECT_EQ(window->tables().DetailCount, 0) << "no item stays in memory while locked";
    EXPECT_EQ(window->tables().GroupCount, 0);

    fake.messages.clear();
    typeUnlockPassword(QStringLiteral("wrong"));
    EXPECT_TRUE(window->windowLock().isLocked());
    EXPECT_EQ(fake.messages.informed, std::vector<std::string>{"Entry Password Incorrect!"});
    EXPECT_EQ(window->tables().DetailCount, 0);

    typeUnlockPassword(QString::fromLatin1(kEntryPassword));
    ASSERT_FALSE(window->windowLock().isLocked());
    EXPECT_EQ(window->tables().DetailCount, int(standardItems().size()));
    EXPECT_EQ(current(), item(0, 1));
    EXPECT_EQ(window->edtHide->text(), "secret2");

    // And the file still takes saves after the key came back.
    editItem(0, 0);
    window->edtLogin->setText("alicia");
    window->modifyMode().btnChgClick();
    EXPECT_TRUE(fake.messages.errors.empty()) << fake.messages.errors.front();
}

// The session's lock drops the data even with an edit the file cannot keep;
// the edit comes back after the file is opened again.
TEST_F(ProtectedWindow, ASessionLockDropsTheDataAndHoldsARefusedEdit)
{
    protect();
    editItem(0, 2);
    window->edtLogin->clear();
    window->edtURL->setText("https://typed.example");
    fake.messages.clear();
    // The login was cleared, so the file cannot keep this edit, yet the session lock still locks
    // and says nothing.
    fake.sessionLock.sessionLocks();
    ASSERT_TRUE(window->windowLock().isLocked());
    EXPECT_EQ(window->tables().DetailCount, 0);
    EXPECT_TRUE(fake.messages.informed.empty());

    typeUnlockPassword(QString::fromLatin1(kEntryPassword));
    ASSERT_FALSE(window->windowLock().isLocked());
    EXPECT_TRUE(window->cbModify->isChecked());
    EXPECT_EQ(window->edtURL->text(), "https://typed.example");
    // The edit fields hold what was typed while the login label shows the stored value of the same
    // item.
    EXPECT_EQ(window->lblLogin->text(), "carol") << "the stored item is shown under the held edit";
}

// The tray's copy asks for the password first; the data it copies from was
// dropped at the lock and comes back from the file.
TEST_F(ProtectedWindow, TheTraysCopyWhileLockedOpensTheFileFirst)
{
    protect();
    select(item(0, 2));
    window->mnuLock->trigger();
    ASSERT_EQ(window->tables().DetailCount, 0);
    fake.clipboard.value.clear();
    // While locked, the tray's copy raises the unlock dialog first; this callback answers it with
    // the right password.
    fake.modal.answer = [](QDialog& dialog) {
        auto& ask = dynamic_cast<TfrmUnlock&>(dialog);
        ask.edtPw->setText(QString::fromLatin1(kEntryPassword));
        ask.Button1Click();
        return ask.result();
    };
    window->mnuCopyPw->trigger();
    fake.modal.answer = nullptr;
    EXPECT_FALSE(window->windowLock().isLocked());
    EXPECT_EQ(fake.clipboard.value, "secret3");
}

TEST_F(ProtectedWindow, ANewEntryPasswordSealsTheFolderAnew)
{
    protect();
    changeEntryPassword(QStringLiteral("newer-pw"));
    EXPECT_TRUE(opensWith("newer-pw"));
    EXPECT_FALSE(opensWith(kEntryPassword));
    EXPECT_EQ(ReadEntryPassword(dir.path()), std::nullopt) << "the settings still keep no password";
}

TEST_F(ProtectedWindow, AnExportFromAProtectedFolderAsksFirst)
{
    protect();
    // Any file left by an earlier run is removed, so the existence check shows what this run
    // wrote.
    const QString target = QDir(QDir::tempPath()).filePath(QStringLiteral("quillock-protected-export.txt"));
    QFile::remove(target);
    fake.saveDialog.answers = {target};
    // False answers No to the plain-text question, which comes before the save dialog.
    fake.messages.answers = {false};
    window->mnuXptPw->trigger();
    ASSERT_EQ(fake.messages.asked.size(), 1u);
    EXPECT_NE(fake.messages.asked[0].find("plain text"), std::string::npos);
    EXPECT_TRUE(fake.saveDialog.asked.empty()) << "No ends the export before anything is chosen";
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(ProtectedWindow, AnExportForAnotherKeeperFromAProtectedFolderAsksFirst)
{
    protect();
    // No save dialog answer is set, because answering No ends the export before a target is asked
    // for.
    fake.messages.answers = {false};
    window->mnuXptKeeper->trigger();
    ASSERT_EQ(fake.messages.asked.size(), 1u);
    EXPECT_NE(fake.messages.asked[0].find("plain text"), std::string::npos);
    EXPECT_TRUE(fake.saveDialog.asked.empty()) << "No ends the export before anything is chosen";
}

} // namespace
