// The main window by keyboard alone: buttons, menus, the search keyword and
// the description field.
#include "main_window_fixture.h"

#include <QApplication>
#include <QComboBox>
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
    EXPECT_EQ(groupCount(), 4);
    EXPECT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "the label editor is open";
}

TEST_F(Keyboard, F10OpensTheFirstMenu)
{
    select(item(0, 1));
    window->treCntn->setFocus();
    QTest::keyClick(window.get(), Qt::Key_F10);
    QTRY_VERIFY(window->mnuFile->isVisible());
    EXPECT_EQ(window->mnuFile->title(), "File") << "the captions stay as they are";
    // Down and Enter reach its entries.
    EXPECT_EQ(window->mnuFile->activeAction(), window->mnuChgPw);
    window->mnuFile->hide();
}

// Ctrl+F goes to the keyword from anywhere, and Enter there runs the search
// as the button does: the hit is selected.
TEST_F(Keyboard, CtrlFThenEnterSearches)
{
    select(group(2));
    window->cboxSearchIn->setCurrentIndex(0); // Title
    window->treCntn->setFocus();
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(window->edtKeyword->hasFocus());
    QTest::keyClicks(window->edtKeyword, "Mail C");
    QTest::keyClick(window->edtKeyword, Qt::Key_Return);
    EXPECT_EQ(current(), item(0, 2));
    EXPECT_EQ(window->lblLogin->text(), "carol");

    // Again from the tree: the old keyword is selected, so typing replaces it.
    window->treCntn->setFocus();
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(window->edtKeyword->hasFocus());
    QTest::keyClicks(window->edtKeyword, "Shop X");
    EXPECT_EQ(window->edtKeyword->text(), "Shop X");
    QTest::keyClick(window->edtKeyword, Qt::Key_Enter);
    EXPECT_EQ(current(), item(1, 0));
}

// From the tree to a copied password by keyboard alone: Ctrl+F, the title,
// Enter, three Tabs to "Copy current password", Enter.
TEST_F(Keyboard, APasswordIsCopiedWithKeysAlone)
{
    window->cboxSearchIn->setCurrentIndex(0); // Title, as the window opens
    window->treCntn->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "Mail B");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Modify mode, then the two copy buttons: the hidden fields are skipped.
    for (int tab = 0; tab < 3; ++tab)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window->btnPwCpy);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(fake.clipboard.value, "secret2");
}

// Tab in the description moves on to the next control, as everywhere else;
// the description keeps no tab character, and leaving it commits.
TEST_F(Keyboard, TabLeavesTheDescription)
{
    editItem(0, 1);
    window->memoDscp->setFocus();
    QTest::keyClicks(window->memoDscp, "note");
    QTest::keyClick(window->memoDscp, Qt::Key_Tab);
    EXPECT_FALSE(window->memoDscp->hasFocus());
    EXPECT_FALSE(window->memoDscp->toPlainText().contains('\t'));
    EXPECT_EQ(find(*reread(), "Mail B")->Dscp, std::vector<std::string>{"note"});
}

} // namespace
