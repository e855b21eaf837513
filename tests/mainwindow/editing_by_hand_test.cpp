// Editing as a person does it: real mouse and key events on the shown
// window, so that the wiring between the controls and the parts is tested
// along with the parts.
#include "main_window_fixture.h"

#include "storage/item_rules.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

class ByHand : public MainWindowTest {
public:
    void SetUp() override { show(); }
    void show()
    {
        openShown();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        fake.messages.clear();
    }
    void click(const QModelIndex& node)
    {
        if (node.parent().isValid())
            setExpanded(node.parent(), true);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(node).center());
        settle();
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(focused(), key, modifiers);
        settle();
    }
    static void type(const QString& text)
    {
        QTest::keyClicks(focused(), text);
        settle();
    }
    const TDetail& stored(const std::string& title)
    {
        lastRead_ = reread();
        const TDetail* record = find(*lastRead_, title);
        static const TDetail none;
        return record ? *record : none;
    }

private:
    std::unique_ptr<ItemTables> lastRead_;
};

// Ticked before any node is selected, modify mode has nothing to commit: it
// holds neither the tree nor the window.
TEST_F(ByHand, ModifyModeTickedBeforeAnyNodeHoldsNothing)
{
    const struct {
        const char* name;
        std::function<void(ByHand&)> leave;
        std::function<bool(ByHand&)> left;
    } ways[] = {
        {"click on a node", [](ByHand& t) { t.click(t.item(0, 1)); },
         [](ByHand& t) { return t.isSelected(t.item(0, 1)) && t.window->lblLogin->text() == "bob"; }},
        {"File > Exit", [](ByHand& t) { t.window->mnuExit->trigger(); },
         [](ByHand& t) { return !t.window->isVisible(); }},
        {"close box", [](ByHand& t) { t.window->close(); }, [](ByHand& t) { return !t.window->isVisible(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        show();
        ASSERT_FALSE(window->selectedNode().isValid());
        QTest::mouseClick(window->cbModify, Qt::LeftButton);
        ASSERT_TRUE(window->cbModify->isChecked());
        way.leave(*this);
        settle();
        EXPECT_TRUE(way.left(*this));
        EXPECT_FALSE(window->cbModify->isChecked());
        EXPECT_TRUE(fake.messages.all.empty());
    }
}

// Tab walks through the four fields without leaving modify mode; each field
// is stored as it is left, and leaving the panel ends modify mode.
TEST_F(ByHand, TheKeyboardReachesEveryFieldAndStoresEachOnTheWay)
{
    click(item(0, 1)); // Mail B: bob, secret2, https://b.example
    window->cbModify->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    ASSERT_TRUE(window->cbModify->isChecked());

    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), window->edtLogin);
    type("robert");
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), window->edtPw);
    EXPECT_TRUE(window->cbModify->isChecked());
    EXPECT_EQ(stored("Mail B").Login, "robert");
    EXPECT_EQ(window->edtPw->selectedText(), "******") << "typing replaces the mask";

    type("n3w-pass");
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), window->edtURL);
    EXPECT_EQ(stored("Mail B").Password, "n3w-pass");
    type("https://new.example");
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), window->memoDscp);
    EXPECT_EQ(stored("Mail B").URL, "https://new.example");
    EXPECT_TRUE(window->cbModify->isChecked());

    type("note");
    press(Qt::Key_Tab);
    EXPECT_FALSE(window->cbModify->isChecked()) << "the focus left the panel's fields";
    EXPECT_EQ(stored("Mail B").Dscp, std::vector<std::string>{"note"});
    EXPECT_EQ(stored("Mail B").Login, "robert");
    EXPECT_EQ(stored("Mail B").Password, "n3w-pass");
    EXPECT_EQ(window->lblPw->text(), "******") << "the new password is not left in clear";
    EXPECT_TRUE(fake.messages.all.empty());
    // Shift+Tab backwards within the fields keeps modify mode on as well.
    window->cbModify->setChecked(true);
    window->memoDscp->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Backtab);
    EXPECT_EQ(focused(), window->edtURL);
    EXPECT_TRUE(window->cbModify->isChecked());
}

// A password shown in clear and copied from its field with the keyboard goes
// to the clipboard as a secret that is cleared later, like the copy button's.
TEST_F(ByHand, ThePasswordCopiedFromItsFieldIsClearedLater)
{
    click(item(0, 1)); // Mail B, secret2
    window->cbShowPw->setChecked(true);
    window->cbModify->setChecked(true);
    window->edtPw->setFocus(Qt::TabFocusReason);
    settle();
    for (const auto& keys : {QKeySequence(QKeySequence::Copy), QKeySequence(QKeySequence::Cut)}) {
        fake.clipboard.value.clear();
        window->edtPw->setText("secret2");
        window->edtPw->selectAll();
        QTest::keySequence(window->edtPw, keys);
        settle();
        EXPECT_EQ(fake.clipboard.value, "secret2") << keys.toString().toStdString();
        EXPECT_TRUE(window->statusPanel->text().contains("cleared")) << window->statusPanel->text().toStdString();
    }
    EXPECT_TRUE(window->edtPw->text().isEmpty()) << "Cut still cuts";
}

// The node the keyboard reaches is the selected node: the commands act on it.
TEST_F(ByHand, TabIntoTheTreeSelectsTheNodeItMakesCurrent)
{
    window->edtKeyword->setFocus(Qt::TabFocusReason);
    for (int presses = 0; presses < 30 && focused() != window->treCntn; ++presses)
        press(Qt::Key_Tab);
    ASSERT_EQ(focused(), window->treCntn);
    const QModelIndex node = window->selectedNode();
    ASSERT_TRUE(node.isValid());
    EXPECT_EQ(node, current());
    EXPECT_EQ(window->statusText(), QString("%1 entries in group %2").arg(childCount(node)).arg(text(node)));
    EXPECT_TRUE(window->btnAddItem->isEnabled());
    EXPECT_TRUE(window->btnEditGrp->isEnabled());

    press(Qt::Key_Down);
    EXPECT_TRUE(isSelected(current()));
    EXPECT_EQ(window->selectedNode(), current());
}

TEST_F(ByHand, AClickOnEmptyTreeSpaceClearsTheStatusBar)
{
    click(item(1, 0));
    ASSERT_EQ(window->statusText(), "1 entries in group eShop");
    QWidget* viewport = tree()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() / 2, viewport->height() - 3));
    settle();
    ASSERT_FALSE(window->selectedNode().isValid());
    EXPECT_EQ(window->statusText(), "");
    EXPECT_FALSE(window->btnAddItem->isEnabled());
}

// One attempt, one message: a click on the tree from the refused field is
// one attempt; every later attempt says why again.
TEST_F(ByHand, EveryRefusedAttemptSaysWhyOnce)
{
    setExpanded(group(0), true);
    click(item(0, 1));
    window->cbModify->setChecked(true);
    window->memoDscp->setFocus();
    window->memoDscp->setPlainText(QStringLiteral("keep me\n</Dscp>"));
    const std::string refusal = RefusalMessage(Refusal::UnstorableDescriptionLine);

    click(item(0, 2));
    EXPECT_EQ(fake.messages.informed, std::vector<std::string>{refusal});
    window->close();
    settle();
    window->close();
    settle();
    window->mnuExit->trigger();
    settle();
    EXPECT_EQ(fake.messages.informed, std::vector<std::string>(4, refusal));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(isSelected(item(0, 1)));
}

} // namespace
