// A password shown in clear never reaches the primary selection, however it
// is selected; a plain line edit beside it shows that the test would see it.
#include "platform/secret_line_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Requests activation, then polls in 50 ms slices for up to 5 seconds. Key clicks and focus only
// select text once the window is active.
bool waitUntilActive(QWidget& window)
{
    QElapsedTimer timer;
    timer.start();
    window.activateWindow();
    while (!window.isActiveWindow() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return window.isActiveWindow();
}

TEST(SecretLineEditOnX11, NoWayOfSelectingPublishesTheText)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Without a primary selection, neither field could publish anything, so there would be nothing
    // to check.
    if (!clipboard->supportsSelection())
        GTEST_SKIP() << "no primary selection on this platform";
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* secret = new SecretLineEdit(&window);
    auto* plain = new QLineEdit(&window);
    layout->addWidget(secret);
    layout->addWidget(plain);
    window.show();
    ASSERT_TRUE(waitUntilActive(window));

    // Each entry selects a field's text in a different way. The same lambda runs on the secret
    // field and on the plain field. The plain field's result proves that this way does reach the
    // primary selection, so the secret field's silence means something.
    const struct {
        const char* name;
        std::function<void(QLineEdit&)> select;
    } ways[] = {
        // As the window system sends it: QTest's double click alone has no
        // release, where the line edit publishes.
        {"double click", [](QLineEdit& f) {
             // The click before and the release after turn QTest's lone double-click press into
             // the full press, release, press, release sequence.
             QTest::mouseClick(&f, Qt::LeftButton, {}, QPoint(10, 5));
             QTest::mouseDClick(&f, Qt::LeftButton, {}, QPoint(10, 5));
             QTest::mouseRelease(&f, Qt::LeftButton, {}, QPoint(10, 5));
         }},
        {"Ctrl+A", [](QLineEdit& f) { QTest::keyClick(&f, Qt::Key_A, Qt::ControlModifier); }},
        {"Shift+Home", [](QLineEdit& f) {
             // Puts the cursor at the end without selecting, so that Shift+Home selects the whole
             // text backwards.
             f.end(false);
             QTest::keyClick(&f, Qt::Key_Home, Qt::ShiftModifier);
         }},
        {"drag", [](QLineEdit& f) {
             QTest::mousePress(&f, Qt::LeftButton, {}, QPoint(2, 5));
             // Both ends sit 2 pixels inside the field, so the drag covers nearly its whole width.
             QTest::mouseMove(&f, QPoint(f.width() - 2, 5));
             QTest::mouseRelease(&f, Qt::LeftButton, {}, QPoint(f.width() - 2, 5));
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Nothing in the selection before: nothing there after.
        clipboard->clear(QClipboard::Selection);
        QCoreApplication::processEvents();
        secret->setText(QStringLiteral("hunter2"));
        secret->setFocus();
        way.select(*secret);
        QCoreApplication::processEvents();
        // Checks first that the way really selected something, so that an empty selection
        // afterwards cannot come from selecting nothing.
        EXPECT_FALSE(secret->selectedText().isEmpty());
        EXPECT_EQ(clipboard->text(QClipboard::Selection), "") << "published when nothing was there";

        // Known text in the selection lets the next check tell whether the plain field replaced
        // it.
        clipboard->setText(QStringLiteral("what was there"), QClipboard::Selection);
        plain->setText(QStringLiteral("plainsecret"));
        plain->setFocus();
        way.select(*plain);
        QCoreApplication::processEvents();
        EXPECT_EQ(clipboard->text(QClipboard::Selection), "plainsecret") << "the test no longer sees a selection";

        // Seeded again so that "what was there" surviving shows the secret field neither overwrote
        // the selection nor emptied it.
        clipboard->setText(QStringLiteral("what was there"), QClipboard::Selection);
        secret->setText(QStringLiteral("hunter2"));
        secret->setFocus();
        way.select(*secret);
        QCoreApplication::processEvents();
        EXPECT_FALSE(secret->selectedText().isEmpty()) << "the text is still selected, for typing over";
        EXPECT_EQ(clipboard->text(QClipboard::Selection), "what was there");
    }

    // Another program's selection is neither taken nor emptied.
    if (!QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) {
        for (const auto& way : ways) {
            SCOPED_TRACE(way.name);
            QProcess owner;
            // xclip stays until the selection is taken from it; it must not
            // share this test's pipes.
            owner.setStandardOutputFile(QProcess::nullDevice());
            owner.setStandardErrorFile(QProcess::nullDevice());
            // xclip reads "theirs" from standard input and owns the primary selection once the
            // write channel closes.
            owner.start(QStringLiteral("xclip"), {"-i", "-selection", "primary", "-quiet"});
            ASSERT_TRUE(owner.waitForStarted());
            owner.write("theirs");
            owner.closeWriteChannel();
            QElapsedTimer waited;
            waited.start();
            // Another program's ownership reaches the toolkit only through events, so this waits
            // up to 5 seconds for it to show.
            while (clipboard->text(QClipboard::Selection) != "theirs" && waited.elapsed() < 5000)
                QTest::qWait(50);
            ASSERT_EQ(clipboard->text(QClipboard::Selection), "theirs");
            secret->setText(QStringLiteral("hunter2"));
            secret->setFocus();
            way.select(*secret);
            QCoreApplication::processEvents();
            EXPECT_EQ(clipboard->text(QClipboard::Selection), "theirs");
            // Ends xclip's ownership before the next way starts a fresh owner.
            owner.kill();
            owner.waitForFinished();
        }
    }

    // Selected by the program, for typing over.
    clipboard->clear(QClipboard::Selection);
    // Starts from no selection and an empty primary selection, so that only selectForTypingOver
    // can produce the selection checked below.
    secret->deselect();
    secret->selectForTypingOver();
    EXPECT_EQ(secret->selectedText(), "hunter2");
    // Checked with NE, because whatever else the selection holds, it must not be the password.
    EXPECT_NE(clipboard->text(QClipboard::Selection), "hunter2");
}

} // namespace
