#include "main_window_fixture.h"

#include "access/chg_pw_command.h"
#include "access/entry_password_check.h"
#include "access/protect_command.h"
#include "access/tfrm_chg_pw.h"
#include "access/tfrm_protect.h"
#include "access/tfrm_unlock.h"
#include "mainwindow/window_lock.h"
#include "storage/folder_protection.h"
#include "storage/settings_file.h"
#include "tools/export_command.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const char kEntryPassword[] = "entry pw";

// The window over a folder that the File menu protects, as a person does it.
class ProtectedWindow : public MainWindowTest {
public:
    void SetUp() override
    {
        RecordingSink sink;
        ASSERT_TRUE(WriteEntryPassword(kEntryPassword, sink, dir.path()));
        openShown();
    }

    // Answers the protect window with each of `typed` in turn, as long as it stays open.
    void answerProtectWindow(std::vector<QString> typed)
    {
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
        fake.modal.answer = nullptr;
    }
    bool opensWith(const char* password) const { return OpenWayIn(dir.path(), password).refusal.empty(); }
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
    window->mnuProtect->trigger();
    EXPECT_EQ(fake.messages.informed, (std::vector<std::string>{"Entry Password Incorrect!", "Password cannot be blank!"}));
    EXPECT_FALSE(FolderIsProtected(dir.path()));
    EXPECT_TRUE(QFile::exists(infoPath()));

    fake.messages.clear();
    protect();
    EXPECT_TRUE(FolderIsProtected(dir.path()));
    EXPECT_FALSE(QFile::exists(infoPath()));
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
    const auto stored = reread();
    const TDetail* bob = find(*stored, "Mail B");
    ASSERT_NE(bob, nullptr) << "the plain file holds the items again";
    EXPECT_EQ(bob->Login, "robert");
    EXPECT_TRUE(window->mnuProtect->isVisible());
}

TEST_F(ProtectedWindow, ALockDropsTheDataAndTheRightPasswordOpensItAgain)
{
    protect();
    setExpanded(group(0), true);
    select(item(0, 1));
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
    fake.sessionLock.sessionLocks();
    ASSERT_TRUE(window->windowLock().isLocked());
    EXPECT_EQ(window->tables().DetailCount, 0);
    EXPECT_TRUE(fake.messages.informed.empty());

    typeUnlockPassword(QString::fromLatin1(kEntryPassword));
    ASSERT_FALSE(window->windowLock().isLocked());
    EXPECT_TRUE(window->cbModify->isChecked());
    EXPECT_EQ(window->edtURL->text(), "https://typed.example");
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
    fake.modal.answer = [](QDialog& dialog) {
        auto& window = dynamic_cast<TfrmChgPw&>(dialog);
        window.edtPw1->setText("newer-pw");
        window.edtPw2->setText("newer-pw");
        window.Button1->click();
        return window.result();
    };
    window->mnuChgPw->trigger();
    fake.modal.answer = nullptr;
    EXPECT_TRUE(opensWith("newer-pw"));
    EXPECT_FALSE(opensWith(kEntryPassword));
    EXPECT_EQ(ReadEntryPassword(dir.path()), std::nullopt) << "the settings still keep no password";
}

TEST_F(ProtectedWindow, AnExportFromAProtectedFolderAsksFirst)
{
    protect();
    const QString target = QDir(QDir::tempPath()).filePath(QStringLiteral("quillock-protected-export.txt"));
    QFile::remove(target);
    fake.saveDialog.answers = {target};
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
    fake.messages.answers = {false};
    window->mnuXptKeeper->trigger();
    ASSERT_EQ(fake.messages.asked.size(), 1u);
    EXPECT_NE(fake.messages.asked[0].find("plain text"), std::string::npos);
    EXPECT_TRUE(fake.saveDialog.asked.empty()) << "No ends the export before anything is chosen";
}

} // namespace
