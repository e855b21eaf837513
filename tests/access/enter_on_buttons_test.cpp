// Enter on a focused button presses it in the entry-password windows, as
// Space does; no button is pressed by Enter from elsewhere.
#include "access/tfrm_chg_pw.h"
#include "access/tfrm_login.h"
#include "access/tfrm_setup.h"

#include "access_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace {

using EnterOnButtons = AccessTest;

TEST_F(EnterOnButtons, EnterPressesTheFocusedButtonOfEveryEntryPasswordWindow)
{
    storePassword("stored1");
    struct Window {
        std::unique_ptr<QDialog> dialog;
        QPushButton* submit; // refuses the empty or wrong password with a message
        QPushButton* cancel; // closes the window
    };
    const struct {
        const char* name;
        std::function<Window()> make;
    } windows[] = {
        {"setup",
         [&] {
             auto w = std::make_unique<TfrmSetup>(fake.platform, dir.path());
             QPushButton *submit = w->Button1, *cancel = w->Button2;
             return Window{std::move(w), submit, cancel};
         }},
        {"login",
         [&] {
             auto w = std::make_unique<TfrmLogin>(fake.platform, dir.path());
             QPushButton *submit = w->Button1, *cancel = w->Button2;
             return Window{std::move(w), submit, cancel};
         }},
        {"change password",
         [&] {
             auto w = std::make_unique<TfrmChgPw>(fake.platform);
             QPushButton *submit = w->Button1, *cancel = w->Button2;
             return Window{std::move(w), submit, cancel};
         }},
    };
    for (const auto& w : windows) {
        for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(std::string(w.name) + (key == Qt::Key_Return ? ", Return" : ", Enter"));
            fake.messages.clear();
            Window window = w.make();
            window.dialog->show();
            window.dialog->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.dialog.get()));
            window.submit->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), window.submit);
            QTest::keyClick(window.submit, key);
            EXPECT_EQ(fake.messages.informed.size() + fake.messages.errors.size(), 1u)
                << "pressed: the empty password is refused";
            EXPECT_TRUE(window.dialog->isVisible());

            window.cancel->setFocus();
            QTest::keyClick(window.cancel, key);
            EXPECT_FALSE(window.dialog->isVisible()) << "pressed: the window closed";
        }
    }
}

} // namespace
