/*
 * Checks the first-run setup window: its two password fields, OK (Button1), Exit (Button2), what
 * OK writes into the fixture's temporary folder, and how a failed write is reported. Each test
 * gets a fresh, shown window from open(). Outcomes are read from the fake platform's messages, the
 * window's Completed flag and visibility, and the settings and info files on disk. The accepted
 * and refused password pairs come from the fixture's shared newPasswordCases table. Write failures
 * are produced by pointing the window at a folder that does not exist and by lowering the
 * process's file-size limit.
 */
#include "access/tfrm_setup.h"

#include "access_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

class SetupWindow : public AccessTest {
protected:
    std::unique_ptr<TfrmSetup> open()
    {
        auto window = std::make_unique<TfrmSetup>(fake.platform, dir.path());
        window->show();
        return window;
    }
};

TEST_F(SetupWindow, ChecksThePasswordsInOrderAndWritesOnlyWhenAllPass)
{
    // Both files are removed at the start of each case, so exists() afterwards shows whether this
    // press wrote anything.
    for (const auto& c : newPasswordCases()) {
        SCOPED_TRACE(c.what);
        QFile::remove(path(SettingsFileName));
        QFile::remove(path(InfoFile::FileName));
        fake.messages.clear();
        auto window = open();
        window->edtPw1->setText(c.first);
        window->edtPw2->setText(c.second);
        window->Button1->click();

        // A refusal gives exactly one message, keeps both typed texts, and creates neither file,
        // so every check runs before any write.
        if (c.refusal) {
            EXPECT_EQ(fake.messages.all, std::vector<std::string>{c.refusal});
            EXPECT_FALSE(window->Completed);
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(window->edtPw1->text(), c.first);
            EXPECT_EQ(window->edtPw2->text(), c.second);
            EXPECT_FALSE(exists(SettingsFileName));
            EXPECT_FALSE(exists(InfoFile::FileName));
        } else {
            EXPECT_TRUE(fake.messages.all.empty());
            EXPECT_TRUE(window->Completed);
            EXPECT_FALSE(window->isVisible());
            // The stored value is compared with c.stored from the table, not with the typed text.
            EXPECT_EQ(storedPassword(), c.stored);
        }
    }
}

TEST_F(SetupWindow, OkWritesTheSettingsAndTheStartingInfoFileForOwnerOnly)
{
    auto window = open();
    window->edtPw1->setText("Secret1");
    window->edtPw2->setText("Secret1");
    window->Button1Click();

    EXPECT_TRUE(window->Completed);
    EXPECT_EQ(storedPassword(), "Secret1");
    // A newly made info file holds these three starting groups, in this order.
    EXPECT_EQ(infoFileGroups(), (std::vector<std::string>{"Web Mail", "eShop", "Forum"}));
    // ownerOnly, from the fixture, checks the permissions of both written files.
    EXPECT_TRUE(ownerOnly(SettingsFileName));
    EXPECT_TRUE(ownerOnly(InfoFile::FileName));
}

TEST_F(SetupWindow, AnInfoFileThatIsAlreadyThereKeepsEveryItem)
{
    const std::string items = "the user's items, not to be replaced";
    // Any existing content counts, even bytes that are not a valid info file: OK keeps them
    // unchanged and writes only the settings.
    writeFile(InfoFile::FileName, items);
    auto window = open();
    window->edtPw1->setText("abc");
    window->edtPw2->setText("abc");
    window->Button1Click();

    EXPECT_TRUE(window->Completed);
    EXPECT_EQ(bytesOf(InfoFile::FileName), items);
    EXPECT_EQ(storedPassword(), "abc");
}

TEST_F(SetupWindow, ExitAndTheCloseBoxEndTheWindowWithoutWritingAnything)
{
    // Both ways of ending must leave the flag false and write neither file, even with matching
    // passwords typed.
    for (const bool byCloseBox : {false, true}) {
        auto window = open();
        window->edtPw1->setText("abc");
        window->edtPw2->setText("abc");
        if (byCloseBox)
            window->close();
        else
            window->Button2->click();
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->Completed);
        EXPECT_FALSE(exists(SettingsFileName));
        EXPECT_FALSE(exists(InfoFile::FileName));
    }
}

