#include "mainwindow/window_lock.h"

#include "access/entry_password_check.h"
#include "access/tfrm_unlock.h"
#include "items/clipboard_clearer.h"
#include "mainwindow/detail_view.h"
#include "mainwindow/main_window_ui.h"
#include "mainwindow/modify_mode.h"
#include "mainwindow/tree_hooks.h"
#include "mainwindow/tree_model.h"
#include "platform/busy.h"
#include "platform/forget_text.h"
#include "platform/free_memory.h"
#include "platform/guard.h"
#include "platform/secret_line_edit.h"
#include "storage/folder_protection.h"
#include "storage/item_store.h"
#include "tools/search_box.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

WindowLock::WindowLock(Platform& platform, const QString& dataDir, QMainWindow& window, MainWindowUi& ui,
                       TreeModel& model, ModifyMode& modifyMode, SearchBox& searchBox, DetailView& detailView,
                       ClipboardClearer& clipboard, ItemStore& store)
    : frmUnlock([this] { return new TfrmUnlock(platform_, dataDir_, &window_); })
    , platform_(platform)
    , dataDir_(dataDir)
    , window_(window)
    , ui_(ui)
    , model_(model)
    , modifyMode_(modifyMode)
    , searchBox_(searchBox)
    , detailView_(detailView)
    , clipboard_(clipboard)
    , store_(store)
    , idleTimer_(platform.clock.makeTimer())
{
    // The prompt takes the place of the tool bar, the tree and the details
    // in the window's column.
    QWidget* central = window.centralWidget();
    pnlLock = new QWidget(central);
    pnlLock->setObjectName(QStringLiteral("pnlLock"));
    auto* column = new QVBoxLayout(pnlLock);
    column->addStretch();
    lblLock = new QLabel(QStringLiteral("Enter Entry Password"), pnlLock);
    lblLock->setObjectName(QStringLiteral("lblLock"));
    QFont bold = lblLock->font();
    bold.setBold(true);
    lblLock->setFont(bold);
    column->addWidget(lblLock, 0, Qt::AlignHCenter);
    lblLockReason = new QLabel(pnlLock);
    lblLockReason->setObjectName(QStringLiteral("lblLockReason"));
    lblLockReason->setWordWrap(true);
    lblLockReason->setAlignment(Qt::AlignHCenter);
    lblLockReason->hide();
    column->addWidget(lblLockReason);
    edtLockPw = new SecretLineEdit(pnlLock);
    edtLockPw->setObjectName(QStringLiteral("edtLockPw"));
    edtLockPw->setEchoMode(QLineEdit::Password);
    edtLockPw->setAccessibleName(lblLock->text());
    edtLockPw->setFixedWidth(249);
    lblLock->setBuddy(edtLockPw);
    column->addWidget(edtLockPw, 0, Qt::AlignHCenter);
    btnUnlock = new QPushButton(QStringLiteral("Unlock"), pnlLock);
    btnUnlock->setObjectName(QStringLiteral("btnUnlock"));
    btnUnlock->setAutoDefault(false);
    column->addWidget(btnUnlock, 0, Qt::AlignHCenter);
    column->addStretch();
    if (central->layout())
        central->layout()->addWidget(pnlLock);
    pnlLock->hide();

    connect(btnUnlock, &QPushButton::clicked, this, [this] { guarded(platform_.messages, [this] { btnUnlockClick(); }); });
    connect(edtLockPw, &QLineEdit::returnPressed, this,
            [this] { guarded(platform_.messages, [this] { btnUnlockClick(); }); });

    idleTimer_->timeout = [this] { guarded(platform_.messages, [this] { lockWithoutUser(); }); };
    // Any key or mouse use of the program's windows counts as activity.
    qApp->installEventFilter(this);
    setLockWhenSessionLocks(true);
}

WindowLock::~WindowLock()
{
    qApp->removeEventFilter(this);
    platform_.sessionLock.setLockedHandler(nullptr);
}

