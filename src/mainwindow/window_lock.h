#pragma once

#include "mainwindow/modify_mode.h"
#include "platform/made_on_first_use.h"
#include "platform/platform.h"
#include "tools/search_box.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ClipboardClearer;
class DetailView;
class ItemStore;
class ProtectionKey;
class QAction;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QWidget;
class SearchBox;
class TfrmUnlock;
class Timer;
class TreeModel;
struct MainWindowUi;

// The main window locked: no item text anywhere on it until the entry
// password is typed again, and no password of ours left on the clipboard.
// While locked the window shows the entry-password prompt in place of the
// tree, the details and the search box; each of those parts conceals what
// it shows itself.
class WindowLock : public QObject {
    Q_OBJECT
public:
    WindowLock(Platform& platform, const QString& dataDir, QMainWindow& window, MainWindowUi& ui,
               TreeModel& model, ModifyMode& modifyMode, SearchBox& searchBox, DetailView& detailView,
               ClipboardClearer& clipboard, ItemStore& store);
    ~WindowLock() override;

    // The prompt shown in the window's place while locked.
    QWidget* pnlLock = nullptr;
    QLabel* lblLock = nullptr;
    QLabel* lblLockReason = nullptr; // why the window locked by itself, when it says

    QLineEdit* edtLockPw = nullptr;
    QPushButton* btnUnlock = nullptr;
    // Asks for the entry password when a tray command needs the window open.
    MadeOnFirstUse<TfrmUnlock> frmUnlock;

    bool isLocked() const { return locked_; }

    // "Lock" in the File menu or the tray, Ctrl+L. False when an edit in
    // progress was refused: its message is shown and the window stays open.
    bool mnuLockClick();
    // The lock no one asked for at that moment: the session's, the idle
    // time's. It locks even when the edit in progress cannot be stored: the
    // edit is held and comes back after the unlock.
    void lockWithoutUser();
    // The folder's file is another one now (another device switched its
    // protection on or off): the window locks at once, saying why, and the
    // entry password then opens whichever file the folder holds.
    void lockForOtherFile(const QString& reason);

    void btnUnlockClick();
    // Before a command that hands out an item's value: true when the window
    // is not locked, or the entry password asked for now unlocks it.
    bool unlockFirst();

    // The window is locked and its dialogs closed: what they hold goes.
    std::function<void()> locked;
    // The window is open again, its data back.
    std::function<void()> unlocked;

    void setLockWhenSessionLocks(bool on);
    // 0: never.
    void setIdleMinutes(int minutes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lock();
    // True once the window is open again: in a protected folder the file is
    // opened anew with `key`; false when it could not be.
    bool unlock(std::shared_ptr<const ProtectionKey> key);
    void closeDialogs();
    void restartIdleTimer();

    Platform& platform_;
    QString dataDir_;
    QMainWindow& window_;
    MainWindowUi& ui_;
    TreeModel& model_;
    ModifyMode& modifyMode_;
    SearchBox& searchBox_;
    DetailView& detailView_;
    ClipboardClearer& clipboard_;
    ItemStore& store_;
    std::unique_ptr<ModifyMode::HeldEdit> heldEdit_;
    std::unique_ptr<Timer> idleTimer_;
    int idleMinutes_ = 0;
    bool locked_ = false;

    // What the window showed, to show it again.
    int selectedGroup_ = -1;
    int selectedItem_ = -1;
    std::vector<int> expandedGroups_;
    std::vector<std::pair<QAction*, bool>> actionStates_;
    // A title or group name being typed in the tree (F2) when the lock came:
    // its node and the text, to open the editor with again.
    struct HeldLabel {
        int group = -1;
        int item = -1; // -1: the group's own name
        QString text;
    };
    std::unique_ptr<HeldLabel> heldLabel_;
    SearchBox::Held heldSearch_;
    void holdLabelEdit();
    void resumeLabelEdit();
};
