/*
 * Drives the login window through its field, buttons and keys against a password that the fixture
 * stores in a temporary folder. Each outcome is read from the fake platform's recorded messages,
 * the window's visibility, its result field and LoginSucceeded. Each test gets a fresh, shown
 * window from open(), and tests that send real key events first wait for the window to be active.
 * Two tests write the settings file by hand with the scrambler, one to cover a file without the
 * password entry and one to cover the older plain layout.
 */
#include "access/tfrm_login.h"

#include "access_fixture.h"

#include "storage/scrambler.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class LoginWindow : public AccessTest {
protected:
    // Showing the window here lets a later isVisible() tell a press that closed it from one that
    // left it open; the caller owns the returned window.
    std::unique_ptr<TfrmLogin> open()
    {
        auto window = std::make_unique<TfrmLogin>(fake.platform, dir.path());
        window->show();
        return window;
    }
};

TEST_F(LoginWindow, AcceptsOnlyTheStoredPasswordTrimmedAndExact)
{
    storePassword("Secret");
    // A null refusal marks a case that must log in, with no message at all.
    struct Case {
        QString typed;
        const char* refusal; // null: logged in
    };
    // Whitespace-only input counts as blank. Any change of case, a missing or extra character, or
    // an inner space is refused. Surrounding spaces and tabs are trimmed, so "  Secret\t" still
    // logs in.
    const std::vector<Case> cases = {
        {"", "Password cannot be blank!"},
        {" \t ", "Password cannot be blank!"},
        {"secret", "Entry Password Incorrect!"},
        {"Secre", "Entry Password Incorrect!"},
        {"Secret!", "Entry Password Incorrect!"},
        {"Sec ret", "Entry Password Incorrect!"},
        {"Secret", nullptr},
        {"  Secret\t", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Cleared for each case, so the one-message expectation covers only this press.
        fake.messages.clear();
        auto window = open();
        window->edtPw->setText(c.typed);
        window->Button1->click();
        if (c.refusal) {
            EXPECT_EQ(fake.messages.all, std::vector<std::string>{c.refusal});
            EXPECT_TRUE(window->isVisible());
            // A refusal leaves the typed text exactly as it was, untrimmed.
            EXPECT_EQ(window->edtPw->text(), c.typed);
            EXPECT_EQ(window->edtResult->text(), QString());
            EXPECT_FALSE(window->LoginSucceeded());
        } else {
            EXPECT_TRUE(fake.messages.all.empty());
            EXPECT_FALSE(window->isVisible());
            EXPECT_EQ(window->edtResult->text(), QStringLiteral("ok"));
            EXPECT_TRUE(window->LoginSucceeded());
        }
    }
}

TEST_F(LoginWindow, EnterInThePasswordFieldLogsInAsTheButtonDoes)
{
    storePassword("Secret");
    auto window = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClicks(window->edtPw, "wrong");
    // Return in the password field takes the same path as Login: a wrong password is refused with
    // the same message, and the window stays open.
    QTest::keyClick(window->edtPw, Qt::Key_Return);
    EXPECT_EQ(fake.messages.all, std::vector<std::string>{"Entry Password Incorrect!"});
    EXPECT_TRUE(window->isVisible());

    window->edtPw->setText("Secret");
    // The keypad Enter key is accepted as well as Return.
    QTest::keyClick(window->edtPw, Qt::Key_Enter);
    EXPECT_TRUE(window->LoginSucceeded());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(LoginWindow, OnlyEnterActsAmongTheKeysOfThePasswordField)
{
    storePassword("Secret");
    auto window = open();
    window->edtPw->setText("Secret");
    // The key handler is called directly with characters: 'a' and '\n' do nothing, and only '\r'
    // (checked below) submits.
    window->edtPwKeyPress('a');
    window->edtPwKeyPress('\n');
    EXPECT_TRUE(window->isVisible());
    window->edtPwKeyPress('\r');
    EXPECT_TRUE(window->LoginSucceeded());
}

TEST_F(LoginWindow, CancelAndTheCloseBoxAreFailedLogins)
{
    storePassword("Secret");
    auto cancelled = open();
    cancelled->edtPw->setText("Secret");
    // Cancel closes the window and sets the result to "incorrect" even when the right password was
    // typed.
    cancelled->Button2->click();
    EXPECT_EQ(cancelled->edtResult->text(), QStringLiteral("incorrect"));
    EXPECT_FALSE(cancelled->LoginSucceeded());
    EXPECT_FALSE(cancelled->isVisible());

    auto closed = open();
    closed->edtPw->setText("Secret");
    // The close box leaves the result empty instead, but it is still a failed login.
    closed->close();
    EXPECT_EQ(closed->edtResult->text(), QString());
    EXPECT_FALSE(closed->LoginSucceeded());
    EXPECT_FALSE(closed->isVisible());

    auto escaped = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(escaped.get()));
    // Escape in the field does not close the window.
    QTest::keyClick(escaped->edtPw, Qt::Key_Escape);
    EXPECT_TRUE(escaped->isVisible());
}

TEST_F(LoginWindow, TheStoredPasswordIsReadAgainAtEveryPress)
{
    storePassword("first");
    auto window = open();
    // The password is changed after the window was built, so "first" is refused: each press
    // rereads the settings file.
    storePassword("second");
    window->edtPw->setText("first");
    window->Button1Click();
    EXPECT_EQ(fake.messages.all, std::vector<std::string>{"Entry Password Incorrect!"});
    window->edtPw->setText("second");
    window->Button1Click();
    EXPECT_TRUE(window->LoginSucceeded());
}

TEST_F(LoginWindow, ASettingsFileWithoutTheEntryRefusesEveryPassword)
{
    // The section is there (with another key), so it is not taken for the
    // older layout, but the password entry is missing.
    const std::string key(FileScramblerKey());
    // The section header and the other key are scrambled with the file key, so the file is taken
    // as the newer layout but holds no password entry.
    writeFile(SettingsFileName, "[" + ScrambleString(key, "PeiZhi") + "]\r\n"
                                    + ScrambleString(key, "other") + "=x\r\n");
    auto window = open();
    // Every typed value is refused, including strings that appear in the file, so nothing takes
    // the place of the missing entry.
    for (const char* typed : {"x", "other", "PeiZhi", "mima"}) {
        fake.messages.clear();
        window->edtPw->setText(typed);
        window->Button1Click();
        EXPECT_EQ(fake.messages.all, std::vector<std::string>{"Entry Password Incorrect!"}) << typed;
    }
    EXPECT_FALSE(window->LoginSucceeded());
}

TEST_F(LoginWindow, CreationConvertsTheOlderPlainLayoutOnce)
{
    // The older layout is the scrambled password as the first line, followed by other lines.
    const std::string oldLines =
        ScrambleString(FileScramblerKey(), "oldpass") + "\r\nsecond line\r\n";
    writeFile(SettingsFileName, oldLines);
    auto window = open();
    EXPECT_TRUE(fake.messages.all.empty());
    const std::string converted = bytesOf(SettingsFileName);
    // rfind(x, 0) == 0 checks for a prefix: the conversion keeps the old lines and adds after
    // them.
    EXPECT_EQ(converted.rfind(oldLines, 0), 0u) << "the old lines stay at the top";
    EXPECT_EQ(storedPassword(), "oldpass");

    auto again = open();
    // A second window finds the file already converted and leaves it byte for byte the same.
    EXPECT_EQ(bytesOf(SettingsFileName), converted);
    again->edtPw->setText("oldpass");
    again->Button1Click();
    EXPECT_TRUE(again->LoginSucceeded());
}

TEST_F(LoginWindow, LooksAsDescribedAndStartsInThePasswordField)
{
    storePassword("Secret");
    auto window = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillock Login"));
    EXPECT_EQ(window->size(), QSize(280, 134));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->pos(), QPoint(280, 200));
    EXPECT_EQ(QApplication::focusWidget(), window->edtPw);
    // Tab order runs from the password field to Login, then to Cancel.
    EXPECT_EQ(window->edtPw->nextInFocusChain(), window->Button1);
    EXPECT_EQ(window->Button1->nextInFocusChain(), window->Button2);
    EXPECT_FALSE(window->edtResult->isVisible());
    window->edtPw->setText("Secret");
    // The password is echoed as asterisks: six characters give six.
    EXPECT_EQ(window->edtPw->displayText(), QStringLiteral("******"));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Enter Entry Password"));
    EXPECT_EQ(window->edtPw->accessibleName(), QStringLiteral("Enter Entry Password"));
    EXPECT_EQ(window->Button1->text(), QStringLiteral("Login"));
    EXPECT_EQ(window->Button2->text(), QStringLiteral("Cancel"));
}

} // namespace
