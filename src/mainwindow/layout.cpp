// The main window's layout when the window or the splitter changes size.
#include "mainwindow/layout.h"

#include "mainwindow/main_window_ui.h"
#include "mainwindow/tree_hooks.h"
#include "platform/secret_line_edit.h"

#include "mainwindow/click_label.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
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

void keepMinimumSize(QMainWindow& window, QSplitter* Splitter1)
{
    const QRect outer = window.frameGeometry();
    if (outer.height() >= kMinHeight && outer.width() >= kMinWidth)
        return;
    // The frame geometry less the client size is the extent of frame and title bar, so the client
    // is sized to make the outer size exactly the minimum.
    const int frameWidth = outer.width() - window.width();
    const int frameHeight = outer.height() - window.height();
    window.resize(kMinWidth - frameWidth, kMinHeight - frameHeight);
    // The tree goes back to its set width and the panel gets the rest; max keeps that rest from
    // going negative when the splitter is narrower than tree and handle.
    Splitter1->setSizes({kTreeWidth, std::max(0, Splitter1->width() - kTreeWidth - Splitter1->handleWidth())});
}

void layOutPanel2(MainWindowUi& ui)
{
    QWidget* Panel2 = ui.Panel2;
    QSplitter* Splitter1 = ui.Splitter1;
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
    } rows[] = {{ui.edtLogin, ui.lblLogin, ui.btnLgnCpy}, {ui.edtPw, ui.lblPw, ui.btnPwCpy},
                {ui.edtURL, static_cast<QLabel*>(ui.lblURL), ui.btnLch}};
    for (const auto& row : rows) {
        // Each field ends 45 pixels short of the panel's right edge, with its button 10 pixels
        // beyond it: a 434-pixel panel and a field at 91 give a width of 298 and a button at 399.
        setWidth(row.field, PW - row.field->x() - 45);
        setLeft(row.button, row.field->x() + row.field->width() + 10);
        // The value label lies under its field and shows as much as it.
        setWidth(row.value, row.field->width());
    }
    setWidth(ui.memoDscp, PW - ui.memoDscp->x() - 15);
    setWidth(ui.GroupBox1, PW - ui.GroupBox1->x() - 15);
    const int GW = ui.GroupBox1->width();
    // The keyword field takes half of whatever the box has beyond its built width of 409: at 409
    // it stays 113, at 509 it becomes 163.
    setWidth(ui.edtKeyword, (GW - 409) / 2 + 113);
    setLeft(ui.btnSearch, ui.edtKeyword->x() + ui.edtKeyword->width() + 5);
    setLeft(ui.Label1, ui.btnSearch->x() + 80);
    setLeft(ui.cboxSearchIn, ui.btnSearch->x() + 104);
    setLeft(ui.btnPrev, ui.btnSearch->x() + 184);
    setLeft(ui.btnNext, GW - 25);
    setLeft(ui.lblResult, (ui.btnPrev->x() + ui.btnNext->x()) / 2);
    // The result label runs from midway between the arrow buttons to the next button; max keeps
    // its width from going negative.
    setWidth(ui.lblResult, std::max(0, ui.btnNext->x() - ui.lblResult->x()));
    // The search box sits 10 pixels above the panel's bottom, and the description fills the height
    // between its own top and 20 pixels above the box.
    ui.GroupBox1->move(ui.GroupBox1->x(), PH - ui.GroupBox1->height() - 10);
    ui.memoDscp->resize(ui.memoDscp->width(), PH - ui.memoDscp->y() - ui.GroupBox1->height() - 20);
}
