#include "mainwindow/tfrm_main.h"

#include "access/chg_pw_command.h"
#include "access/protect_command.h"
#include "items/clipboard_commands.h"
#include "items/item_commands.h"
#include "items/tfrm_add_item.h"
#include "mainwindow/detail_view.h"
#include "mainwindow/info_file_follower.h"
#include "mainwindow/layout.h"
#include "mainwindow/pictures.h"
#include "mainwindow/tree_hooks.h"
#include "mainwindow/tree_model.h"
#include "mainwindow/view_keeper.h"
#include "mainwindow/window_lock.h"
#include "platform/focused_button.h"
#include "platform/fonts.h"
#include "platform/guard.h"
#include "platform/secret_line_edit.h"
#include "platform/show_request.h"
#include "platform/text.h"
#include "platform/forget_text.h"
#include "platform/free_memory.h"
#include "storage/folder_protection.h"
#include "storage/item_store.h"
#include "storage/preferences.h"
#include "storage/wiped.h"
#include "tools/export_command.h"
#include "tools/import_command.h"
#include "tools/keeper_export_command.h"
#include "tools/generator_and_help.h"
#include "tools/tfrm_pw_gen.h"
#include "tools/versions_command.h"
#include "tools/tfrm_settings.h"
#include "tools/tfrm_versions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

namespace {

const char kTrayIconFile[] = "cofrIcon.ico";
const char kTrayTip[] = "Cofferly";

} // namespace

TfrmMain::TfrmMain(Platform& platform, const QString& dataDir, QWidget* parent)
    : TfrmMain(platform, dataDir, nullptr, parent)
{
}

TfrmMain::TfrmMain(Platform& platform, const QString& dataDir, std::shared_ptr<const ProtectionKey> key,
                   QWidget* parent)
    : QMainWindow(parent)
    , platform_(platform)
    , dataDir_(dataDir)
    , store_(std::make_unique<ItemStore>(PlainInfoFilePath(dataDir)))
    , frmSettings_([this] { return new TfrmSettings(platform_, this); })
{
    if (key)
        store_->useFile(ProtectedInfoFilePath(dataDir), std::move(key));
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quillock"));
    setFont(pixelFont(font(), 11));
    setupUi(this);
    buildTree();
    // Focus leaving a field of modify mode, and the panel changing size.
    for (QWidget* field : {static_cast<QWidget*>(edtLogin), static_cast<QWidget*>(edtPw),
                           static_cast<QWidget*>(edtURL), static_cast<QWidget*>(memoDscp)})
        field->installEventFilter(this);
    Panel2->installEventFilter(this);
    buildParts();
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
    treCntn->removalStarting = nullptr;
    treCntn->changingSelection()->aboutToChange = nullptr;
    LabelEditDelegate* delegate = treCntn->labelDelegate();
    delegate->committed = nullptr;
    delegate->closed = nullptr;
    treeModel_->imageIndex = nullptr;
    treeModel_->disconnect(this);
    treCntn->selectionModel()->disconnect(this);
    treCntn->disconnect(this);
    for (QObject* field : {static_cast<QObject*>(edtLogin), static_cast<QObject*>(edtPw),
                           static_cast<QObject*>(edtURL), static_cast<QObject*>(memoDscp),
                           static_cast<QObject*>(Panel2)})
        field->removeEventFilter(this);
    cbModify->disconnect(this);
    cbShowPw->disconnect(this);
    treCntn->changingSelection()->disconnect(this);
}

// ---- Construction ----------------------------------------------------------

// The tree shows the store through a model; its selection model lets the
// window hear of a change before it is made.
void TfrmMain::buildTree()
{
    treeModel_ = std::make_unique<TreeModel>(*store_);
    treeModel_->imageIndex = [this](const QModelIndex& node) { return treCntnGetImageIndex(node); };
    treCntn->setModel(treeModel_.get());
    viewKeeper_ = std::make_unique<ViewKeeper>(*store_, *treeModel_, *treCntn);
    treeModel_->aboutToReload = [this] { viewKeeper_->remember(); };
    treeModel_->reloaded = [this] { showViewAgain(); };
}

