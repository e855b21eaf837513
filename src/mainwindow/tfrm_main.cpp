#include "mainwindow/tfrm_main.h"

#include "access/chg_pw_command.h"
#include "items/clipboard_commands.h"
#include "items/item_commands.h"
#include "items/tfrm_add_item.h"
#include "mainwindow/click_label.h"
#include "mainwindow/pictures.h"
#include "mainwindow/tree_hooks.h"
#include "mainwindow/tree_splitter.h"
#include "platform/focused_button.h"
#include "platform/fonts.h"
#include "platform/guard.h"
#include "platform/readable_when_disabled.h"
#include "platform/text.h"
#include "storage/item_store.h"
#include "tools/export_command.h"
#include "tools/generator_and_help.h"
#include "tools/tfrm_pw_gen.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <limits>

namespace {

const char kTrayIconFile[] = "cofrIcon.ico";
const char kTrayTip[] = "Cofferly";

template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TfrmMain::TfrmMain(Platform& platform, const QString& dataDir, QWidget* parent)
    : QMainWindow(parent)
    , platform_(platform)
    , dataDir_(dataDir)
    , store_(std::make_unique<ItemStore>(QDir(dataDir).filePath(QString::fromLatin1(InfoFile::FileName))))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quillock"));
    setFont(pixelFont(font(), 11));
    buildControls();
    buildParts();
    buildMenus();
    connectHandlers();
    move(94, 54);
    resize(598, 501);
    run([&] { FormCreate(); });
}

TfrmMain::~TfrmMain()
{
    // The tray outlives the window; it must not call into a window that is gone.
    platform_.tray.setMessageHandler(nullptr);
    // The children go after this body has run, and the tree reports what
    // happens to it while it goes: nothing of that may reach this window.
    auto* tree = static_cast<TreeWidget*>(treCntn);
    tree->removalStarting = nullptr;
    static_cast<ChangingSelectionModel*>(tree->selectionModel())->aboutToChange = nullptr;
    auto* delegate = static_cast<LabelEditDelegate*>(tree->itemDelegate());
    delegate->committed = nullptr;
    delegate->closed = nullptr;
    tree->model()->disconnect(this);
    tree->selectionModel()->disconnect(this);
    tree->disconnect(this);
    for (QObject* field : {static_cast<QObject*>(edtLogin), static_cast<QObject*>(edtPw),
                           static_cast<QObject*>(edtURL), static_cast<QObject*>(memoDscp),
                           static_cast<QObject*>(Panel2)})
        field->removeEventFilter(this);
    cbModify->disconnect(this);
    cbShowPw->disconnect(this);
}

// ---- Construction ----------------------------------------------------------

