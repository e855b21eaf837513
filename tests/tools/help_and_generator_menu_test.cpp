/*
 * Drives the Help and generator menus of a real main window. Help pages go to the fake shell by
 * bare file name, with no message even when opening fails, and the generator and about dialogs
 * open modally, the generator keeping its last password between showings.
 */
#include "items/item_window_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

namespace {

using ToolMenus = ItemWindowTest;

TEST_F(ToolMenus, HelpDocumentsAreOpenedByBareNameAndFailuresStayQuiet)
{
    open();
    fake.shell.result = false; // as when a document is missing
    window->mnuManual->trigger();
    window->mnuFAQ->trigger();
    EXPECT_EQ(fake.shell.opened, (std::vector<QString>{"Manual.htm", "faq.htm"}));
    EXPECT_TRUE(fake.messages.all.empty());
}

TEST_F(ToolMenus, GeneratorAndAboutOpenModallyAndKeepTheirState)
{
    open();
    QString generated;
    ASSERT_TRUE(whileModal(pwGen.get(), [&] { window->mnuPwGen->trigger(); }, [&] {
        pwGen->Button2Click();
        generated = pwGen->edtPw->text();
        pwGen->Button1Click();
    }));
    EXPECT_FALSE(generated.isEmpty());
    EXPECT_EQ(fake.clipboard.value, generated);
    // Opened a second time, through the command's own slot, the field still holds the password
    // made before.
    ASSERT_TRUE(whileModal(pwGen.get(), [&] { window->generatorAndHelp().mnuPwGenClick(); },
                           [&] { EXPECT_EQ(pwGen->edtPw->text(), generated); }));

    ASSERT_TRUE(whileModal(about.get(), [&] { window->mnuAbout->trigger(); }, [&] { about->OKButton->click(); }));
    EXPECT_FALSE(about->isVisible());
}

} // namespace
