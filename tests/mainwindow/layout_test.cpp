// The layout: the window's minimum and the detail panel's arithmetic.
#include "main_window_fixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

// Fixture for the layout tests. Each test starts with the window opened, shown and exposed, so
// that the geometries read are those on screen.
class Layout : public MainWindowTest {
public:
    void SetUp() override
    {
        openShown();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Gives the window this outer size, frame included, as a person
    // dragging its edge would.
    void resizeOuter(int width, int height)
    {
        // The frame is the outer size minus the inner size; subtracting it turns the outer size
        // asked for into the argument resize() takes.
        const QSize frame = window->frameGeometry().size() - window->size();
        window->resize(width - frame.width(), height - frame.height());
        settle();
    }
    QSize outer() const { return window->frameGeometry().size(); }
};

TEST_F(Layout, TheWindowOpensAt598By501)
{
    EXPECT_EQ(outer(), QSize(598, 501));
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(94, 54));
    EXPECT_EQ(window->treCntn->width(), 153);
    EXPECT_EQ(window->Panel3->height(), 41);
    EXPECT_EQ(window->status->height(), 19);
    // The handle's width of 3 is the pixel gap subtracted as "- 3" throughout these tests.
    EXPECT_EQ(window->Splitter1->handleWidth(), 3);
    // The panel and the tree have the same height.
    EXPECT_EQ(window->Panel2->height(), window->treCntn->height());
}

TEST_F(Layout, PanelArithmetic)
{
    // Each row gives a panel size and the expected geometry. Fields are PW - 136 wide (434 gives
    // 298), the buttons stand at PW - 35, the description is PW - 39 by PH - 245 (387 gives 142),
    // the group box is PW - 31 wide at PH - 59, and btnNext is 25 left of the box's right edge.
    const struct {
        int PW, PH;
        int edit, button, memoW, memoH, groupW, groupTop, keyword, search, in, list, prev, next, result;
    } cases[] = {
        {434, 387, 298, 399, 395, 142, 403, 328, 110, 123, 203, 227, 307, 378, 342},
        {435, 387, 299, 400, 396, 142, 404, 328, 111, 124, 204, 228, 308, 379, 343},
        {500, 400, 364, 465, 461, 155, 469, 341, 143, 156, 236, 260, 340, 444, 392},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.PW) + " x " + std::to_string(c.PH));
        window->Panel2->resize(c.PW, c.PH);
        // The rows are checked at exactly this size, so the panel must accept it.
        ASSERT_EQ(window->Panel2->size(), QSize(c.PW, c.PH));
        for (QLineEdit* field : std::initializer_list<QLineEdit*>{window->edtLogin, window->edtPw, window->edtURL})
            EXPECT_EQ(field->width(), c.edit);
        for (QAbstractButton* button : {static_cast<QAbstractButton*>(window->btnLgnCpy),
                                        static_cast<QAbstractButton*>(window->btnPwCpy),
                                        static_cast<QAbstractButton*>(window->btnLch)})
            EXPECT_EQ(button->x(), c.button);
        EXPECT_EQ(window->memoDscp->size(), QSize(c.memoW, c.memoH));
        EXPECT_EQ(window->GroupBox1->width(), c.groupW);
        EXPECT_EQ(window->GroupBox1->y(), c.groupTop);
        EXPECT_EQ(window->edtKeyword->width(), c.keyword);
        EXPECT_EQ(window->btnSearch->x(), c.search);
        EXPECT_EQ(window->Label1->x(), c.in);
        EXPECT_EQ(window->cboxSearchIn->x(), c.list);
        EXPECT_EQ(window->btnPrev->x(), c.prev);
        EXPECT_EQ(window->btnNext->x(), c.next);
        EXPECT_EQ(window->lblResult->x(), c.result);
        // What the rules leave alone.
        EXPECT_EQ(window->edtLogin->geometry().topLeft(), QPoint(91, 48));
        EXPECT_EQ(window->memoDscp->pos(), QPoint(24, 176));
        EXPECT_EQ(window->GroupBox1->x(), 16);
        EXPECT_EQ(window->GroupBox1->height(), 49);
        EXPECT_EQ(window->btnLch->y(), 110);
    }
}

TEST_F(Layout, WindowMinimumResetsBothSidesAndTheTree)
{
    // Each row gives the outer size asked for, the size expected, and whether the tree goes back
    // to 153. Here 598 by 481 is the limit.
    const struct {
        int width, height, expectedWidth, expectedHeight;
        bool treeReset;
    } cases[] = {
        {598, 490, 598, 490, false},   // lower than it opens, above the limit
        {1000, 470, 598, 481, true},   // too low, although wide enough
        {597, 700, 598, 481, true},    // one pixel too narrow
        {700, 481, 700, 481, false},   // exactly at the limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        resizeOuter(700, 600);
        // The tree is narrowed to 100 (the handle takes 3), so that a reset to 153 can be seen.
        window->Splitter1->setSizes({100, window->Splitter1->width() - 103});
        settle();
        ASSERT_EQ(window->treCntn->width(), 100);

        resizeOuter(c.width, c.height);
        EXPECT_EQ(outer(), QSize(c.expectedWidth, c.expectedHeight));
        EXPECT_EQ(window->treCntn->width(), c.treeReset ? 153 : 100);
    }
}