void TfrmMain::buildControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("clientArea"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    // Tool bar.
    Panel3 = named(new QWidget(central), "Panel3");
    Panel3->setFixedHeight(41);
    // Flat buttons, with a ring that shows which one has the keyboard focus
    // (the style's own focus frame hides under the picture).
    Panel3->setStyleSheet(QStringLiteral(
        "QToolButton { border: 2px solid transparent; border-radius: 3px; padding: 0; }"
        "QToolButton:hover { border-color: palette(mid); }"
        "QToolButton:pressed { background: palette(mid); }"
        "QToolButton:focus { border-color: palette(highlight); }"));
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

    auto* tree = new TreeWidget(Splitter1);
    treCntn = named(tree, "treCntn");
    treCntn->setAccessibleName(QStringLiteral("Groups and items"));
    treCntn->setColumnCount(1);
    treCntn->setHeaderHidden(true);
    treCntn->setIndentation(19);
    treCntn->setIconSize(QSize(16, 16));
    treCntn->setSelectionMode(QAbstractItemView::SingleSelection);
    treCntn->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    treCntn->setContextMenuPolicy(Qt::CustomContextMenu);
    treCntn->setMinimumWidth(30);
    treCntn->header()->setStretchLastSection(true);
    // Our own selection model, so that the window hears of a change before
    // it is made.
    tree->adoptSelectionModel(new ChangingSelectionModel(treCntn->model(), treCntn));
    auto* delegate = new LabelEditDelegate(treCntn);
    treCntn->setItemDelegate(delegate);

    Panel2 = named(new QWidget(Splitter1), "Panel2");
    // The splitter itself keeps the panel's 434 pixels: a panel that only
    // gave way after a drag or a resize had placed it left the splitter's
    // handle over the panel and the tree covering it.
    Panel2->setMinimumWidth(434);
    Splitter1->addWidget(treCntn);
    Splitter1->addWidget(Panel2);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setCollapsible(0, true);
    Splitter1->setCollapsible(1, false);
    Splitter1->setSizes({153, 598 - 153 - 3});

    const QFont captionFont = pixelFont(font(), 13);
    auto caption = [&](auto* label, const char* text, int left, int top) {
        label->setText(QString::fromLatin1(text));
        label->setFont(captionFont);
        label->adjustSize();
        label->move(left, top);
        return label;
    };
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
    btnChg = named(new QPushButton(QStringLiteral("Edit Item"), Panel2), "btnChg");
    btnChg->setGeometry(144, 8, 73, 25);
    btnChg->setVisible(false);
    btnChg->setEnabled(false);
    cbShowPw = checkBox("cbShowPw", "Show password", 240);
    Label3 = caption(named(new ClickLabel(Panel2), "Label3"), "Show password", 264, 8);

    // The fields hold stored values whole: a line edit would cut them at
    // 32767 characters, and the next commit would store the cut value.
    constexpr int noLengthLimit = std::numeric_limits<int>::max();
    edtHide = named(new QLineEdit(Panel2), "edtHide");
    edtHide->setMaxLength(noLengthLimit);
    edtHide->setGeometry(8, 24, 25, 21);
    edtHide->setVisible(false);

    Label5 = caption(named(new QLabel(Panel2), "Label5"), "Username", 22, 48);
    Label6 = caption(named(new QLabel(Panel2), "Label6"), "Password", 24, 80);
    Label7 = caption(named(new QLabel(Panel2), "Label7"), "URL", 24, 112);
    Label11 = caption(named(new QLabel(Panel2), "Label11"), "Description", 24, 152);

    auto valueLabel = [&](QLabel* label, int top) {
        label->setGeometry(91, top, 302, 21);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    lblLogin = valueLabel(named(new QLabel(Panel2), "lblLogin"), 48);
    lblPw = valueLabel(named(new QLabel(Panel2), "lblPw"), 80);
    lblURL = named(new ClickLabel(Panel2), "lblURL");
    valueLabel(lblURL, 112);
    lblURL->setCursor(Qt::PointingHandCursor);

    auto edit = [&](const char* name, const char* accessible, int top) {
        auto* field = named(new QLineEdit(Panel2), name);
        field->setMaxLength(noLengthLimit);
        field->setGeometry(91, top, 302, 21);
        field->setAccessibleName(QString::fromLatin1(accessible));
        field->setVisible(false);
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        return field;
    };
    edtLogin = edit("edtLogin", "Username", 48);
    edtPw = edit("edtPw", "Password", 80);
    edtURL = edit("edtURL", "URL", 112);
    Label5->setBuddy(edtLogin);
    Label6->setBuddy(edtPw);
    Label7->setBuddy(edtURL);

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
    btnLch = new QToolButton(Panel2);
    fieldButton(btnLch, "btnLch", Picture::Browser, "Go to current URL", 110);
    btnLch->setAutoRaise(true);
    btnLch->setFocusPolicy(Qt::NoFocus);

    memoDscp = named(new QPlainTextEdit(Panel2), "memoDscp");
    memoDscp->setGeometry(24, 176, 401, 145);
    memoDscp->setAccessibleName(QStringLiteral("Description"));
    Label11->setBuddy(memoDscp);
    memoDscp->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoDscp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoDscp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoDscp->setEnabled(false);
    keepTextReadableWhenDisabled(memoDscp); // disabled, it still shows the item's description
    memoDscp->setTabChangesFocus(true);     // Tab moves on, as in every other field

    // Search box.
    GroupBox1 = named(new QGroupBox(QStringLiteral("Search"), Panel2), "GroupBox1");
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
    btnSearch->setGeometry(128, 16, 73, 22);
    Label1 = named(new QLabel(QStringLiteral("In"), GroupBox1), "Label1");
    Label1->setFont(pixelFont(font(), 11, true));
    Label1->setGeometry(208, 16, 20, 21);
    cboxSearchIn = named(new QComboBox(GroupBox1), "cboxSearchIn");
    cboxSearchIn->addItems({QStringLiteral("Title"), QStringLiteral("Login"), QStringLiteral("URL"),
                            QStringLiteral("Description")});
    cboxSearchIn->setCurrentIndex(-1);
    cboxSearchIn->setGeometry(232, 16, 73, 21);
    cboxSearchIn->setAccessibleName(QStringLiteral("In"));
    Label1->setBuddy(cboxSearchIn);
    btnPrev = named(new QPushButton(QStringLiteral("<<"), GroupBox1), "btnPrev");
    btnPrev->setFont(pixelFont(font(), 11, true));
    btnPrev->setGeometry(312, 16, 17, 22);
    btnPrev->setEnabled(false);
    btnPrev->setAccessibleName(QStringLiteral("Previous"));
    lblResult = named(new QLabel(GroupBox1), "lblResult");
    lblResult->setFont(pixelFont(font(), 16));
    lblResult->setGeometry(336, 16, 44, 21);
    btnNext = named(new QPushButton(QStringLiteral(">>"), GroupBox1), "btnNext");
    btnNext->setFont(pixelFont(font(), 11, true));
    btnNext->setGeometry(384, 16, 17, 22);
    btnNext->setEnabled(false);
    btnNext->setAccessibleName(QStringLiteral("Next"));

    // Status bar with one text panel. A label, not the bar's message: menus
    // clear the message when the mouse passes over them.
    status = named(new QStatusBar(this), "status");
    status->setFixedHeight(19);
    statusPanel_ = named(new QLabel(status), "statusText");
    statusPanel_->setTextFormat(Qt::PlainText); // a group name is shown as typed, never as markup
    status->addWidget(statusPanel_, 1);
    setStatusBar(status);

    // Focus leaving a field of modify mode, and the panel changing size.
    for (QWidget* field : {static_cast<QWidget*>(edtLogin), static_cast<QWidget*>(edtPw),
                           static_cast<QWidget*>(edtURL), static_cast<QWidget*>(memoDscp)})
        field->installEventFilter(this);
    Panel2->installEventFilter(this);
}

// The parts that own the commands on the items, the search box and the
// tools, with every modal window they show: made once, here.
void TfrmMain::buildParts()
{
    generatorAndHelp_ = std::make_unique<GeneratorAndHelp>(platform_, this);
    itemCommands_ = std::make_unique<ItemCommands>(platform_, *store_, static_cast<ItemView&>(*this), this);
    TfrmPwGen* generator = generatorAndHelp_->frmPwGen;
    itemCommands_->frmAddItem->passwordGenerator = [generator] { return generator->GeneratePassword(); };
    clipboardCommands_ = std::make_unique<ClipboardCommands>(
        platform_, DetailFields{edtLogin, edtPw, edtURL, edtHide});
    searchBox_ = std::make_unique<SearchBox>(
        platform_, *store_, static_cast<SearchView&>(*this), SearchControls{edtKeyword, cboxSearchIn, btnPrev, lblResult, btnNext});
    exportCommand_ = std::make_unique<ExportCommand>(platform_, *store_, dataDir_, this);
    changePassword_ = std::make_unique<ChangePasswordCommand>(platform_, dataDir_, this);
}

void TfrmMain::buildMenus()
{
    auto action = [&](QMenu* menu, const char* name, const char* text) {
        auto* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto menu = [&](QWidget* owner, const char* name, const char* title) {
        auto* m = new QMenu(QString::fromLatin1(title), owner);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    mnuFile = menu(bar, "mnuFile", "File");
    mnuChgPw = action(mnuFile, "mnuChgPw", "Change Entry Password");
    mnuXptPw = action(mnuFile, "mnuXptPw", "Export Passwords");
    mnuPwGen = action(mnuFile, "mnuPwGen", "Password Generator");
    mnuFile->addSeparator();
    mnuExit = action(mnuFile, "mnuExit", "Exit");
    bar->addMenu(mnuFile);

    mnuGroup = menu(bar, "mnuGroup", "Group");
    mnuAddGroup = action(mnuGroup, "mnuAddGroup", "Add Group");
    mnuEditName = action(mnuGroup, "mnuEditName", "Edit Name");
    mnuDelGroup = action(mnuGroup, "mnuDelGroup", "Delete Group");
    bar->addMenu(mnuGroup);

    mnuHelp = menu(bar, "mnuHelp", "Help");
    mnuManual = action(mnuHelp, "mnuManual", "Manual");
    mnuFAQ = action(mnuHelp, "mnuFAQ", "FAQ");
    mnuAbout = action(mnuHelp, "mnuAbout", "About");
    bar->addMenu(mnuHelp);

    PMenuTree = menu(this, "PMenuTree", "");
    mnuAddGrp = action(PMenuTree, "mnuAddGrp", "Add Group");
    mnuEditGrp = action(PMenuTree, "mnuEditGrp", "Edit Group Name");
    mnuDelGrp = action(PMenuTree, "mnuDelGrp", "Delete Group");
    PMenuTree->addSeparator();
    mnuAddItem = action(PMenuTree, "mnuAddItem", "Add Item");
    mnuEditItem = action(PMenuTree, "mnuEditItem", "Edit Item");
    mnuDelItem = action(PMenuTree, "mnuDelItem", "Delete Item");

    PMenuLogin = menu(this, "PMenuLogin", "");
    mnuLoginCopy = action(PMenuLogin, "mnuLoginCopy", "Copy");
    mnuLoginPaste = action(PMenuLogin, "mnuLoginPaste", "Paste");
    mnuLoginClear = action(PMenuLogin, "mnuLoginClear", "Clear");
    PMenuPw = menu(this, "PMenuPw", "");
    mnuPwCopy = action(PMenuPw, "mnuPwCopy", "Copy");
    mnuPwPaste = action(PMenuPw, "mnuPwPaste", "Paste");
    mnuPwClear = action(PMenuPw, "mnuPwClear", "Clear");
    PMenuURL = menu(this, "PMenuURL", "");
    mnuURLCopy = action(PMenuURL, "mnuURLCopy", "Copy");
    mnuURLPaste = action(PMenuURL, "mnuURLPaste", "Paste");
    mnuURLGo = action(PMenuURL, "mnuURLGo", "Go");
    mnuURLClear = action(PMenuURL, "mnuURLClear", "Clear");
    for (QAction* a : {mnuLoginPaste, mnuLoginClear, mnuPwPaste, mnuPwClear, mnuURLPaste, mnuURLClear})
        a->setEnabled(false);

    pmnuIcon = menu(this, "pmnuIcon", "");
    mnuShowApp = action(pmnuIcon, "mnuShowApp", "Show Application");
    pmnuIcon->addSeparator();
    mnuCopyLogin = action(pmnuIcon, "mnuCopyLogin", "Copy Current Login");
    mnuCopyPw = action(pmnuIcon, "mnuCopyPw", "Copy Current Password");
    mnuGoURL = action(pmnuIcon, "mnuGoURL", "Go to Current URL");
    pmnuIcon->addSeparator();
    mnuExitApp = action(pmnuIcon, "mnuExitApp", "Exit Application");
}

void TfrmMain::connectHandlers()
{
    // Each control's click goes to the part that owns its handler.
    auto onClick = [&](auto* sender, auto* part, auto handler) {
        using Sender = std::remove_pointer_t<decltype(sender)>;
        auto call = [this, part, handler] { run([&] { (part->*handler)(); }); };
        if constexpr (std::is_base_of_v<QAction, Sender>)
            connect(sender, &QAction::triggered, this, call);
        else if constexpr (std::is_base_of_v<ClickLabel, Sender>)
            connect(sender, &ClickLabel::clicked, this, call);
        else
            connect(sender, &QAbstractButton::clicked, this, call);
    };
    ItemCommands* items = itemCommands_.get();
    ClipboardCommands* clipboard = clipboardCommands_.get();
    SearchBox* search = searchBox_.get();

    onClick(btnAddGrp, this, &TfrmMain::btnAddGrpClick);
    onClick(btnEditGrp, this, &TfrmMain::btnEditGrpClick);
    onClick(btnDelGrp, this, &TfrmMain::btnDelGrpClick);
    onClick(btnAddItem, items, &ItemCommands::btnAddItemClick);
    onClick(btnDelItem, items, &ItemCommands::btnDelItemClick);
    onClick(btnChg, this, &TfrmMain::btnChgClick);
    onClick(Label2, this, &TfrmMain::Label2Click);
    onClick(Label3, this, &TfrmMain::Label3Click);
    onClick(lblURL, clipboard, &ClipboardCommands::lblURLClick);
    onClick(btnLgnCpy, clipboard, &ClipboardCommands::btnLgnCpyClick);
    onClick(btnPwCpy, clipboard, &ClipboardCommands::btnPwCpyClick);
    onClick(btnLch, clipboard, &ClipboardCommands::btnLchClick);
    onClick(btnSearch, search, &SearchBox::btnSearchClick);
    onClick(btnPrev, search, &SearchBox::btnPrevClick);
    onClick(btnNext, search, &SearchBox::btnNextClick);
    connect(cbModify, &QCheckBox::toggled, this, [this] { run([&] { cbModifyClick(); }); });
    connect(cbShowPw, &QCheckBox::toggled, this, [this] { run([&] { cbShowPwClick(); }); });

    onClick(mnuChgPw, changePassword_.get(), &ChangePasswordCommand::mnuChgPwClick);
    onClick(mnuXptPw, exportCommand_.get(), &ExportCommand::mnuXptPwClick);
    onClick(mnuPwGen, generatorAndHelp_.get(), &GeneratorAndHelp::mnuPwGenClick);
    onClick(mnuExit, this, &TfrmMain::mnuExitClick);
    onClick(mnuAddGroup, this, &TfrmMain::mnuAddGroupClick);
    onClick(mnuEditName, this, &TfrmMain::mnuEditNameClick);
    onClick(mnuDelGroup, this, &TfrmMain::mnuDelGroupClick);
    onClick(mnuManual, generatorAndHelp_.get(), &GeneratorAndHelp::mnuManualClick);
    onClick(mnuFAQ, generatorAndHelp_.get(), &GeneratorAndHelp::mnuFAQClick);
    onClick(mnuAbout, generatorAndHelp_.get(), &GeneratorAndHelp::mnuAboutClick);
    onClick(mnuAddGrp, this, &TfrmMain::mnuAddGrpClick);
    onClick(mnuEditGrp, this, &TfrmMain::mnuEditGrpClick);
    onClick(mnuDelGrp, this, &TfrmMain::mnuDelGrpClick);
    onClick(mnuAddItem, items, &ItemCommands::mnuAddItemClick);
    onClick(mnuEditItem, this, &TfrmMain::mnuEditItemClick);
    onClick(mnuDelItem, items, &ItemCommands::mnuDelItemClick);
    onClick(mnuLoginCopy, clipboard, &ClipboardCommands::mnuLoginCopyClick);
    onClick(mnuLoginPaste, clipboard, &ClipboardCommands::mnuLoginPasteClick);
    onClick(mnuLoginClear, clipboard, &ClipboardCommands::mnuLoginClearClick);
    onClick(mnuPwCopy, clipboard, &ClipboardCommands::mnuPwCopyClick);
    onClick(mnuPwPaste, clipboard, &ClipboardCommands::mnuPwPasteClick);
    onClick(mnuPwClear, clipboard, &ClipboardCommands::mnuPwClearClick);
    onClick(mnuURLCopy, clipboard, &ClipboardCommands::mnuURLCopyClick);
    onClick(mnuURLPaste, clipboard, &ClipboardCommands::mnuURLPasteClick);
    onClick(mnuURLGo, clipboard, &ClipboardCommands::mnuURLGoClick);
    onClick(mnuURLClear, clipboard, &ClipboardCommands::mnuURLClearClick);
    onClick(mnuShowApp, this, &TfrmMain::mnuShowAppClick);
    onClick(mnuCopyLogin, clipboard, &ClipboardCommands::mnuCopyLoginClick);
    onClick(mnuCopyPw, clipboard, &ClipboardCommands::mnuCopyPwClick);
    onClick(mnuGoURL, clipboard, &ClipboardCommands::mnuGoURLClick);
    onClick(mnuExitApp, this, &TfrmMain::mnuExitAppClick);

    // The keyboard's ways in, the captions staying as they are: F10 opens
    // the first menu, Ctrl+F goes to the search keyword, Enter there searches.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        menuBar()->setActiveAction(mnuFile->menuAction());
        mnuFile->setActiveAction(mnuFile->actions().value(0));
    });
    auto* findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this, [this] {
        edtKeyword->setFocus(Qt::ShortcutFocusReason);
        edtKeyword->selectAll();
    });
    connect(edtKeyword, &QLineEdit::returnPressed, this, [this, search] { run([&] { search->btnSearchClick(); }); });

    // Pop-up menus of the tree and of the three fields.
    auto popUpOn = [&](QWidget* owner, QMenu* menu) {
        connect(owner, &QWidget::customContextMenuRequested, this, [owner, menu](const QPoint& at) {
            menu->popup(owner->mapToGlobal(at));
        });
    };
    popUpOn(treCntn, PMenuTree);
    popUpOn(edtLogin, PMenuLogin);
    popUpOn(edtPw, PMenuPw);
    popUpOn(edtURL, PMenuURL);

    // The tree: before and after a change of the current node, pictures,
    // and the end of an in-place edit.
    auto* tree = static_cast<TreeWidget*>(treCntn);
    tree->removalStarting = [this] { onRowsAboutToBeRemoved(); };
    connect(treCntn->model(), &QAbstractItemModel::rowsRemoved, this, [this] { onRowsRemoved(); });
    auto* selection = static_cast<ChangingSelectionModel*>(treCntn->selectionModel());
    selection->aboutToChange = [this, tree](const QModelIndex& next) {
        return onCurrentAboutToChange(tree->itemFromIndex(next));
    };
    connect(treCntn, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { onCurrentChanged(current); });
    // A click on empty space takes the selection away without a new node.
    connect(treCntn, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!buildingTree_ && removingRows_ == 0)
            run([&] { updateCommandStates(); });
    });
    connect(treCntn, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* node) { run([&] { treCntnExpanded(node); }); });
    connect(treCntn, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* node) { run([&] { treCntnCollapsed(node); }); });
    auto* delegate = static_cast<LabelEditDelegate*>(treCntn->itemDelegate());
    delegate->committed = [this](const QModelIndex& index, const QString& text) {
        onLabelEditCommitted(index, text);
    };
    delegate->closed = [this](const QModelIndex& index, bool committed) {
        onLabelEditClosed(index, committed);
    };
}

