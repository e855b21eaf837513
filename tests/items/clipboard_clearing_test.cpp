/*
 * Checks that each way of copying a password puts "secret1" on the fake clipboard, reports the
 * delay in the status text, and clears it when the fake clock reaches the delay. Other behaviours
 * are also checked: a recopy restarts the wait, text set by another program is left alone, closing
 * the window clears a pending password, and login or address copies stay. A delay of zero keeps
 * the password past exit.
 */
#include "item_window_fixture.h"

#include "storage/preferences.h"
#include "tools/generator_and_help.h"
#include "tools/tfrm_pw_gen.h"

#include <QAction>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>

namespace {

// Every test starts with the standard items open and "Mail A" selected, so password copies yield
// "secret1" under the default 20-second delay.
class ClipboardClearing : public ItemWindowTest {
protected:
    void SetUp() override
    {
        open();
        select(item(0, 0)); // "Mail A": alice, secret1
    }
    // Only the clearing delay differs from a default Preferences, and the status text of a copy
    // states the delay applied before it.
    void setDelay(int seconds)
    {
        Preferences preferences;
        preferences.clipboardClearSeconds = seconds;
        window->applyPreferences(preferences);
    }
    QString status() const { return window->statusText(); }
};

// Every way of copying a password starts the clock; the clipboard is
// emptied when it runs out, not a moment before.
TEST_F(ClipboardClearing, EveryPasswordCopyIsClearedAfterTheDelay)
{
    // All routes share one window, so each pass must end with the clipboard cleared for the next
    // pass's checks to mean anything.
    const struct {
        const char* name;
        std::function<void(TfrmMain&)> copy;
    } ways[] = {
        {"button", [](TfrmMain& w) { w.btnPwCpy->click(); }},
        {"field menu", [](TfrmMain& w) { w.mnuPwCopy->trigger(); }},
        {"tray menu", [](TfrmMain& w) { w.mnuCopyPw->trigger(); }},
        {"generator's Copy&Exit",
         [](TfrmMain& w) {
             TfrmPwGen& generator = *w.generatorAndHelp().frmPwGen;
             generator.edtPw->setText(QStringLiteral("secret1"));
             generator.Button1Click();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        way.copy(*window);
        ASSERT_EQ(fake.clipboard.value, "secret1");
        EXPECT_EQ(status(), "Password copied to the clipboard; it will be cleared in 20 seconds.");

        // 20 seconds is 20000 ms: after 19999 ms the password stays, and the last millisecond
        // clears it exactly at the boundary.
        fake.clock.advance(19999);
        EXPECT_EQ(fake.clipboard.value, "secret1");
        fake.clock.advance(1);
        EXPECT_EQ(fake.clipboard.value, "");
        EXPECT_EQ(status(), "The password was cleared from the clipboard.");
    }
}

// A second copy starts the wait anew: the password is not taken away while
// the user is still pasting it.
TEST_F(ClipboardClearing, ASecondCopyStartsTheDelayAgain)
{
    window->btnPwCpy->click();
    fake.clock.advance(15000);
    window->btnPwCpy->click();
    // At 30000 ms only 15000 have passed since the second copy, so the password must still be
    // there.
    fake.clock.advance(15000);
    EXPECT_EQ(fake.clipboard.value, "secret1");
    // 15000 + 5000 completes the 20000 ms counted from the second copy.
    fake.clock.advance(5000);
    EXPECT_EQ(fake.clipboard.value, "");
}

TEST_F(ClipboardClearing, WhatAnotherProgramPutThereIsLeftAlone)
{
    window->btnPwCpy->click();
    // The fake clipboard now holds another program's text, and a clears count of zero shows no
    // clear was even attempted.
    fake.clipboard.takenBy("a note from another program");
    const QString before = status();
    fake.clock.advance(60000);
    window->close();
    EXPECT_EQ(fake.clipboard.value, "a note from another program");
    EXPECT_EQ(fake.clipboard.clears, 0);
    EXPECT_EQ(status(), before) << "nothing was cleared, so nothing is said";
}

TEST_F(ClipboardClearing, APasswordStillThereIsClearedAtExit)
{
    window->btnPwCpy->click();
    window->close();
    EXPECT_EQ(fake.clipboard.value, "");
}

// The login name and the web address are no secrets: they stay.
TEST_F(ClipboardClearing, LoginAndAddressCopiesAreNeverCleared)
{
    window->btnLgnCpy->click();
    EXPECT_EQ(fake.clipboard.value, "alice");
    // 3600 * 1000 ms is one hour, far past any clearing delay.
    fake.clock.advance(3600 * 1000);
    EXPECT_EQ(fake.clipboard.value, "alice");

    window->clipboardCommands().mnuURLCopyClick();
    fake.clock.advance(3600 * 1000);
    window->close();
    EXPECT_EQ(fake.clipboard.value, "https://a.example");
}

// A login copied over a waiting password is not taken away with it.
TEST_F(ClipboardClearing, ALoginCopiedOverAWaitingPasswordStays)
{
    window->btnPwCpy->click();
    window->btnLgnCpy->click();
    fake.clock.advance(20000);
    EXPECT_EQ(fake.clipboard.value, "alice");
}

TEST_F(ClipboardClearing, DelayZeroNeverClears)
{
    setDelay(0);
    window->btnPwCpy->click();
    EXPECT_EQ(status(), "Password copied to the clipboard.");
    fake.clock.advance(24LL * 3600 * 1000);
    window->close();
    EXPECT_EQ(fake.clipboard.value, "secret1");
    // With no clearing, the password is handed on at exit rather than dropped.
    EXPECT_EQ(fake.clipboard.keptAfterExit, std::vector<QString>{"secret1"}) << "offered to a clipboard manager";
}

TEST_F(ClipboardClearing, TheDelayComesFromThePreferences)
{
    setDelay(1);
    window->btnPwCpy->click();
    // A delay of 1 uses the singular "second".
    EXPECT_EQ(status(), "Password copied to the clipboard; it will be cleared in 1 second.");
    fake.clock.advance(1000);

    setDelay(5);
    window->btnPwCpy->click();
    EXPECT_EQ(status(), "Password copied to the clipboard; it will be cleared in 5 seconds.");
    fake.clock.advance(5000);
    EXPECT_EQ(fake.clipboard.value, "");
}

} // namespace