TEST_F(Layout, TheSplitterCannotSqueezeThePanelBelow434)
{
    const int splitterWidth = window->Splitter1->width();
    // Asks for a panel of 197, well under its minimum.
    window->Splitter1->setSizes({splitterWidth - 200, 197});
    settle();
    EXPECT_EQ(window->Panel2->width(), 434);
    // The tree keeps what is left after the panel's 434 and the handle's 3.
    EXPECT_EQ(window->treCntn->width(), splitterWidth - 434 - 3);
    EXPECT_EQ(window->edtLogin->width(), 434 - 136);
}

// However the panel is narrowed (a drag of the handle past the limit, the
// splitter moved by the program, a smaller window with a wide tree), the
// handle stands at the tree's edge and the panel, whole, right of it.
TEST_F(Layout, TheHandleStaysAtTheTreesEdgeAndNothingCoversThePanel)
{
    // moveSplitter is protected: reached through a member pointer, no cast.
    struct MovableSplitter : QSplitter {
        static void move(QSplitter* splitter, int pos) { (splitter->*(&MovableSplitter::moveSplitter))(pos, 1); }
    };
    const struct {
        const char* name;
        std::function<void(Layout&)> narrow;
    } ways[] = {
        {"handle dragged past the limit",
         [](Layout& t) {
             QSplitterHandle* handle = t.window->Splitter1->handle(1);
             // The press is one pixel into the handle, at half its height.
             const QPoint grip(1, handle->height() / 2);
             // The target lies 40 pixels from the splitter's right edge, far past the panel's
             // minimum.
             const QPoint to = grip + QPoint(t.window->Splitter1->width() - 40 - handle->x(), 0);
             QTest::mousePress(handle, Qt::LeftButton, {}, grip);
             QTest::mouseMove(handle, to);
             QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
         }},
        {"moveSplitter past the limit",
         [](Layout& t) {
             MovableSplitter::move(t.window->Splitter1, t.window->Splitter1->width() - 40);
         }},
        {"window narrowed with a wide tree",
         [](Layout& t) {
             // A 400-pixel tree, then a narrower window, which would squeeze the panel.
             t.window->Splitter1->setSizes({400, t.window->Splitter1->width() - 403});
             t.settle();
             t.resizeOuter(700, 600);
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        resizeOuter(1000, 600);
        // Every way starts from a 1000 by 600 window with the tree at 153.
        window->Splitter1->setSizes({153, window->Splitter1->width() - 156});
        settle();
        w.narrow(*this);
        settle();

        const QRect tree = window->treCntn->geometry();
        // The handle's widget reaches a pixel or so over both sides to be
        // easier to grab; what it shows is its contents.
        QSplitterHandle* grip = window->Splitter1->handle(1);
        const QRect handle = grip->geometry().marginsRemoved(grip->contentsMargins());
        const QRect panel = window->Panel2->geometry();
        EXPECT_EQ(panel.width(), 434);
        EXPECT_EQ(tree.width(), window->Splitter1->width() - 434 - 3);
        EXPECT_EQ(handle.x(), tree.x() + tree.width()) << "the handle at the tree's edge";
        EXPECT_EQ(panel.x(), handle.x() + handle.width()) << "the panel right of the handle";
        // The panel's last pixel is the splitter's last one.
        EXPECT_EQ(panel.right(), window->Splitter1->width() - 1);
        // The panel's fields follow its 434 width: the description 395, the login field 298.
        EXPECT_EQ(window->memoDscp->width(), 434 - 39);
        EXPECT_EQ(window->edtLogin->width(), 434 - 136);
    }
}

// The tree keeps 30 pixels while the splitter is dragged; a release with the
// tree at 30 or less folds it away.
TEST_F(Layout, ReleasingTheSplitterAt30OrLessFoldsTheTreeAway)
{
    const struct {
        int releasedAt, treeAfter;
    } cases[] = {{60, 60}, {31, 31}, {30, 0}, {24, 0}, {5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("released at " + std::to_string(c.releasedAt));
        window->Splitter1->setSizes({153, window->Splitter1->width() - 156});
        settle();
        ASSERT_EQ(window->treCntn->width(), 153);

        QSplitterHandle* handle = window->Splitter1->handle(1);
        const QPoint grip(1, handle->height() / 2);
        // The move puts the handle's left edge, and so the tree's width, at releasedAt.
        const QPoint to = grip + QPoint(c.releasedAt - handle->x(), 0);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, to);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
        settle();
        EXPECT_EQ(window->Splitter1->sizes().constFirst(), c.treeAfter);
        // Whatever the tree keeps, the panel takes the rest less the handle.
        EXPECT_EQ(window->Panel2->width(), window->Splitter1->width() - 3 - c.treeAfter);
    }
}

TEST_F(Layout, ALargerWindowStretchesTheFieldsAndMovesTheSearchBoxDown)
{
    // Only the panel grows; the tree keeps 153.
    resizeOuter(1000, 800);
    const int PW = window->Panel2->width();
    const int PH = window->Panel2->height();
    EXPECT_EQ(window->treCntn->width(), 153) << "the tree keeps its width";
    EXPECT_EQ(PW, window->Splitter1->width() - 153 - 3);
    EXPECT_EQ(window->edtURL->width(), PW - 136);
    EXPECT_EQ(window->btnLch->x(), PW - 35);
    // The same offsets as in PanelArithmetic, at whatever size the panel now has.
    EXPECT_EQ(window->memoDscp->size(), QSize(PW - 39, PH - 245));
    EXPECT_EQ(window->GroupBox1->y(), PH - 59);
    EXPECT_EQ(window->btnNext->x(), window->GroupBox1->width() - 25);
}

} // namespace
