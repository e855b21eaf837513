// Runs in a real X server (the end-to-end harness starts one); skipped on
// any other platform.
#include "platform/qt_platform.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Another program that owns a selection until it is taken from it.
class OtherOwner {
public:
    OtherOwner(const char* selection, const QByteArray& text, QClipboard::Mode mode)
    {
        // It must not share this test's pipes, or it is waited for.
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start(QStringLiteral("xclip"), {"-i", "-selection", selection, "-quiet"});
        process_.waitForStarted();
        process_.write(text);
        process_.closeWriteChannel();
        QElapsedTimer waited;
        waited.start();
        while (QGuiApplication::clipboard()->text(mode) != QString::fromLatin1(text) && waited.elapsed() < 5000)
            QTest::qWait(50);
    }
    ~OtherOwner()
    {
        process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess process_;
};

// The password this program copied is taken off the clipboard and off the
// primary selection; what another program holds there, the same text or
// not, and other text of ours stay.
TEST(QtClipboardOnX11, ClearingTakesOurPasswordFromTheClipboardAndThePrimarySelection)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !clipboard->supportsSelection())
        GTEST_SKIP() << "needs an X server";
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        GTEST_SKIP() << "needs xclip";
    const QString password = QStringLiteral("pw on x11");
    enum class Holder { Us, UsOtherText, OtherProgram };
    const struct {
        const char* name;
        Holder clipboard, primary;
        const char* clipboardAfter;
        const char* primaryAfter;
    } cases[] = {
        {"ours on both", Holder::Us, Holder::Us, "", ""},
        {"other text of ours in the primary", Holder::Us, Holder::UsOtherText, "", "a note"},
        {"another program's primary", Holder::Us, Holder::OtherProgram, "", "pw on x11"},
        {"another program's clipboard", Holder::OtherProgram, Holder::Us, "pw on x11", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QtClipboard ours;
        std::unique_ptr<OtherOwner> other;
        if (c.clipboard == Holder::OtherProgram)
            other = std::make_unique<OtherOwner>("clipboard", password.toUtf8(), QClipboard::Clipboard);
        else
            ours.setSecretText(password);
        if (c.primary == Holder::OtherProgram)
            other = std::make_unique<OtherOwner>("primary", password.toUtf8(), QClipboard::Selection);
        else
            clipboard->setText(c.primary == Holder::Us ? password : QStringLiteral("a note"), QClipboard::Selection);
        ASSERT_EQ(clipboard->text(QClipboard::Clipboard), password);
        ASSERT_EQ(clipboard->text(QClipboard::Selection), c.primary == Holder::UsOtherText ? "a note" : password);

        ours.clearSecretText(password);
        QCoreApplication::processEvents();
        EXPECT_EQ(clipboard->text(QClipboard::Clipboard), QString::fromLatin1(c.clipboardAfter));
        EXPECT_EQ(clipboard->text(QClipboard::Selection), QString::fromLatin1(c.primaryAfter));
        other.reset();
        clipboard->clear(QClipboard::Clipboard);
        clipboard->clear(QClipboard::Selection);
    }
}

} // namespace
