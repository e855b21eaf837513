/*
 * Drives the change-password menu command against a real ItemStore and the settings file, acting
 * in its modal window from a timer. Each test checks what reaches the settings file, the info file
 * and the recorded messages after OK, Cancel or the close box.
 */
#include "access/chg_pw_command.h"
#include "access/tfrm_chg_pw.h"

#include "access_fixture.h"
#include "storage/item_store.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

class ChangePasswordMenu : public AccessTest {
protected:
    // The entry password starts as "old" and the info file as the starting one, so tests can
    // compare either file byte for byte; messages from setting up are cleared.
    void SetUp() override
    {
        AccessTest::SetUp();
        storePassword("old");
        writeFile(InfoFile::FileName, StartingInfoFile());
        store = std::make_unique<ItemStore>(dir.filePath(InfoFile::FileName));
        command = std::make_unique<ChangePasswordCommand>(fake.platform, *store, dir.path(), &host);
        fake.messages.clear();
    }

    // Runs the command; `user` acts in the window while it is open. A
    // window the user left open is cancelled; the result says whether it
    // had closed by itself.
    bool runCommand(const std::function<void(TfrmChgPw&)>& user)
    {
        bool opened = false, closed = false;
        // Queued before the command runs, the timer fires inside the modal window's own event
        // loop, so the active modal widget is the change-password window; if none is active,
        // opened stays false and the expectation below fails.
        QTimer::singleShot(0, [&] {
            auto* window = qobject_cast<TfrmChgPw*>(QApplication::activeModalWidget());
            if (!window)
                return;
            opened = true;
            user(*window);
            closed = !window->isVisible();
            // A window left open is cancelled so that mnuChgPwClick returns; closed is read first,
            // so it reports only the user's own closing.
            if (!closed)
                window->Button2->click();
        });
        command->mnuChgPwClick();
        EXPECT_TRUE(opened);
        return closed;
    }

    QWidget host; // owns the change-password window
    std::unique_ptr<ItemStore> store;
    std::unique_ptr<ChangePasswordCommand> command;
};

TEST_F(ChangePasswordMenu, OkStoresTheNewPasswordAndLeavesTheInfoFileAlone)
{
    const std::string info = bytesOf(InfoFile::FileName);
    // A blank before the first password is refused with one message, the open window is then
    // cancelled, and the stored password stays "old".
    EXPECT_FALSE(runCommand([](TfrmChgPw& window) {
        window.edtPw1->setText("  new1 ");
        window.edtPw2->setText("new1");
        window.Button1->click();
    }));
    EXPECT_EQ(fake.messages.all, std::vector<std::string>{"Password cannot include sapce character!"});
    EXPECT_EQ(storedPassword(), "old");

    fake.messages.clear();
    // The second padded with blanks is accepted, so the window closes by itself and "new1" is
    // stored.
    EXPECT_TRUE(runCommand([](TfrmChgPw& window) {
        EXPECT_EQ(window.edtPw1->text(), QString()) << "each opening starts empty";
        window.edtPw1->setText("new1");
        window.edtPw2->setText(" new1 ");
        window.Button1->click();
    }));
    EXPECT_TRUE(fake.messages.all.empty());
    EXPECT_EQ(storedPassword(), "new1");
    EXPECT_EQ(bytesOf(InfoFile::FileName), info);
}

TEST_F(ChangePasswordMenu, CancelAndTheCloseBoxLeaveTheSettingsFileUntouched)
{
    const std::string settings = bytesOf(SettingsFileName);
    const std::vector<std::function<void(TfrmChgPw&)>> ways = {
        [](TfrmChgPw& w) { w.edtPw1->setText("x"); w.edtPw2->setText("x"); w.Button2->click(); },
        [](TfrmChgPw& w) { w.edtPw1->setText("x"); w.edtPw2->setText("x"); w.close(); },
    };
    // Cancel and the close box both close the window by themselves, and neither writes the
    // settings file.
    for (const auto& way : ways) {
        EXPECT_TRUE(runCommand(way));
        EXPECT_EQ(bytesOf(SettingsFileName), settings);
    }
    EXPECT_TRUE(fake.messages.all.empty());
}

TEST_F(ChangePasswordMenu, TheSamePasswordAgainRewritesTheSameEntry)
{
    const std::string settings = bytesOf(SettingsFileName);
    EXPECT_TRUE(runCommand([](TfrmChgPw& w) {
        w.edtPw1->setText("old");
        w.edtPw2->setText("old");
        w.Button1->click();
    }));
    // Storing the same password again gives a settings file identical byte for byte.
    EXPECT_EQ(bytesOf(SettingsFileName), settings);
    EXPECT_EQ(storedPassword(), "old");
}

} // namespace
