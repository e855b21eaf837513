// A password shown in clear never reaches the primary selection, however it
// is selected; a plain line edit beside it shows that the test would see it.
#include "platform/secret_line_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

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

    const struct {
        const char* name;
        std::function<void(QLineEdit&)> select;
    } ways[] = {
        // As the window system sends it: QTest's double click alone has no
        // release, where the line edit publishes.
        {"double click", [](QLineEdit& f) {
             QTest::mouseClick(&f, Qt::LeftButton, {}, QPoint(10, 5));
             QTest::mouseDClick(&f, Qt::LeftButton, {}, QPoint(10, 5));
             QTest::mouseRelease(&f, Qt::LeftButton, {}, QPoint(10, 5));
         }},
        {"Ctrl+A", [](QLineEdit& f) { QTest::keyClick(&f, Qt::Key_A, Qt::ControlModifier); }},
        {"Shift+Home", [](QLineEdit& f) {
             f.end(false);
             QTest::keyClick(&f, Qt::Key_Home, Qt::ShiftModifier);
         }},
        {"drag", [](QLineEdit& f) {
             QTest::mousePress(&f, Qt::LeftButton, {}, QPoint(2, 5));
             QTest::mouseMove(&f, QPoint(f.width() - 2, 5));
             QTest::mouseRelease(&f, Qt::LeftButton, {}, QPoint(f.width() - 2, 5));
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        clipboard->setText(QStringLiteral("what was there"), QClipboard::Selection);
        plain->setText(QStringLiteral("plainsecret"));
        plain->setFocus();
        way.select(*plain);
        QCoreApplication::processEvents();
        EXPECT_EQ(clipboard->text(QClipboard::Selection), "plainsecret") << "the test no longer sees a selection";

        clipboard->setText(QStringLiteral("what was there"), QClipboard::Selection);
        secret->setText(QStringLiteral("hunter2"));
        secret->setFocus();
        way.select(*secret);
        QCoreApplication::processEvents();
        EXPECT_FALSE(secret->selectedText().isEmpty()) << "the text is still selected, for typing over";
        EXPECT_EQ(clipboard->text(QClipboard::Selection), "what was there");
    }

    // Selected by the program, for typing over.
    clipboard->clear(QClipboard::Selection);
    secret->deselect();
    secret->selectForTypingOver();
    EXPECT_EQ(secret->selectedText(), "hunter2");
    EXPECT_NE(clipboard->text(QClipboard::Selection), "hunter2");
}

} // namespace
