/*
 * Tests the Qt side of the platform layer: the application title that message boxes use as their
 * caption, the boxes QtMessages opens, the secret copy QtClipboard makes, how shellTargetUrl turns
 * stored text into an address or a file of a working folder, and how QtTray reports an icon it
 * cannot use. A message box is modal, so watchBox queues a zero-delay timer before opening one.
 * The timer fires inside the box's own event loop, records what the box shows and presses a button
 * so that the call returns.
 */
#include "platform/qt_platform.h"
#include "platform/text.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

class ApplicationTitle : public ::testing::Test {
protected:
    // Clears the title after each test, so a name set by one test does not become the caption in
    // the next.
    void TearDown() override { setApplicationTitle(QString()); }
};

TEST_F(ApplicationTitle, IsTheProgramFileNameUntilTheProgramSetsIt)
{
    // platform_tests is the name of this test program's file, which is the title before any is
    // set.
    EXPECT_EQ(applicationTitle(), QStringLiteral("platform_tests"));
    setApplicationTitle(QStringLiteral("Quillock"));
    EXPECT_EQ(applicationTitle(), QStringLiteral("Quillock"));
}

// What a message box looked like, read while it is open.
struct SeenBox {
    // Stays false when no modal message box was open as the timer fired.
    bool shown = false;
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Keeps Qt::AutoText until a box is read, so a box that was never seen cannot pass as plain
    // text.
    Qt::TextFormat format = Qt::AutoText;
};

// Runs `show`, reads the box it opens and presses `press` on it.
SeenBox watchBox(const std::function<void()>& show, QMessageBox::StandardButton press)
{
    SeenBox seen;
    // A zero-delay timer only fires once an event loop runs; here that is the modal loop of the
    // box that show() opens, so seen is filled while show() is still running.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no modal widget, seen keeps shown false and the caller's ASSERT reports it.
        if (!box)
            return;
        seen = {true, box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                box->textFormat()};
        // A button the box does not have falls back to reject, so the box still closes and show()
        // returns.
        if (QAbstractButton* button = box->button(press))
            button->click();
        else
            box->reject();
    });
    show();
    return seen;
}

// Derives from ApplicationTitle so the title is reset after each of these tests.
class QtMessagesTest : public ApplicationTitle {
protected:
    QtMessages messages;
};

