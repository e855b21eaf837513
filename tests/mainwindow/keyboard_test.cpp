// The main window by keyboard alone: buttons, menus, the search keyword and
// the description field.
#include "main_window_fixture.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class Keyboard : public MainWindowTest {
public:
    void SetUp() override
    {
        openShown();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

TEST_F(Keyboard, EnterPressesTheFocusedButton)
{
    select(item(0, 1));
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        fake.clipboard.value.clear();
        window->btnLgnCpy->setFocus();
        QTest::keyClick(window->btnLgnCpy, key);
        EXPECT_EQ(fake.clipboard.value, "bob");
    }

    // A tool-bar button as well.
    window->btnAddGrp->setFocus();
    QTest::keyClick(window->btnAddGrp, Qt::Key_Return);
    EXPECT_EQ(window->treCntn->topLevelItemCount(), 4);
    EXPECT_EQ(window->treCntn->state(), QAbstractItemView::EditingState);
}

} // namespace