void TfrmMain::showViewAgain()
{
    if (buildingTree_)
        return;
    buildingTree_ = true;
    const QModelIndex node = viewKeeper_->showAgain();
    buildingTree_ = false;
    // An edit in progress keeps what was typed; it is stored on the new data.
    if (!modifyMode_ || modifyMode_->isOn()) {
        if (detailView_)
            detailView_->keepShowing(node);
        return;
    }
    run([&] { treCntnChange(node); });
    updateCommandStates();
}

// The parts that own the commands on the items, the search box and the
// tools: made once, here; the modal windows they show are made when first
// shown, and set up then.
void TfrmMain::buildParts()
{
    detailView_ = std::make_unique<DetailView>(*this, *store_, *treeModel_);
    modifyMode_ = std::make_unique<ModifyMode>(
        platform_, *store_, static_cast<ModifyModeView&>(*this),
        ModifyControls{cbModify, btnChg, mnuEditItem, edtLogin, edtPw, edtURL, edtHide, lblLogin, lblPw, lblURL,
                       memoDscp, cbShowPw, {mnuLoginPaste, mnuLoginClear, mnuPwPaste, mnuPwClear, mnuURLPaste, mnuURLClear}});
    groupCommands_ = std::make_unique<GroupCommands>(platform_, *store_, *treeModel_, *treCntn,
                                                     static_cast<GroupView&>(*this));
    generatorAndHelp_ = std::make_unique<GeneratorAndHelp>(platform_, this);
    itemCommands_ = std::make_unique<ItemCommands>(platform_, *store_, static_cast<ItemView&>(*this), this);
    GeneratorAndHelp* help = generatorAndHelp_.get();
    itemCommands_->frmAddItem.whenMade([help](TfrmAddItem& addItem) {
        addItem.passwordGenerator = [help] { return help->frmPwGen->GeneratePassword(); };
    });
    clipboardCommands_ = std::make_unique<ClipboardCommands>(platform_, *store_, static_cast<ItemView&>(*this),
                                                             DetailFields{edtLogin, edtPw, edtURL});
    edtPw->secretCopied = [this](const QString& text) {
        run([&] { clipboardCommands_->passwordTextCopied(text); });
    };
    // Every way a password leaves the program goes through the one secret copy.
    generatorAndHelp_->frmPwGen.whenMade([this](TfrmPwGen& generator) {
        generator.secretCopied = [this](const QString& text) { clipboardCommands_->passwordTextCopied(text); };
    });
    itemCommands_->frmAddItem.whenMade([this](TfrmAddItem& addItem) {
        addItem.secretCopied = [this](const QString& text) {
            run([&] { clipboardCommands_->passwordTextCopied(text); });
        };
    });
    searchBox_ = std::make_unique<SearchBox>(
        platform_, *store_, static_cast<SearchView&>(*this), SearchControls{edtKeyword, cboxSearchIn, btnPrev, lblResult, btnNext});
    exportCommand_ = std::make_unique<ExportCommand>(platform_, *store_, dataDir_, this);
    changePassword_ = std::make_unique<ChangePasswordCommand>(platform_, *store_, dataDir_, this);
    protectCommand_ = std::make_unique<ProtectCommand>(platform_, *store_, dataDir_, this);
    versionsCommand_ = std::make_unique<VersionsCommand>(platform_, *store_, dataDir_, this, status);
    importCommand_ = std::make_unique<ImportCommand>(platform_, *store_, dataDir_, this);
    keeperExportCommand_ = std::make_unique<KeeperExportCommand>(platform_, *store_, dataDir_, this);
    versionsCommand_->frmVersions.whenMade([this](TfrmVersions& versions) {
        versions.secretCopied = [this](const QString& text) {
            run([&] { clipboardCommands_->passwordTextCopied(text); });
        };
    });
    windowLock_ = std::make_unique<WindowLock>(platform_, dataDir_, *this, static_cast<MainWindowUi&>(*this),
                                               *treeModel_, *modifyMode_, *searchBox_, *detailView_,
                                               clipboardCommands_->clearer(), *store_);
    // What a sync tool brings is shown, never pushed out by the next save.
    follower_ = new InfoFileFollower(*store_, platform_.messages, dataDir_, this);
    follower_->mayTakeIn = [this] {
        return !modifyMode_->isOn() && !treCntn->isEditingLabel() && !QApplication::activeModalWidget();
    };
    follower_->locked = [this] { return windowLock_->isLocked(); };
    follower_->switchedElsewhere = [this] {
        windowLock_->lockForOtherFile(store_->isProtected()
            ? QStringLiteral("The protection of this folder was removed on another device. Enter the entry "
                             "password to open the folder's file.")
            : QStringLiteral("This folder was protected on another device. Enter the entry password to open "
                             "the protected file."));
    };
    store_->takenIn = [this](const TakenIn& in) { statusPanel->setText(toUiText(in.describe())); };
    frmSettings_.whenMade([this](TfrmSettings& settings) {
        settings.changed = [this](const Preferences& preferences) { applyPreferences(preferences); };
    });
    clipboardCommands_->clearer().showStatus = [this](const QString& text) { statusPanel->setText(text); };
    applyPreferences(ReadPreferences());
}