TEST_F(SetupWindow, ASettingsFileThatCannotBeWrittenStopsEverything)
{
    // The folder does not exist, so the settings file cannot be written: one error naming
    // user.dat, and the window stays open.
    auto window = std::make_unique<TfrmSetup>(fake.platform, path("no-such-folder"));
    window->show();
    window->edtPw1->setText("abc");
    window->edtPw2->setText("abc");
    window->Button1Click();

    ASSERT_EQ(fake.messages.errors.size(), 1u);
    EXPECT_NE(fake.messages.errors[0].find("user.dat"), std::string::npos);
    EXPECT_FALSE(window->Completed);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SetupWindow, AnInfoFileThatCannotBeCreatedLeavesTheWindowOpenAndTheFlagFalse)
{
    // Room for the few bytes of the settings file, not for the info file.
    auto window = open();
    window->edtPw1->setText("abc");
    window->edtPw2->setText("abc");
    {
        // SIGXFSZ is ignored so that a write past the limit fails with an error instead of killing
        // the test process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit lower = old;
        // A 64-byte limit for the whole process; it is restored right after the press.
        lower.rlim_cur = 64;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lower), 0);
        window->Button1Click();
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }

    ASSERT_EQ(fake.messages.errors.size(), 1u);
    // The error must begin with this text and name Info.cfb.
    EXPECT_EQ(fake.messages.errors[0].rfind("Cannot create file \"", 0), 0u) << fake.messages.errors[0];
    EXPECT_NE(fake.messages.errors[0].find("Info.cfb"), std::string::npos);
    EXPECT_FALSE(window->Completed);
    EXPECT_TRUE(window->isVisible());
    // The settings file was written before the info file failed, so the password is already stored
    // even though Completed is false.
    EXPECT_EQ(storedPassword(), "abc");
}

TEST_F(SetupWindow, LooksAsDescribedAndStartsInTheFirstField)
{
    auto window = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("QuillockInitial Setup"));
    EXPECT_EQ(window->size(), QSize(352, 290));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->pos(), QPoint(192, 107));
    // Neither minimize nor maximize hints may be set.
    EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(QApplication::focusWidget(), window->edtPw1);

    // Tab order: the two fields, then OK and Exit.
    EXPECT_EQ(window->edtPw1->nextInFocusChain(), window->edtPw2);
    EXPECT_EQ(window->edtPw2->nextInFocusChain(), window->Button1);
    EXPECT_EQ(window->Button1->nextInFocusChain(), window->Button2);

    window->edtPw1->setText("abc");
    EXPECT_EQ(window->edtPw1->displayText(), QStringLiteral("***"));
    // The heading label is 13-pixel bold and blue.
    EXPECT_EQ(window->Label1->font().pixelSize(), 13);
    EXPECT_TRUE(window->Label1->font().bold());
    EXPECT_EQ(window->Label1->palette().color(window->Label1->foregroundRole()), QColor(Qt::blue));
    EXPECT_EQ(window->Label2->text(), QStringLiteral("When running Quillock for the first "));
    EXPECT_TRUE(window->Button1->font().bold());
    EXPECT_EQ(window->edtPw2->accessibleName(), QStringLiteral("Re-type Entry Password"));
    // Looked up by object name, so the Exit button's objectName must stay "Button2".
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("Button2"))->text(), QStringLiteral("Exit"));
}

TEST_F(SetupWindow, EnterAndEscapeInTheFieldsDoNothing)
{
    auto window = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->edtPw1->setText("abc");
    window->edtPw2->setText("abc");
    for (QLineEdit* field : {window->edtPw1, window->edtPw2}) {
        field->setFocus();
        // Return and Escape in either field neither submit nor close, and no message is shown.
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Escape);
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(exists(SettingsFileName));
    EXPECT_TRUE(fake.messages.all.empty());
}

} // namespace
