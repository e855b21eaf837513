/*
 * Checks the change-password window on its own: the order of its refusals, what it hands back
 * after OK, Cancel or the close box, how a new opening differs from a show the window system
 * sends, its Enter key, and how it looks. One window on the fake platform serves each test and is
 * shown and hidden again for every case.
 */
#include "access/tfrm_chg_pw.h"

#include "access_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

namespace {

class ChangePasswordWindow : public AccessTest {
protected:
    TfrmChgPw window{fake.platform};
};

TEST_F(ChangePasswordWindow, ChecksThePasswordsInOrderAndHandsBackTheFirstAsTyped)
{
    // Each case is a fresh opening: show clears both fields, so the texts are set after it, and
    // the hide at the end lets the next show count as new.
    for (const auto& c : newPasswordCases()) {
        SCOPED_TRACE(c.what);
        fake.messages.clear();
        window.show();
        window.edtPw1->setText(c.first);
        window.edtPw2->setText(c.second);
        window.Button1->click();
        // A refused pair gives exactly one message and leaves the window open, with both fields as
        // typed and nothing handed back.
        if (c.refusal) {
            EXPECT_EQ(fake.messages.all, std::vector<std::string>{c.refusal});
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(window.edtPw1->text(), c.first);
            EXPECT_EQ(window.edtPw2->text(), c.second);
            EXPECT_EQ(window.NewEntryPassword().text, "");
        } else {
            EXPECT_TRUE(fake.messages.all.empty());
            EXPECT_FALSE(window.isVisible());
            // edtResult keeps the first password as typed while NewEntryPassword holds the stored
            // form: for "first padded with a tab" that is the tab and "abc" against plain "abc".
            EXPECT_EQ(window.edtResult->text(), c.first);
            EXPECT_EQ(window.NewEntryPassword().text, c.stored);
        }
        window.hide();
    }
}

TEST_F(ChangePasswordWindow, EveryOpeningStartsEmptyInTheFirstField)
{
    window.show();
    window.edtPw1->setText("abc");
    window.edtPw2->setText("abc");
    // Called directly, so the accept path runs without a click; the second show below must then
    // empty both fields and the handed-back password.
    window.Button1Click();
    ASSERT_EQ(window.NewEntryPassword().text, "abc");

    window.show();
    // Focus is only given to an active window, so the wait is needed before the focus widget is
    // checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(window.edtPw1->text(), QString());
    EXPECT_EQ(window.edtPw2->text(), QString());
    EXPECT_EQ(window.NewEntryPassword().text, "");
    EXPECT_EQ(QApplication::focusWidget(), window.edtPw1);
}

// A show that the window system sends (the window restored from its icon)
// is no new opening: what was typed stays.
TEST_F(ChangePasswordWindow, AShowFromTheWindowSystemKeepsWhatWasTyped)
{
    window.show();
    window.edtPw1->setText("typed1");
    window.edtPw2->setText("typed2");
    QShowEvent restored;
    QSpontaneKeyEvent::setSpontaneous(&restored);
    QCoreApplication::instance()->notify(&window, &restored); // sendEvent would clear the mark
    EXPECT_EQ(window.edtPw1->text(), "typed1");
    EXPECT_EQ(window.edtPw2->text(), "typed2");
}

TEST_F(ChangePasswordWindow, CancelAndTheCloseBoxHandBackNothing)
{
    // The second round shows the window again after the first hid it, so both rounds start from a
    // fresh opening.
    for (const bool byCloseBox : {false, true}) {
        window.show();
        window.edtPw1->setText("abc");
        window.edtPw2->setText("abc");
        if (byCloseBox)
            window.close();
        else
            window.Button2->click();
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.NewEntryPassword().text, "");
    }
}

TEST_F(ChangePasswordWindow, EnterInTheFirstFieldMovesOnAndInTheSecondSubmits)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(QApplication::focusWidget(), window.edtPw1);
    QTest::keyClicks(window.edtPw1, "new1");
    // Enter in the first field only moves focus on: nothing is checked yet, so no message appears
    // and the window stays open.
    QTest::keyClick(window.edtPw1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window.edtPw2);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(fake.messages.all.empty());

    QTest::keyClicks(window.edtPw2, "new1");
    QTest::keyClick(window.edtPw2, Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.NewEntryPassword().text, "new1");
}

TEST_F(ChangePasswordWindow, LooksAsDescribed)
{
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Change Entry Password"));
    EXPECT_EQ(window.pos(), QPoint(192, 107));
    EXPECT_NE(window.minimumSize(), window.maximumSize()) << "the border is resizable";
    EXPECT_EQ(window.edtPw1->nextInFocusChain(), window.edtPw2);
    EXPECT_EQ(window.edtPw2->nextInFocusChain(), window.Button1);
    EXPECT_EQ(window.Button1->nextInFocusChain(), window.Button2);
    EXPECT_FALSE(window.edtResult->isVisible());
    window.edtPw2->setText("ab");
    // Two typed characters show as two asterisks, as the field masks its text.
    EXPECT_EQ(window.edtPw2->displayText(), QStringLiteral("**"));
    EXPECT_EQ(window.Label2->text(), QStringLiteral("Re-type New Entry Password"));
    EXPECT_TRUE(window.Label2->font().bold());
}

} // namespace
