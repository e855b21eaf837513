// The main window's layout when the window or the splitter changes size.
#include "mainwindow/tfrm_main.h"

#include "mainwindow/click_label.h"
#include "mainwindow/tree_hooks.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <algorithm>

namespace {

constexpr int kMinWidth = 598;   // outer size, frame and title bar included
constexpr int kMinHeight = 481;
constexpr int kTreeWidth = 153;
constexpr int kMinPanelWidth = 434;

void setWidth(QWidget* w, int width)
{
    w->resize(width, w->height());
}

void setLeft(QWidget* w, int left)
{
    w->move(left, w->y());
}

} // namespace

void TfrmMain::FormResize()
{
    const QRect outer = frameGeometry();
    if (outer.height() >= kMinHeight && outer.width() >= kMinWidth)
        return;
    const int frameWidth = outer.width() - width();
    const int frameHeight = outer.height() - height();
    resize(kMinWidth - frameWidth, kMinHeight - frameHeight);
    Splitter1->setSizes({kTreeWidth, std::max(0, Splitter1->width() - kTreeWidth - Splitter1->handleWidth())});
}

void TfrmMain::Panel2Resize()
{
    const int PW = Panel2->width();
    const int PH = Panel2->height();
    if (PW < kMinPanelWidth) {
        // The tree gives way; the panel's new size runs this again.
        const int treeWidth = std::max(0, Splitter1->width() - kMinPanelWidth - Splitter1->handleWidth());
        Splitter1->setSizes({treeWidth, kMinPanelWidth});
        return;
    }

    const struct {
        QLineEdit* field;
        QLabel* value;
        QAbstractButton* button;
    } rows[] = {{edtLogin, lblLogin, btnLgnCpy}, {edtPw, lblPw, btnPwCpy},
                {edtURL, static_cast<QLabel*>(lblURL), btnLch}};
    for (const auto& row : rows) {
        setWidth(row.field, PW - row.field->x() - 45);
        setLeft(row.button, row.field->x() + row.field->width() + 10);
        // The value label lies under its field and shows as much as it.
        setWidth(row.value, row.field->width());
    }
    setWidth(memoDscp, PW - memoDscp->x() - 15);
    setWidth(GroupBox1, PW - GroupBox1->x() - 15);
    const int GW = GroupBox1->width();
    setWidth(edtKeyword, (GW - 409) / 2 + 113);
    setLeft(btnSearch, edtKeyword->x() + edtKeyword->width() + 5);
    setLeft(Label1, btnSearch->x() + 80);
    setLeft(cboxSearchIn, btnSearch->x() + 104);
    setLeft(btnPrev, btnSearch->x() + 184);
    setLeft(btnNext, GW - 25);
    setLeft(lblResult, (btnPrev->x() + btnNext->x()) / 2);
    setWidth(lblResult, std::max(0, btnNext->x() - lblResult->x()));
    GroupBox1->move(GroupBox1->x(), PH - GroupBox1->height() - 10);
    memoDscp->resize(memoDscp->width(), PH - memoDscp->y() - GroupBox1->height() - 20);
}
