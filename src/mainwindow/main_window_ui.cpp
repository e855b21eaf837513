/*
 * Builds the main window's widgets and menus in code, placing them at fixed pixel positions that
 * layOutPanel2 adjusts to the panel's size. setupUi creates the controls first and the menus
 * second; each created pointer is kept in a MainWindowUi member for the window's other code, and
 * most widgets get an object name matching that member. Every widget and menu is created with a
 * parent or owner, so Qt frees them along with the window.
 */
#include "mainwindow/main_window_ui.h"

#include "mainwindow/pictures.h"
#include "mainwindow/tree_hooks.h"
#include "mainwindow/tree_splitter.h"
#include "platform/fonts.h"
#include "platform/readable_when_disabled.h"
#include "platform/secret_line_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <limits>

namespace {

// Sets the object name and returns the same pointer, so creating, naming and storing a widget fit
// in one expression.
template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

void MainWindowUi::setupUi(QMainWindow* window)
{
    buildControls(window);
    buildMenus(window);
}

void MainWindowUi::buildControls(QMainWindow* window)
{
    // The central widget stacks the tool bar over the splitter in a column without margins or
    // spacing; the status bar is set on the window apart from this column.
    auto* central = new QWidget(window);
    central->setObjectName(QStringLiteral("clientArea"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    window->setCentralWidget(central);

    // Tool bar.
    Panel3 = named(new QWidget(central), "Panel3");
    // The tool bar keeps a fixed height, so all extra height goes to the splitter, which the
    // column adds with stretch 1.
    Panel3->setFixedHeight(41);
    // Flat buttons, with a ring that shows which one has the keyboard focus
    // (the style's own focus frame hides under the picture).
    Panel3->setStyleSheet(QStringLiteral(
        "QToolButton { border: 2px solid transparent; border-radius: 3px; padding: 0; }"
        "QToolButton:hover { border-color: palette(mid); }"
        "QToolButton:pressed { background: palette(mid); }"
        "QToolButton:focus { border-color: palette(highlight); }"));
    // Each tool button is 25 by 25 at top 8, and its hint serves both as tooltip and as the name a
    // screen reader announces. The left positions step by 32, with a wider gap of 48 between the
    // group buttons and the entry buttons.
    auto toolButton = [&](const char* name, Picture picture, const char* hint, int left) {
        auto* button = named(new QToolButton(Panel3), name);
        button->setAutoRaise(true);
        button->setIcon(pictureIcon(picture));
        button->setIconSize(QSize(20, 20));
        button->setToolTip(QString::fromLatin1(hint));
        button->setAccessibleName(QString::fromLatin1(hint));
        button->setGeometry(left, 8, 25, 25);
        return button;
    };
    btnAddGrp = toolButton("btnAddGrp", Picture::AddGroup, "Add Group", 8);
    btnEditGrp = toolButton("btnEditGrp", Picture::EditGroup, "Edit Group Name", 40);
    btnDelGrp = toolButton("btnDelGrp", Picture::DeleteGroup, "Delete Group", 72);
    btnAddItem = toolButton("btnAddItem", Picture::AddItem, "Add Entry", 120);
    btnDelItem = toolButton("btnDelItem", Picture::DeleteItem, "Delete Entry", 152);
    column->addWidget(Panel3);

    // Tree, splitter and detail panel.
    Splitter1 = named(new TreeSplitter(Qt::Horizontal, central), "Splitter1");
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(true);
    column->addWidget(Splitter1, 1);

    treCntn = named(new TreeView(Splitter1), "treCntn");
    treCntn->setAccessibleName(QStringLiteral("Groups and items"));
    treCntn->setHeaderHidden(true);
    treCntn->setUniformRowHeights(true); // one height for all: no row is measured alone
    treCntn->setIndentation(19);
    treCntn->setIconSize(QSize(16, 16));
    treCntn->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing a label starts on a click on the already selected node or on the platform's edit
    // key; a double-click does not start it.
    treCntn->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // The tree emits customContextMenuRequested instead of showing a menu of its own.
    treCntn->setContextMenuPolicy(Qt::CustomContextMenu);
    treCntn->setMinimumWidth(30);
    treCntn->header()->setStretchLastSection(true);
    treCntn->setLabelDelegate(new LabelEditDelegate(treCntn));

    Panel2 = named(new QWidget(Splitter1), "Panel2");
    // The splitter itself keeps the panel's 434 pixels: a panel that only
    // gave way after a drag or a resize had placed it left the splitter's
    // handle over the panel and the tree covering it.
    Panel2->setMinimumWidth(434);
    // Both widgets are already children of the splitter; these calls fix their order, tree first
    // and panel second, which the stretch factors, collapsibility and size lists below count on.
    Splitter1->addWidget(treCntn);
    Splitter1->addWidget(Panel2);
    // Only the panel grows when the window widens; the tree keeps its width.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // A drag may collapse the tree to nothing, but never the panel.
    Splitter1->setCollapsible(0, true);
    Splitter1->setCollapsible(1, false);
    // The tree gets 153 and the panel the rest of the 598-pixel minimum width after the 3-pixel
    // handle: 598 - 153 - 3 = 442.
    Splitter1->setSizes({153, 598 - 153 - 3});

    const QFont captionFont = pixelFont(window->font(), 13);
    // Captions take a 13-pixel font and size themselves to their text before being placed; auto*
    // lets the same lambda take a ClickLabel or a plain QLabel.
    auto caption = [&](auto* label, const char* text, int left, int top) {
        label->setText(QString::fromLatin1(text));
        label->setFont(captionFont);
        label->adjustSize();
        label->move(left, top);
        return label;
    };
    // Both check boxes sit on the top row at 8, 17 pixels square, beside their ClickLabel
    // captions.
    auto checkBox = [&](const char* name, const char* accessible, int left) {
        auto* box = named(new QCheckBox(Panel2), name);
        box->setGeometry(left, 8, 17, 17);
        box->setAccessibleName(QString::fromLatin1(accessible));
        return box;
    };
    cbModify = checkBox("cbModify", "Modify mode", 24);
    // A click on the box must not take the focus: leaving the edited field
    // would commit before the box could ask its question, as its label does.
    cbModify->setFocusPolicy(Qt::TabFocus);
    Label2 = caption(named(new ClickLabel(Panel2), "Label2"), "Modify mode", 48, 8);
    // The Edit Item button starts hidden and disabled.
    btnChg = named(new QPushButton(QStringLiteral("Edit Item"), Panel2), "btnChg");
    btnChg->setGeometry(144, 8, 73, 25);
    btnChg->setVisible(false);
    btnChg->setEnabled(false);
    cbShowPw = checkBox("cbShowPw", "Show password", 240);
    Label3 = caption(named(new ClickLabel(Panel2), "Label3"), "Show password", 264, 8);

    // The fields hold stored values whole: a line edit would cut them at
    // 32767 characters, and the next commit would store the cut value.
    constexpr int noLengthLimit = std::numeric_limits<int>::max();
    // The hidden field also gets no length limit, like the visible fields.
    edtHide = named(new QLineEdit(Panel2), "edtHide");
    edtHide->setMaxLength(noLengthLimit);
    edtHide->setGeometry(8, 24, 25, 21);
    edtHide->setVisible(false);

    Label5 = caption(named(new QLabel(Panel2), "Label5"), "Username", 22, 48);
    Label6 = caption(named(new QLabel(Panel2), "Label6"), "Password", 24, 80);
    Label7 = caption(named(new QLabel(Panel2), "Label7"), "URL", 24, 112);
    Label11 = caption(named(new QLabel(Panel2), "Label11"), "Description", 24, 152);

    // A value label takes the same rectangle as its field below, and all three fields start
    // hidden, so the labels are what shows at first. Plain text makes a value show literally, even
    // when it looks like markup.
    auto valueLabel = [&](QLabel* label, int top) {
        label->setGeometry(91, top, 302, 21);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    lblLogin = valueLabel(named(new QLabel(Panel2), "lblLogin"), 48);
    lblPw = valueLabel(named(new QLabel(Panel2), "lblPw"), 80);
    // The URL label is a ClickLabel, so it can take clicks; the pointing cursor shows that it can.
    lblURL = named(new ClickLabel(Panel2), "lblURL");
    valueLabel(lblURL, 112);
    lblURL->setCursor(Qt::PointingHandCursor);

    // Each field emits customContextMenuRequested instead of showing Qt's own menu, and starts
    // hidden.
    auto edit = [&](const char* name, const char* accessible, int top, QLineEdit* field) {
        named(field, name);
        field->setMaxLength(noLengthLimit);
        field->setGeometry(91, top, 302, 21);
        field->setAccessibleName(QString::fromLatin1(accessible));
        field->setVisible(false);
        field->setContextMenuPolicy(Qt::CustomContextMenu);
    };
    // The assignment inside the argument stores each field in its member before the lambda
    // configures it.
    edit("edtLogin", "Username", 48, edtLogin = new QLineEdit(Panel2));
    edit("edtPw", "Password", 80, edtPw = new SecretLineEdit(Panel2));
    edit("edtURL", "URL", 112, edtURL = new QLineEdit(Panel2));
    Label5->setBuddy(edtLogin);
    Label6->setBuddy(edtPw);
    Label7->setBuddy(edtURL);

    // A 25-pixel button placed 2 pixels above its 21-pixel field shares the field's middle line:
    // 46 + 12.5 = 48 + 10.5 = 58.5.
    auto fieldButton = [&](QAbstractButton* button, const char* name, Picture picture,
                           const char* hint, int top) {
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(pictureIcon(picture));
        button->setIconSize(QSize(20, 20));
        button->setToolTip(QString::fromLatin1(hint));
        button->setAccessibleName(QString::fromLatin1(hint));
        button->setGeometry(400, top, 25, 25);
    };
    btnLgnCpy = new QPushButton(Panel2);
    fieldButton(btnLgnCpy, "btnLgnCpy", Picture::Copy, "Copy Current Username", 46);
    btnPwCpy = new QPushButton(Panel2);
    fieldButton(btnPwCpy, "btnPwCpy", Picture::Copy, "Copy current password", 78);
    // Of the three field buttons only the launch button is a flat tool button and never takes the
    // focus, so it stays out of the tab chain below.
    btnLch = new QToolButton(Panel2);
    fieldButton(btnLch, "btnLch", Picture::Browser, "Go to current URL", 110);
    btnLch->setAutoRaise(true);
    btnLch->setFocusPolicy(Qt::NoFocus);

    memoDscp = named(new QPlainTextEdit(Panel2), "memoDscp");
    memoDscp->setGeometry(24, 176, 401, 145);
    memoDscp->setAccessibleName(QStringLiteral("Description"));
    Label11->setBuddy(memoDscp);
    // Long lines scroll sideways instead of wrapping, and with both bars always shown the text
    // area keeps its size as the text changes.
    memoDscp->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoDscp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoDscp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoDscp->setEnabled(false);
    keepTextReadableWhenDisabled(memoDscp); // disabled, it still shows the item's description
    memoDscp->setTabChangesFocus(true);     // Tab moves on, as in every other field
    // In modify mode Tab goes through the four fields in turn, then on.
    const std::initializer_list<QWidget*> tabOrder = {cbModify, edtLogin,  edtPw,    edtURL,
                                                      memoDscp, btnLgnCpy, btnPwCpy, cbShowPw};
    // Each call links one widget to the next, so the eight widgets need seven calls; stopping when
    // at + 1 reaches the end keeps the last pair within the list.
    for (auto at = tabOrder.begin(); at + 1 != tabOrder.end(); ++at)
        QWidget::setTabOrder(*at, *(at + 1));

    // Search box.
    GroupBox1 = named(new QGroupBox(QStringLiteral("Search"), Panel2), "GroupBox1");
    // The box's built width of 409 is what layOutPanel2 measures the keyword field's growth
    // against.
    GroupBox1->setGeometry(16, 336, 409, 49);
    // The caption sits on the frame line, so the controls at 16 below the
    // box's top stand inside the frame.
    GroupBox1->setStyleSheet(QStringLiteral(
        "QGroupBox#GroupBox1 { border: 1px solid palette(mid); border-radius: 3px; margin-top: 6px; }"
        "QGroupBox#GroupBox1::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 8px; padding: 0 2px; }"));
    edtKeyword = named(new QLineEdit(GroupBox1), "edtKeyword");
    edtKeyword->setGeometry(8, 16, 113, 21);
    edtKeyword->setAccessibleName(QStringLiteral("Keyword"));
    btnSearch = named(new QPushButton(QStringLiteral("Search"), GroupBox1), "btnSearch");
    btnSearch->setIcon(pictureIcon(Picture::Search));
    btnSearch->setIconSize(QSize(14, 14));
    // layOutPanel2 keeps the offsets set here from the search button: the caption at 128 + 80 =
    // 208, the combo box at 128 + 104 = 232, the previous button at 128 + 184 = 312, and the next
    // button 25 from the box's right edge, 409 - 25 = 384.
    btnSearch->setGeometry(128, 16, 73, 22);
    Label1 = named(new QLabel(QStringLiteral("In"), GroupBox1), "Label1");
    Label1->setFont(pixelFont(window->font(), 11, true));
    Label1->setGeometry(208, 16, 20, 21);
    cboxSearchIn = named(new QComboBox(GroupBox1), "cboxSearchIn");
    cboxSearchIn->addItems({QStringLiteral("Title"), QStringLiteral("Login"), QStringLiteral("URL"),
                            QStringLiteral("Description")});
    // With index -1 no field is chosen at the start, and the combo box shows empty.
    cboxSearchIn->setCurrentIndex(-1);
    cboxSearchIn->setGeometry(232, 16, 73, 21);
    cboxSearchIn->setAccessibleName(QStringLiteral("In"));
    Label1->setBuddy(cboxSearchIn);
    btnPrev = named(new QPushButton(QStringLiteral("<<"), GroupBox1), "btnPrev");
    btnPrev->setFont(pixelFont(window->font(), 11, true));
    btnPrev->setGeometry(312, 16, 17, 22);
    // Both arrow buttons start disabled.
    btnPrev->setEnabled(false);
    btnPrev->setAccessibleName(QStringLiteral("Previous"));
    lblResult = named(new QLabel(GroupBox1), "lblResult");
    lblResult->setFont(pixelFont(window->font(), 16));
    lblResult->setGeometry(336, 16, 44, 21);
    btnNext = named(new QPushButton(QStringLiteral(">>"), GroupBox1), "btnNext");
    btnNext->setFont(pixelFont(window->font(), 11, true));
    btnNext->setGeometry(384, 16, 17, 22);
    btnNext->setEnabled(false);
    btnNext->setAccessibleName(QStringLiteral("Next"));

    // Status bar with one text panel. A label, not the bar's message: menus
    // clear the message when the mouse passes over them.
    status = named(new QStatusBar(window), "status");
    // The status bar keeps a fixed height of 19 pixels.
    status->setFixedHeight(19);
    statusPanel = named(new QLabel(status), "statusText");
    statusPanel->setTextFormat(Qt::PlainText); // a group name is shown as typed, never as markup
    // Stretch 1 gives the label the bar's whole width.
    status->addWidget(statusPanel, 1);
    window->setStatusBar(status);
}

namespace {

// One entry of a menu: where its action is kept, its object name and its
// caption; a row without a target is a separator.
struct MenuRow {
    // A pointer to the member pointer, so makeMenu can store the action it creates in that member.
    QAction** target;
    const char* name;
    const char* text;
};

QMenu* makeMenu(QWidget* owner, const char* name, const char* title, std::initializer_list<MenuRow> rows)
{
    auto* menu = new QMenu(QString::fromLatin1(title), owner);
    menu->setObjectName(QString::fromLatin1(name));
    for (const MenuRow& row : rows) {
        // A row without a target adds a separator and stores nothing.
        if (!row.target) {
            menu->addSeparator();
            continue;
        }
        *row.target = menu->addAction(QString::fromLatin1(row.text));
        (*row.target)->setObjectName(QString::fromLatin1(row.name));
    }
    return menu;
}

// All fields are null; makeMenu checks only the target.
const MenuRow kSeparator{nullptr, nullptr, nullptr};

} // namespace

void MainWindowUi::buildMenus(QMainWindow* window)
{
    QMenuBar* bar = window->menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    // Each row's action is created in list order and stored through its target, so the members are
    // set once makeMenu returns.
    mnuFile = makeMenu(bar, "mnuFile", "File",
                       {{&mnuChgPw, "mnuChgPw", "Change Entry Password"},
                        {&mnuXptPw, "mnuXptPw", "Export Passwords"},
                        {&mnuVersions, "mnuVersions", "Earlier Versions and Copies"},
                        {&mnuImport, "mnuImport", "Import..."},
                        {&mnuXptKeeper, "mnuXptKeeper", "Export for Another Keeper..."},
                        {&mnuProtect, "mnuProtect", "Protect Files..."},
                        {&mnuUnprotect, "mnuUnprotect", "Remove Protection..."},
                        {&mnuPwGen, "mnuPwGen", "Password Generator"},
                        {&mnuSettings, "mnuSettings", "Settings"},
                        kSeparator,
                        {&mnuLock, "mnuLock", "Lock"},
                        {&mnuExit, "mnuExit", "Exit"}});
    // Only the Lock entry gets a keyboard shortcut here.
    mnuLock->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    mnuGroup = makeMenu(bar, "mnuGroup", "Group",
                        {{&mnuAddGroup, "mnuAddGroup", "Add Group"},
                         {&mnuEditName, "mnuEditName", "Edit Name"},
                         {&mnuDelGroup, "mnuDelGroup", "Delete Group"}});
    mnuHelp = makeMenu(bar, "mnuHelp", "Help",
                       {{&mnuManual, "mnuManual", "Manual"},
                        {&mnuFAQ, "mnuFAQ", "FAQ"},
                        {&mnuAbout, "mnuAbout", "About"}});
    // makeMenu only gives the menus an owner; these calls put them on the bar in the order File,
    // Group, Help.
    for (QMenu* menu : {mnuFile, mnuGroup, mnuHelp})
        bar->addMenu(menu);

    // The popup menus belong to the window but are never added to the bar, so their titles stay
    // empty.
    PMenuTree = makeMenu(window, "PMenuTree", "",
                         {{&mnuAddGrp, "mnuAddGrp", "Add Group"},
                          {&mnuEditGrp, "mnuEditGrp", "Edit Group Name"},
                          {&mnuDelGrp, "mnuDelGrp", "Delete Group"},
                          kSeparator,
                          {&mnuAddItem, "mnuAddItem", "Add Item"},
                          {&mnuEditItem, "mnuEditItem", "Edit Item"},
                          {&mnuDelItem, "mnuDelItem", "Delete Item"}});

    PMenuLogin = makeMenu(window, "PMenuLogin", "",
                          {{&mnuLoginCopy, "mnuLoginCopy", "Copy"},
                           {&mnuLoginPaste, "mnuLoginPaste", "Paste"},
                           {&mnuLoginClear, "mnuLoginClear", "Clear"}});
    PMenuPw = makeMenu(window, "PMenuPw", "",
                       {{&mnuPwCopy, "mnuPwCopy", "Copy"},
                        {&mnuPwPaste, "mnuPwPaste", "Paste"},
                        {&mnuPwClear, "mnuPwClear", "Clear"}});
    PMenuURL = makeMenu(window, "PMenuURL", "",
                        {{&mnuURLCopy, "mnuURLCopy", "Copy"},
                         {&mnuURLPaste, "mnuURLPaste", "Paste"},
                         {&mnuURLGo, "mnuURLGo", "Go"},
                         {&mnuURLClear, "mnuURLClear", "Clear"}});
    // In the three field menus the paste and clear entries start disabled, while copy and Go start
    // enabled.
    for (QAction* a : {mnuLoginPaste, mnuLoginClear, mnuPwPaste, mnuPwClear, mnuURLPaste, mnuURLClear})
        a->setEnabled(false);

    // Lock and Exit here are separate actions from the File menu's mnuLock and mnuExit, and only
    // mnuLock carries the shortcut.
    pmnuIcon = makeMenu(window, "pmnuIcon", "",
                        {{&mnuShowApp, "mnuShowApp", "Show Application"},
                         kSeparator,
                         {&mnuCopyLogin, "mnuCopyLogin", "Copy Current Login"},
                         {&mnuCopyPw, "mnuCopyPw", "Copy Current Password"},
                         {&mnuGoURL, "mnuGoURL", "Go to Current URL"},
                         kSeparator,
                         {&mnuLockApp, "mnuLockApp", "Lock"},
                         {&mnuExitApp, "mnuExitApp", "Exit Application"}});
}