// ---- Creation and closing ----------------------------------------------------

void TfrmMain::FormCreate()
{
    LoadInfoFile();
    searchBox_->SearchHitCount = 0;
    searchBox_->SearchHitPos = -1;
    created_ = true; // from here on, minimizing runs AppMinimize
    if (!AddTrayIcon())
        return; // the icon file could not be opened: creation stops here
    // Without a tray icon the taskbar button is the only way back.
    if (trayShown_)
        platform_.taskbar.hideButton(this);
    cboxSearchIn->setCurrentIndex(0);
}

bool TfrmMain::AddTrayIcon()
{
    QString reason;
    const QString iconFile = QDir(dataDir_).filePath(QString::fromLatin1(kTrayIconFile));
    if (!platform_.tray.add(iconFile, QString::fromLatin1(kTrayTip), &reason)) {
        trayShown_ = false;
        if (reason.isEmpty())
            return true; // merely no notification area: nothing to report
        platform_.messages.error(reason.toStdString());
        return false;
    }
    trayShown_ = true;
    platform_.tray.setMessageHandler([this](int message) { run([&] { TrayIconMessage(message); }); });
    return true;
}

void TfrmMain::RemoveTrayIcon()
{
    platform_.tray.setMessageHandler(nullptr);
    platform_.tray.remove();
    trayShown_ = false;
}