void TfrmMain::showProtectionCommands()
{
    mnuProtect->setVisible(!store_->isProtected());
    mnuUnprotect->setVisible(store_->isProtected());
}

void TfrmMain::applyPreferences(const Preferences& preferences)
{
    clipboardCommands_->clearer().setDelaySeconds(preferences.clipboardClearSeconds);
    windowLock_->setLockWhenSessionLocks(preferences.lockWhenSessionLocks);
    windowLock_->setIdleMinutes(preferences.lockAfterIdleMinutes);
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
    ModifyMode* modify = modifyMode_.get();
    GroupCommands* groups = groupCommands_.get();
    DetailView* detail = detailView_.get();

    onClick(btnAddGrp, groups, &GroupCommands::btnAddGrpClick);
    onClick(btnEditGrp, groups, &GroupCommands::btnEditGrpClick);
    onClick(btnDelGrp, groups, &GroupCommands::btnDelGrpClick);
    onClick(btnAddItem, items, &ItemCommands::btnAddItemClick);
    onClick(btnDelItem, items, &ItemCommands::btnDelItemClick);
    onClick(btnChg, modify, &ModifyMode::btnChgClick);
    onClick(Label2, modify, &ModifyMode::Label2Click);
    onClick(Label3, detail, &DetailView::Label3Click);
    onClick(lblURL, clipboard, &ClipboardCommands::lblURLClick);
    onClick(btnLgnCpy, clipboard, &ClipboardCommands::btnLgnCpyClick);
    onClick(btnPwCpy, clipboard, &ClipboardCommands::btnPwCpyClick);
    onClick(btnLch, clipboard, &ClipboardCommands::btnLchClick);
    onClick(btnSearch, search, &SearchBox::btnSearchClick);
    onClick(btnPrev, search, &SearchBox::btnPrevClick);
    onClick(btnNext, search, &SearchBox::btnNextClick);
    connect(cbModify, &QCheckBox::toggled, this, [this, modify] { run([&] { modify->cbModifyClick(); }); });
    connect(cbShowPw, &QCheckBox::toggled, this, [this, detail] { run([&] { detail->cbShowPwClick(); }); });

    onClick(mnuChgPw, changePassword_.get(), &ChangePasswordCommand::mnuChgPwClick);
    onClick(mnuXptPw, exportCommand_.get(), &ExportCommand::mnuXptPwClick);
    // An edit in progress is stored first: the window compares with the data.
    // The window shows item data: never while locked; an edit in progress
    // is stored first, since the window compares with the data.
    versionsCommand_->mayOpen = [this, modify] { return !windowLock_->isLocked() && modify->finishEdit(); };
    // A taken-over or restored item is shown with its new values: the next
    // commit and copy must not use the old ones.
    versionsCommand_->closed = [this, modify] {
        if (windowLock_->isLocked())
            return;
        const QModelIndex node = selectedNode();
        if (node.isValid()) {
            treCntnChange(node);
        } else {
            // A restore took the selection away: the panel must not go on
            // showing, copying or editing the item that was replaced.
            modify->abandonEdit();
            detailView_->showNothing();
        }
        updateCommandStates();
    };
    onClick(mnuVersions, versionsCommand_.get(), &VersionsCommand::mnuVersionsClick);
    // The import window, like the versions window, compares with the data.
    importCommand_->mayOpen = versionsCommand_->mayOpen;
    importCommand_->closed = versionsCommand_->closed;
    onClick(mnuImport, importCommand_.get(), &ImportCommand::mnuImportClick);
    onClick(mnuXptKeeper, keeperExportCommand_.get(), &KeeperExportCommand::mnuXptKeeperClick);
    // Once the window is open again: the folder may have been switched
    // elsewhere, its file may have changed, and a copy found while the data
    // was dropped is counted now.
    windowLock_->unlocked = [this] {
        showProtectionCommands();
        follower_->follow();
        versionsCommand_->lookForCopies();
    };
    // Hidden dialogs still answer a screen reader: none keeps a secret.
    windowLock_->locked = [this] {
        if (itemCommands_->frmAddItem.isMade())
            itemCommands_->frmAddItem->forget();
        if (generatorAndHelp_->frmPwGen.isMade())
            ForgetText(*generatorAndHelp_->frmPwGen->edtPw);
        Wipe(groupCommands_->OldNodeText); // the selected item's title
    };
    protectCommand_->mayOpen = [this, modify] { return !windowLock_->isLocked() && modify->finishEdit(); };
    protectCommand_->switched = [this] { showProtectionCommands(); };
    showProtectionCommands();
    onClick(mnuProtect, protectCommand_.get(), &ProtectCommand::mnuProtectClick);
    onClick(mnuUnprotect, protectCommand_.get(), &ProtectCommand::mnuUnprotectClick);
    onClick(mnuPwGen, generatorAndHelp_.get(), &GeneratorAndHelp::mnuPwGenClick);
    onClick(mnuExit, this, &TfrmMain::mnuExitClick);
    onClick(mnuAddGroup, groups, &GroupCommands::mnuAddGroupClick);
    onClick(mnuEditName, groups, &GroupCommands::mnuEditNameClick);
    onClick(mnuDelGroup, groups, &GroupCommands::mnuDelGroupClick);
    onClick(mnuManual, generatorAndHelp_.get(), &GeneratorAndHelp::mnuManualClick);
    onClick(mnuFAQ, generatorAndHelp_.get(), &GeneratorAndHelp::mnuFAQClick);
    onClick(mnuAbout, generatorAndHelp_.get(), &GeneratorAndHelp::mnuAboutClick);
    onClick(mnuAddGrp, groups, &GroupCommands::mnuAddGrpClick);
    onClick(mnuEditGrp, groups, &GroupCommands::mnuEditGrpClick);
    onClick(mnuDelGrp, groups, &GroupCommands::mnuDelGrpClick);
    onClick(mnuAddItem, items, &ItemCommands::mnuAddItemClick);
    onClick(mnuEditItem, modify, &ModifyMode::mnuEditItemClick);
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
    // The tray's item entries ask for the entry password of a locked window.
    WindowLock* lock = windowLock_.get();
    auto onTrayClick = [&](QAction* sender, void (ClipboardCommands::*handler)()) {
        connect(sender, &QAction::triggered, this, [this, lock, clipboard, handler] {
            run([&] {
                if (lock->unlockFirst())
                    (clipboard->*handler)();
            });
        });
    };
    onTrayClick(mnuCopyLogin, &ClipboardCommands::mnuCopyLoginClick);
    onTrayClick(mnuCopyPw, &ClipboardCommands::mnuCopyPwClick);
    onTrayClick(mnuGoURL, &ClipboardCommands::mnuGoURLClick);
    onClick(mnuExitApp, this, &TfrmMain::mnuExitAppClick);
    connect(mnuSettings, &QAction::triggered, this, [this] { run([&] { frmSettings_->mnuSettingsClick(); }); });
    onClick(mnuLock, lock, &WindowLock::mnuLockClick);
    onClick(mnuLockApp, lock, &WindowLock::mnuLockClick);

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
    treCntn->removalStarting = [this] { onRowsAboutToBeRemoved(); };
    // The search's hits follow the records they name.
    connect(treeModel_.get(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, search](const QModelIndex& parent, int first, int last) {
                for (int row = last; parent.isValid() && row >= first; --row)
                    search->recordRemoved(FindDetailByNode(treeModel_->index(row, 0, parent)));
            });
    connect(treeModel_.get(), &QAbstractItemModel::modelReset, this, [search] { search->clearHits(); });
    connect(treeModel_.get(), &QAbstractItemModel::rowsRemoved, this, [this] { onRowsRemoved(); });
    ChangingSelectionModel* selection = treCntn->changingSelection();
    selection->aboutToChange = [this](const QModelIndex& next) { return onCurrentAboutToChange(next); };
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onCurrentChanged(current); });
    // A click on empty space takes the selection away without a new node.
    connect(selection, &QItemSelectionModel::selectionChanged, this, [this] {
        if (!buildingTree_ && removingRows_ == 0)
            run([&] { updateCommandStates(); });
    });
    connect(treCntn, &QTreeView::expanded, this,
            [this](const QModelIndex& node) { run([&] { treCntnExpanded(node); }); });
    connect(treCntn, &QTreeView::collapsed, this,
            [this](const QModelIndex& node) { run([&] { treCntnCollapsed(node); }); });
    LabelEditDelegate* delegate = treCntn->labelDelegate();
    delegate->committed = [groups](const QModelIndex&, const QString& text) { groups->labelEditCommitted(text); };
    delegate->closed = [groups](const QModelIndex& index, bool committed) {
        groups->labelEditClosed(index, committed);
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
    platform_.tray.setMenu(pmnuIcon);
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
    // A right press opens pmnuIcon: the tray itself opens it, where it is.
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
    bringWindowToFront(*this);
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
    bool stored = false;
    run([&] { stored = modifyMode_->finishEdit(); });
    if (!stored)
        modifyMode_->abandonEdit();
    // A copied password does not outlive the program.
    clipboardCommands_->clearer().clearNow();
    RemoveTrayIcon();
}

