/*
 * Checks the about box over a fake platform: its title and texts, that a click on the makers'
 * label opens the web site through the fake shell while the box stays up, and that Return or OK
 * closes it as Accepted, after which it shows again at the same size, with no message and no site
 * opened.
 */
#include "tools/tfrm_about.h"

#include "support/fake_platform.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(AboutBox, ShowsTheProductAndOpensTheWebSiteFromTheMakersName)
{
    FakePlatform fake;
    TfrmAbout about(fake.platform);
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.ProductName->text(), "Quillock");
    EXPECT_EQ(about.Version->text(), "Version 1.2");
    EXPECT_EQ(about.Label2->text(), "The Quillock developers");
    EXPECT_FALSE(TfrmAbout::webSite().isEmpty());

    about.show();
    QTest::mouseClick(about.Label2, Qt::LeftButton);
    ASSERT_EQ(fake.shell.opened.size(), 1u);
    EXPECT_EQ(fake.shell.opened[0], TfrmAbout::webSite());
    EXPECT_TRUE(about.isVisible()); // the box stays open
}

TEST(AboutBox, EnterOrOkClosesItAndItOpensAgainTheSame)
{
    FakePlatform fake;
    TfrmAbout about(fake.platform);
    about.show();
    // Return goes to the dialog itself rather than to a button, so this checks that the default
    // action accepts it.
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);

    about.show();
    EXPECT_EQ(about.size(), QSize(298, 213));
    QTest::mouseClick(about.OKButton, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    EXPECT_TRUE(fake.messages.all.empty());
    EXPECT_TRUE(fake.shell.opened.empty());
}

} // namespace