bool WindowLock::mnuLockClick()
{
    if (locked_)
        return true;
    // As at closing: the edit in progress is stored; one the file cannot
    // keep has been explained, and the window stays open to put it right.
    if (!modifyMode_.finishEdit())
        return false;
    lock();
    return true;
}

void WindowLock::lockWithoutUser()
{
    if (locked_)
        return;
    // No message waits for a user who is away, with the window readable.
    heldEdit_ = modifyMode_.holdEdit();
    lock();
}

void WindowLock::lockForOtherFile(const QString& reason)
{
    lockWithoutUser();
    // The data shown is another file's: the unlock reads the folder's own.
    if (!store_.isForgotten())
        store_.forget();
    lblLockReason->setText(reason);
    lblLockReason->show();
}

void WindowLock::lock()
{
    locked_ = true;
    idleTimer_->stop();

    // What to show again: the selected node and the open groups.
    const QModelIndex current = ui_.treCntn->currentIndex();
    const bool selected = current.isValid() && ui_.treCntn->selectionModel()->isSelected(current);
    selectedGroup_ = selected ? model_.groupOf(current) : -1;
    selectedItem_ = selected && TreeModel::isItem(current) ? current.row() : -1;
    expandedGroups_.clear();
    for (int g = 0; g < model_.rowCount(); ++g)
        if (ui_.treCntn->isExpanded(model_.groupNode(g)))
            expandedGroups_.push_back(g);

    holdLabelEdit();
    // The search box first: the tree's reset below drops its hits.
    heldSearch_ = searchBox_.conceal();
    // A new group whose name was still being typed is in no file: its
    // editor goes with the lock, and a node without a group would stay.
    model_.removeUnnamedGroup();
    // No item text stays anywhere in the window, hidden or not: hidden
    // controls still answer a screen reader. Each part hides its own.
    model_.setConcealed(true);
    detailView_.conceal();
    // Nor on the clipboard: a copied password waiting for its delay goes
    // now, and the status bar says so.
    clipboard_.clearAtLock();
    // In a protected folder no item and no key stays in memory either.
    if (store_.isProtected()) {
        store_.forget();
        ReturnFreedMemorySoon();
    }

    ui_.Panel3->hide();
    ui_.Splitter1->hide();
    pnlLock->show();
    edtLockPw->clear();
    edtLockPw->setFocus();

    // Only the ways out and help stay in the menus.
    actionStates_.clear();
    for (QAction* action : ui_.mnuFile->actions())
        if (action != ui_.mnuExit && !action->isSeparator())
            actionStates_.emplace_back(action, action->isEnabled());
    actionStates_.emplace_back(ui_.mnuGroup->menuAction(), ui_.mnuGroup->menuAction()->isEnabled());
    for (auto& state : actionStates_)
        state.first->setEnabled(false);
    // Last, once nothing shows: a dialog may be waiting in a question of
    // its own, and the window must not stay readable behind it.
    closeDialogs();
    if (locked)
        locked();
}

void WindowLock::closeDialogs()
{
    // Pop-up menus first: a dialog's own menu closes with it.
    for (int round = 0; round < 8 && QApplication::activePopupWidget(); ++round)
        QApplication::activePopupWidget()->close();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(top);
        // done(), not reject(): a dialog's reject() may ask first.
        if (dialog && dialog->isVisible() && !(frmUnlock.isMade() && dialog == frmUnlock.get()))
            dialog->done(QDialog::Rejected);
    }
}

void WindowLock::btnUnlockClick()
{
    if (!locked_)
        return;
    WayIn way = [this] {
        Busy busy{btnUnlock};
        return OpenWayIn(dataDir_, edtLockPw->text());
    }();
    if (!way.refusal.empty()) {
        platform_.messages.inform(way.refusal);
        return;
    }
    unlock(std::move(way.key));
}

bool WindowLock::unlockFirst()
{
    if (!locked_)
        return true;
    if (!frmUnlock->ask())
        return false;
    return unlock(frmUnlock->takeKey());
}