void TfrmMain::TrayIconMessage(int mouseMessage)
{
    if (mouseMessage == Tray::LeftButtonDown)
        mnuShowAppClick();
    else if (mouseMessage == Tray::RightButtonDown)
        platform_.tray.popUp(pmnuIcon, platform_.tray.cursorPosition());
}

void TfrmMain::AppMinimize()
{
    // Without a tray icon the taskbar button is the only way back.
    if (!trayShown_)
        return;
    platform_.taskbar.hideButton(this);
    mnuShowApp->setEnabled(true);
}

void TfrmMain::mnuShowAppClick()
{
    platform_.taskbar.showButton(this);
    mnuShowApp->setEnabled(false);
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TfrmMain::mnuExitClick()
{
    close();
}

void TfrmMain::mnuExitAppClick()
{
    close();
}

void TfrmMain::FormClose()
{
    if (cbModify->isChecked()) {
        run([&] { btnChgClick(); });
        if (cbModify->isChecked())
            leaveModifyModeQuietly();
    }
    RemoveTrayIcon();
}

void TfrmMain::FormCloseQuery(bool& CanClose)
{
    // An edit the file cannot keep stays on screen, for the user to put right.
    if (cbModify->isChecked()) {
        btnChgClick();
        CanClose = !cbModify->isChecked();
    }
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (!closing_) {
        bool canClose = true;
        run([&] { FormCloseQuery(canClose); });
        if (!canClose) {
            event->ignore();
            return;
        }
        closing_ = true;
        run([&] { FormClose(); });
    }
    event->accept();
}

void TfrmMain::keyPressEvent(QKeyEvent* event)
{
    if (!pressFocusedButtonOnEnter(this, event))
        QMainWindow::keyPressEvent(event);
}

void TfrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && created_ && !closing_ && isMinimized())
        run([&] { AppMinimize(); });
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    run([&] { FormResize(); });
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The opening size counts the frame; the frame is known once shown.
    if (!frameAdjusted_ && windowHandle()) {
        frameAdjusted_ = true;
        const QMargins frame = windowHandle()->frameMargins();
        if (!frame.isNull())
            resize(598 - frame.left() - frame.right(), 501 - frame.top() - frame.bottom());
    }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel2 && event->type() == QEvent::Resize) {
        run([&] { Panel2Resize(); });
    } else if (watched == edtPw && event->type() == QEvent::FocusIn && cbModify->isChecked()) {
        // Typing replaces the whole password, the mask included. Later, for a
        // click places the caret after the focus has come.
        QTimer::singleShot(0, edtPw, [this] {
            if (edtPw->hasFocus() && cbModify->isChecked())
                edtPw->selectAll();
        });
    } else if (event->type() == QEvent::FocusOut) {
        // Only a move to another control of this window counts as leaving the
        // field: not a message box, another program or the field's pop-up.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == edtLogin)
                run([&] { edtLoginExit(); });
            else if (watched == edtPw)
                run([&] { edtPwExit(); });
            else if (watched == edtURL)
                run([&] { edtURLExit(); });
            else if (watched == memoDscp)
                run([&] { memoDscpExit(); });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Data --------------------------------------------------------------------

QTreeWidgetItem* TfrmMain::makeGroupNode(const QString& name)
{
    auto* node = new QTreeWidgetItem(QStringList{name});
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    node->setIcon(0, pictureIcon(Picture::ClosedFolder));
    return node;
}

QTreeWidgetItem* TfrmMain::makeItemNode(const QString& title)
{
    auto* node = new QTreeWidgetItem(QStringList{title});
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    node->setIcon(0, pictureIcon(Picture::ItemSheet));
    return node;
}

void TfrmMain::LoadInfoFile()
{
    buildingTree_ = true;
    treCntn->clear();
    store_->load(platform_.messages);
    const ItemTables& tables = store_->tables();
    const auto groups = RecordsByGroup(tables);
    // The nodes are built before they join the tree, which then takes them
    // in one step instead of one model update per node.
    QList<QTreeWidgetItem*> groupNodes;
    groupNodes.reserve(tables.GroupCount);
    for (int g = 0; g < tables.GroupCount; ++g) {
        QTreeWidgetItem* groupNode = makeGroupNode(toUiText(tables.Groups[g]));
        QList<QTreeWidgetItem*> itemNodes;
        itemNodes.reserve(qsizetype(groups[g].size()));
        for (const int i : groups[g])
            itemNodes.append(makeItemNode(toUiText(tables.Details[i].Title)));
        groupNode->addChildren(itemNodes);
        groupNodes.append(groupNode);
    }
    treCntn->addTopLevelItems(groupNodes);
    buildingTree_ = false;
}

const ItemTables& TfrmMain::tables() const
{
    return store_->tables();
}

void TfrmMain::SaveInfoFile()
{
    store_->save(platform_.messages);
}

int TfrmMain::FindDetailByNode(QTreeWidgetItem* node) const
{
    if (!node || !node->parent())
        return 0;
    QTreeWidgetItem* group = node->parent();
    const int g = treCntn->indexOfTopLevelItem(group);
    if (g < 0)
        return 0;
    return store_->recordAt(g, group->indexOfChild(node));
}

void TfrmMain::SelectDetailNode(int recordIndex)
{
    if (!store_->validRecord(recordIndex))
        return;
    const int32_t code = store_->record(recordIndex).NodeCode;
    if (code < 0)
        return;
    QTreeWidgetItem* group = treCntn->topLevelItem(code / GroupStride);
    QTreeWidgetItem* node = group ? group->child(code % GroupStride) : nullptr;
    if (!node)
        return;
    treCntn->setFocus();
    group->setExpanded(true);
    treCntn->scrollToItem(node);
    treCntn->setCurrentItem(node);
}

// ---- What the item commands ask of the tree ------------------------------

int TfrmMain::selectedGroup() const
{
    QTreeWidgetItem* groupNode = selectedNode();
    if (!groupNode || groupNode->parent())
        return -1;
    return treCntn->indexOfTopLevelItem(groupNode);
}

QString TfrmMain::selectedGroupName() const
{
    QTreeWidgetItem* groupNode = selectedNode();
    return groupNode ? groupNode->text(0) : QString();
}

int TfrmMain::selectedRecord() const
{
    return FindDetailByNode(selectedNode());
}

bool TfrmMain::hasSelection() const
{
    return selectedNode() != nullptr;
}

void TfrmMain::showAddedItem(int g, const QString& title)
{
    QTreeWidgetItem* groupNode = treCntn->topLevelItem(g);
    if (!groupNode)
        return;
    QTreeWidgetItem* node = makeItemNode(title);
    groupNode->addChild(node);

    treCntn->setFocus();
    groupNode->setExpanded(true);
    treCntn->scrollToItem(node);
    treCntn->setCurrentItem(node);
}

void TfrmMain::removeSelectedItemNode()
{
    QTreeWidgetItem* node = selectedNode();
    if (node && node->parent())
        delete node;
}

QString TfrmMain::statusText() const
{
    return statusPanel_->text();
}

void TfrmMain::setStatusText(const QString& text)
{
    statusPanel_->setText(text);
}