TEST_F(QtMessagesTest, BoxesCarryTheApplicationTitleTheTextAndTheirButtons)
{
    setApplicationTitle(QStringLiteral("Quillock"));
    const SeenBox informed = watchBox([&] { messages.inform("Version Error"); }, QMessageBox::Ok);
    ASSERT_TRUE(informed.shown);
    EXPECT_EQ(informed.caption, QStringLiteral("Quillock"));
    EXPECT_EQ(informed.text, QStringLiteral("Version Error"));
    EXPECT_EQ(informed.icon, QMessageBox::Information);
    EXPECT_EQ(informed.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    const SeenBox failed = watchBox([&] { messages.error("Unable to write to /x/user.dat"); },
                                    QMessageBox::Ok);
    ASSERT_TRUE(failed.shown);
    EXPECT_EQ(failed.text, QStringLiteral("Unable to write to /x/user.dat"));
    EXPECT_EQ(failed.icon, QMessageBox::Critical);
    EXPECT_EQ(failed.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// Under AutoText the bold tags would be drawn as formatting; the box must show them as characters.
TEST_F(QtMessagesTest, TextThatLooksLikeMarkupIsShownAsTyped)
{
    const std::string text = "The item \"<b>Bank</b>\" cannot be saved.";
    const SeenBox failed = watchBox([&] { messages.error(text); }, QMessageBox::Ok);
    ASSERT_TRUE(failed.shown);
    EXPECT_EQ(failed.text, QString::fromStdString(text));
    EXPECT_EQ(failed.format, Qt::PlainText);
}

TEST_F(QtMessagesTest, BeforeTheProgramNamesItselfTheCaptionIsTheProgramFileName)
{
    const SeenBox seen = watchBox([&] { messages.inform("Entry Password Incorrect!"); },
                                  QMessageBox::Ok);
    EXPECT_EQ(seen.caption, QStringLiteral("platform_tests"));
}

TEST_F(QtMessagesTest, AQuestionHasYesAndNoAndReportsTheAnswer)
{
    for (const auto press : {QMessageBox::Yes, QMessageBox::No}) {
        // The answer starts opposite to the one expected: when Yes is pressed it starts false and
        // must turn true, so a call that never set it fails.
        bool answer = press != QMessageBox::Yes;
        const SeenBox seen = watchBox([&] { answer = messages.ask("Delete it?"); }, press);
        ASSERT_TRUE(seen.shown);
        // Exactly Yes and No, with no third button.
        EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(seen.text, QStringLiteral("Delete it?"));
        EXPECT_EQ(answer, press == QMessageBox::Yes);
    }
}

TEST(QtClipboardTest, ACopyCarriesTheTextAndTheHintThatKeepsHistoriesOff)
{
    QtClipboard clipboard;
    clipboard.setSecretText(QStringLiteral("s3cr\u00e9t"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("s3cr\u00e9t"));
    // The check reads the hint back as a named MIME entry holding the bytes "secret", next to the
    // text.
    EXPECT_EQ(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    // Reads the text back through QtClipboard as well as through the system clipboard.
    EXPECT_EQ(clipboard.text(), QStringLiteral("s3cr\u00e9t"));
}

TEST(ShellTarget, AddressesStayAsTheyAreAndNamesAreFilesOfTheWorkingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty Manual.htm exists, so a present file and the missing faq.htm can both be checked;
    // both land in the working folder.
    QFile manual(dir.filePath(QStringLiteral("Manual.htm")));
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.close();
    const QDir working(dir.path());

    struct Case {
        QString given;
        QUrl expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("https://example.com/a?b=c"), QUrl(QStringLiteral("https://example.com/a?b=c"))},
        {QStringLiteral("mailto:me@example.com"), QUrl(QStringLiteral("mailto:me@example.com"))},
        {QStringLiteral("Manual.htm"), QUrl::fromLocalFile(dir.filePath(QStringLiteral("Manual.htm")))},
        // A missing document is still looked for in the working folder.
        {QStringLiteral("faq.htm"), QUrl::fromLocalFile(dir.filePath(QStringLiteral("faq.htm")))},
        {QStringLiteral("/opt/docs/a.htm"), QUrl::fromLocalFile(QStringLiteral("/opt/docs/a.htm"))},
        {QStringLiteral("www.example.com"), QUrl(QStringLiteral("http://www.example.com"))},
        {QStringLiteral("ftp.example.com"), QUrl(QStringLiteral("ftp://ftp.example.com"))},
        // Text with shell syntax is a file name like any other.
        {QStringLiteral("a.htm; rm -rf ~"),
         QUrl::fromLocalFile(dir.filePath(QStringLiteral("a.htm; rm -rf ~")))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shellTargetUrl(c.given, working), c.expected) << c.given.toStdString();
}

// The scheme is read from the stored bytes after leading blanks: a byte
// that is not UTF-8, or blanks in front, made an address a local file.
TEST(ShellTarget, AnAddressWithBlanksInFrontOrAForeignByteStaysAnAddress)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir working(dir.path());
    // Each stored string is raw bytes as kept on disk, and expected is the percent-encoded result
    // of toEncoded.
    const struct {
        std::string stored;
        const char* expected; // encoded
    } cases[] = {
        {"https://example.com/caf\xe9", "https://example.com/caf%E9"},
        {"https://example.com/\xff", "https://example.com/%FF"},
        {"  https://example.com/a", "https://example.com/a"},
        {"\t https://example.com/caf\xe9?q=\xe9", "https://example.com/caf%E9?q=%E9"},
        {" www.example.com", "http://www.example.com"},
    };
    for (const auto& c : cases) {
        // The expected results show the lone byte \xe9 kept as %E9, so "caf\xe9" becomes "caf%E9",
        // and leading tabs and spaces are dropped before the scheme is read.
        const QUrl url = shellTargetUrl(toUiText(c.stored), working);
        EXPECT_FALSE(url.isLocalFile()) << c.stored;
        EXPECT_EQ(url.toEncoded(), QByteArray(c.expected)) << c.stored;
    }
    // A name with a foreign byte is still a file of the working folder.
    const std::string name = "caf\xe9.htm";
    // With no scheme, a name holding a foreign byte still joins the working folder.
    EXPECT_EQ(shellTargetUrl(toUiText(name), working),
              QUrl::fromLocalFile(working.absoluteFilePath(toUiText(name))));
}

TEST(QtTrayTest, AddFailsWithAReasonThatNamesAMissingOrUnreadableIconFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile notAnIcon(dir.filePath(QStringLiteral("broken.ico")));
    ASSERT_TRUE(notAnIcon.open(QIODevice::WriteOnly));
    // The file is there but holds no picture, so both the missing and the unreadable case are
    // checked.
    notAnIcon.write("not a picture");
    notAnIcon.close();

    QtTray tray;
    for (const QString& name : {QStringLiteral("missing.ico"), QStringLiteral("broken.ico")}) {
        QString reason;
        EXPECT_FALSE(tray.add(dir.filePath(name), QStringLiteral("Cofferly"), &reason));
        // Only the start of the reason is fixed: the full path in native separators, in double
        // quotes.
        EXPECT_TRUE(reason.startsWith(QStringLiteral("Cannot open file \"")
                                      + QDir::toNativeSeparators(dir.filePath(name)) + "\""))
            << reason.toStdString();
        // After a failed add the icon is not shown.
        EXPECT_FALSE(tray.isShown());
    }
}

TEST(QtTrayTest, ABareIconNameIsLookedUpInTheWorkingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = QDir::currentPath();
    // Changes the working folder of the whole process; it is put back at once after add, so later
    // tests do not run from the temporary folder.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QtTray tray;
    QString reason;
    // cofrIcon.ico is absent, so add fails and the reason shows which path was tried.
    EXPECT_FALSE(tray.add(QStringLiteral("cofrIcon.ico"), QStringLiteral("Cofferly"), &reason));
    QDir::setCurrent(before);
    EXPECT_TRUE(reason.contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("cofrIcon.ico")))))
        << reason.toStdString();
}

TEST(QtTrayTest, WithoutANotificationAreaAGoodIconIsNotShownAndNothingIsReported)
{
    // Only a desktop without a notification area can show this case.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this desktop has a notification area";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A 16 by 16 picture saved as ICO gives a file that loads, so any failure comes only from the
    // missing notification area.
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    const QString file = dir.filePath(QStringLiteral("good.ico"));
    ASSERT_TRUE(picture.save(file, "ICO"));

    QtTray tray;
    QString reason;
    EXPECT_FALSE(tray.add(file, QStringLiteral("Cofferly"), &reason));
    // An empty reason means the icon itself was fine; false comes from the absent tray alone.
    EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
    EXPECT_FALSE(tray.isShown());
}

} // namespace