bool WindowLock::unlock(std::shared_ptr<const ProtectionKey> key)
{
    if (store_.isForgotten()) {
        // The entry password hands out a key when the folder is protected,
        // also when another device switched it since this copy opened it.
        const bool isProtected = QFileInfo::exists(ProtectedInfoFilePath(dataDir_));
        if (isProtected && !key) {
            platform_.messages.inform("The protected info file could not be opened; the window stays locked.");
            return false;
        }
        const QString file = isProtected ? ProtectedInfoFilePath(dataDir_) : PlainInfoFilePath(dataDir_);
        store_.useFile(file, isProtected ? std::move(key) : nullptr);
        store_.load(platform_.messages);
    }
    lblLockReason->hide();
    lblLockReason->clear();
    locked_ = false;
    ForgetText(*edtLockPw);
    for (auto& [action, enabled] : actionStates_)
        action->setEnabled(enabled);
    actionStates_.clear();
    pnlLock->hide();
    ui_.Panel3->show();
    ui_.Splitter1->show();

    model_.setConcealed(false);
    for (int g : expandedGroups_)
        ui_.treCntn->expand(model_.groupNode(g));
    const QModelIndex node = selectedItem_ >= 0 ? model_.itemNode(selectedGroup_, selectedItem_)
                                                : model_.groupNode(selectedGroup_);
    // The usual steps of a new selection fill the details again.
    if (node.isValid()) {
        ui_.treCntn->scrollTo(node);
        ui_.treCntn->setCurrentIndex(node);
    }
    ui_.treCntn->setFocus();
    // The search box as it was: the keyword, and the hits over the data now.
    searchBox_.resume(heldSearch_);
    heldSearch_ = {};
    restartIdleTimer();
    if (heldEdit_) {
        const std::unique_ptr<ModifyMode::HeldEdit> held = std::move(heldEdit_);
        modifyMode_.resumeEdit(*held);
    }
    resumeLabelEdit();
    if (unlocked)
        unlocked();
    return true;
}

void WindowLock::holdLabelEdit()
{
    heldLabel_.reset();
    const QModelIndex node = ui_.treCntn->currentIndex();
    if (!node.isValid() || model_.isUnnamedGroup(node))
        return;
    auto* editor = qobject_cast<QLineEdit*>(ui_.treCntn->indexWidget(node));
    if (!editor)
        return;
    heldLabel_ = std::make_unique<HeldLabel>();
    heldLabel_->group = model_.groupOf(node);
    heldLabel_->item = TreeModel::isItem(node) ? node.row() : -1;
    heldLabel_->text = editor->text();
    // Closed as Escape closes it: nothing is stored while the window locks.
    if (QAbstractItemDelegate* delegate = ui_.treCntn->itemDelegateForIndex(node))
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void WindowLock::resumeLabelEdit()
{
    if (!heldLabel_)
        return;
    const std::unique_ptr<HeldLabel> held = std::move(heldLabel_);
    const QModelIndex node = held->item >= 0 ? model_.itemNode(held->group, held->item) : model_.groupNode(held->group);
    if (!node.isValid())
        return;
    ui_.treCntn->setCurrentIndex(node);
    ui_.treCntn->edit(node);
    if (auto* editor = qobject_cast<QLineEdit*>(ui_.treCntn->indexWidget(node)))
        editor->setText(held->text);
}

void WindowLock::setLockWhenSessionLocks(bool on)
{
    if (on)
        platform_.sessionLock.setLockedHandler([this] { guarded(platform_.messages, [this] { lockWithoutUser(); }); });
    else
        platform_.sessionLock.setLockedHandler(nullptr);
}

void WindowLock::setIdleMinutes(int minutes)
{
    idleMinutes_ = minutes < 0 ? 0 : minutes;
    restartIdleTimer();
}

void WindowLock::restartIdleTimer()
{
    if (idleMinutes_ > 0 && !locked_)
        idleTimer_->start(idleMinutes_ * 60 * 1000);
    else
        idleTimer_->stop();
}

bool WindowLock::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        if (idleMinutes_ > 0 && !locked_)
            idleTimer_->start(idleMinutes_ * 60 * 1000);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