void TfrmMain::FormCloseQuery(bool& CanClose)
{
    // An edit the file cannot keep stays on screen, for the user to put right.
    CanClose = modifyMode_->finishEdit();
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
        // The start is over: what it freed goes back to the system.
        ReturnFreedMemorySoon();
    }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel2 && event->type() == QEvent::Resize) {
        run([&] { Panel2Resize(); });
    } else if (watched == edtPw && event->type() == QEvent::FocusIn) {
        // Typing replaces the whole password, the mask included.
        modifyMode_->passwordEntered();
    } else if (event->type() == QEvent::FocusOut) {
        // Only a move to another control of this window counts as leaving the
        // field: not a message box, another program or the field's pop-up.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == edtLogin)
                run([&] { modifyMode_->edtLoginExit(); });
            else if (watched == edtPw)
                run([&] { modifyMode_->edtPwExit(); });
            else if (watched == edtURL)
                run([&] { modifyMode_->edtURLExit(); });
            else if (watched == memoDscp)
                run([&] { modifyMode_->memoDscpExit(); });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- The tree -----------------------------------------------------------------

namespace {

// A node's text as stored; the widget text made on the way, an item's
// title, is wiped.
std::string storedNodeText(const TreeModel& model, const QModelIndex& node)
{
    QString text = model.text(node);
    std::string stored = fromUiText(text);
    Wipe(text);
    return stored;
}

} // namespace

bool TfrmMain::onCurrentAboutToChange(const QModelIndex& next)
{
    if (buildingTree_)
        return true;
    if (removingRows_ > 0) {
        // The node that is still current is being deleted, and its record
        // with it: an edit in progress has nowhere to go.
        changingRan_ = true;
        groupCommands_->OldNodeText = storedNodeText(*treeModel_, next);
        modifyMode_->abandonEdit();
        return true;
    }
    bool allowChange = true;
    run([&] { treCntnChanging(next, allowChange); });
    changingRan_ = allowChange;
    return allowChange;
}

void TfrmMain::onCurrentChanged(const QModelIndex& current)
{
    if (buildingTree_)
        return;
    if (removingRows_ > 0) {
        // Show the new node once the deleted one is gone: until then its
        // neighbours stand at their old places and would find the wrong records.
        changeDuringRemoval_ = true;
        changingRan_ = false;
        return;
    }
    if (!changingRan_) {
        groupCommands_->OldNodeText = storedNodeText(*treeModel_, current);
        modifyMode_->abandonEdit();
    }
    changingRan_ = false;
    run([&] { treCntnChange(current); });
}

void TfrmMain::onRowsAboutToBeRemoved()
{
    ++removingRows_;
}

void TfrmMain::onRowsRemoved()
{
    if (removingRows_ > 0)
        --removingRows_;
    if (removingRows_ > 0 || !changeDuringRemoval_)
        return;
    changeDuringRemoval_ = false;
    const QModelIndex current = treCntn->currentIndex();
    if (current.isValid() && !treCntn->selectionModel()->isSelected(current))
        treCntn->selectionModel()->select(current, QItemSelectionModel::Select);
    run([&] { treCntnChange(current); });
}

void TfrmMain::treCntnChanging(const QModelIndex& node, bool& AllowChange)
{
    // A refused commit has been explained; the node stays, so that what was
    // typed is not lost and the user can put it right.
    if (!modifyMode_->finishEdit()) {
        AllowChange = false;
        return;
    }
    groupCommands_->OldNodeText = storedNodeText(*treeModel_, node);
}

void TfrmMain::treCntnChange(const QModelIndex& node)
{
    detailView_->treCntnChange(node);
}

int TfrmMain::treCntnGetImageIndex(const QModelIndex& node) const
{
    if (TreeModel::isGroup(node))
        return treCntn->isExpanded(node) ? 2 : 0;
    return 1;
}

int TfrmMain::treCntnGetSelectedIndex(const QModelIndex& node) const
{
    return treCntnGetImageIndex(node);
}

void TfrmMain::treCntnCollapsed(const QModelIndex&)
{
    treCntn->viewport()->update(); // the folder's picture closes
}

void TfrmMain::treCntnExpanded(const QModelIndex&)
{
    treCntn->viewport()->update(); // the folder's picture opens
}

QModelIndex TfrmMain::selectedNode() const
{
    const QModelIndex node = treCntn->currentIndex();
    return node.isValid() && treCntn->selectionModel()->isSelected(node) ? node : QModelIndex();
}

void TfrmMain::updateCommandStates()
{
    detailView_->updateCommandStates(selectedNode());
}

void TfrmMain::modifyModeChanged()
{
    updateCommandStates();
}

void TfrmMain::selectedGroupRenamed(const QModelIndex& node)
{
    detailView_->showNodeStatus(node);
}

// ---- Layout ----------------------------------------------------------------------

void TfrmMain::FormResize()
{
    keepMinimumSize(*this, Splitter1);
}

void TfrmMain::Panel2Resize()
{
    layOutPanel2(*this);
}

// ---- Data --------------------------------------------------------------------

void TfrmMain::LoadInfoFile()
{
    // The model starts afresh with the store: no selection handling meanwhile.
    buildingTree_ = true;
    store_->load(platform_.messages);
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

int TfrmMain::FindDetailByNode(const QModelIndex& node) const
{
    return treeModel_->recordOf(node);
}

void TfrmMain::SelectDetailNode(int recordIndex)
{
    int g = 0;
    int p = 0;
    if (store_->positionOf(recordIndex, g, p))
        showAndSelect(treeModel_->itemNode(g, p));
}

void TfrmMain::showAndSelect(const QModelIndex& itemNode)
{
    if (!itemNode.isValid())
        return;
    treCntn->setFocus();
    treCntn->expand(itemNode.parent());
    treCntn->scrollTo(itemNode);
    treCntn->setCurrentIndex(itemNode);
}

// ---- What the item commands ask of the tree ------------------------------

int TfrmMain::selectedGroup() const
{
    const QModelIndex node = selectedNode();
    if (!TreeModel::isGroup(node) || treeModel_->isUnnamedGroup(node))
        return -1;
    return node.row();
}

QString TfrmMain::selectedGroupName() const
{
    return treeModel_->text(selectedNode());
}

int TfrmMain::selectedRecord() const
{
    return FindDetailByNode(selectedNode());
}

int TfrmMain::shownRecord() const
{
    return detailView_->shownRecord();
}

bool TfrmMain::hasSelection() const
{
    return selectedNode().isValid();
}

void TfrmMain::showAddedItem(int g, int p)
{
    showAndSelect(treeModel_->itemNode(g, p));
}

QString TfrmMain::statusText() const
{
    return statusPanel->text();
}


