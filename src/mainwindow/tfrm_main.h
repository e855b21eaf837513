#pragma once

#include "items/item_view.h"
#include "mainwindow/group_commands.h"
#include "mainwindow/main_window_ui.h"
#include "mainwindow/modify_mode.h"
#include "platform/guard.h"
#include "platform/made_on_first_use.h"
#include "platform/platform.h"
#include "storage/item_tables.h"
#include "tools/search_box.h"

#include <QDir>
#include <QModelIndex>
#include <QMainWindow>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ItemStore;
class ProtectionKey;

class ChangePasswordCommand;
class ProtectCommand;
class ClipboardCommands;
class DetailView;
class ExportCommand;
class ImportCommand;
class KeeperExportCommand;
class GeneratorAndHelp;
class InfoFileFollower;
class ViewKeeper;
class ItemCommands;
class TfrmSettings;
class TreeModel;
class VersionsCommand;
class WindowLock;
struct Preferences;

// The main window: the groups and items as a tree, the selected item's
// details, and every command on them.
//
// The controls (made by MainWindowUi) and handlers are public under their
// own names, so that the tests reach them as a maintainer reads them in a
// behaviour description.
// Modify mode, the groups, the detail panel, the item, clipboard, search,
// export, generator/help and change-password commands are parts of their
// own, made with the window and reached through the accessors below; the
// window answers them through narrow views of itself, and routes the
// tree's word before and after a change of node to them.
class TfrmMain : public QMainWindow,
                 public MainWindowUi,
                 private ItemView,
                 private SearchView,
                 private ModifyModeView,
                 private GroupView {
    Q_OBJECT
public:
    // Creating the window loads the info file from `dataDir`.
    explicit TfrmMain(Platform& platform, const QString& dataDir = QDir::currentPath(),
                      QWidget* parent = nullptr);
    // In a protected folder, with the key that opened its file at login.
    TfrmMain(Platform& platform, const QString& dataDir, std::shared_ptr<const ProtectionKey> key,
             QWidget* parent = nullptr);
    ~TfrmMain() override;

    // ---- Parts that own the other commands, and their windows ---------
    ModifyMode& modifyMode() { return *modifyMode_; }
    GroupCommands& groupCommands() { return *groupCommands_; }
    DetailView& detailView() { return *detailView_; }
    ItemCommands& itemCommands() { return *itemCommands_; }
    ClipboardCommands& clipboardCommands() { return *clipboardCommands_; }
    SearchBox& searchBox() { return *searchBox_; }
    ExportCommand& exportCommand() { return *exportCommand_; }
    GeneratorAndHelp& generatorAndHelp() { return *generatorAndHelp_; }
    ChangePasswordCommand& changePassword() { return *changePassword_; }
    ProtectCommand& protectCommand() { return *protectCommand_; }
    VersionsCommand& versionsCommand() { return *versionsCommand_; }
    ImportCommand& importCommand() { return *importCommand_; }
    KeeperExportCommand& keeperExportCommand() { return *keeperExportCommand_; }
    WindowLock& windowLock() { return *windowLock_; }
    TfrmSettings& settings() { return *frmSettings_; }
    // This machine's preferences take effect: the clipboard's delay, the locks.
    void applyPreferences(const Preferences& preferences);
    // The File menu offers the switch the folder can make.
    void showProtectionCommands();

    // ---- Lifecycle and tray (mainwindow/tfrm_main.cpp) ----------------
    void FormCreate();
    // Whether the window may close: not while the edit in progress is refused.
    void FormCloseQuery(bool& CanClose);
    void FormClose();
    // False when creation must stop: the icon file could not be opened.
    bool AddTrayIcon();
    void RemoveTrayIcon();
    void TrayIconMessage(int mouseMessage);
    void AppMinimize();
    void mnuShowAppClick();
    void mnuExitClick();
    void mnuExitAppClick();

    // ---- The tree ------------------------------------------------------
    // Clearing AllowChange keeps the old node selected.
    void treCntnChanging(const QModelIndex& node, bool& AllowChange);
    void treCntnChange(const QModelIndex& node);
    int treCntnGetImageIndex(const QModelIndex& node) const;
    int treCntnGetSelectedIndex(const QModelIndex& node) const;
    void treCntnCollapsed(const QModelIndex& node);
    void treCntnExpanded(const QModelIndex& node);

    // ---- Layout ---------------------------------------------------------
    void FormResize();
    void Panel2Resize();

    // ---- Data and helpers for every command ---------------------------
    const ItemTables& tables() const;
    ItemStore& store() { return *store_; }
    // What the tree shows: the store's groups and items.
    TreeModel& treeModel() { return *treeModel_; }
    // Reads the info file into the empty tables; the tree shows them.
    void LoadInfoFile();
    // Rewrites the info file from the tables; problems are shown to the user.
    void SaveInfoFile();
    // The record of an item node (1 .. DetailCount), or 0 when none matches.
    int FindDetailByNode(const QModelIndex& node) const;
    // The node the tree shows as selected; none after a click on empty space.
    QModelIndex selectedNode() const override;
    // Selects the node of record `recordIndex`, with the usual selection steps.
    void SelectDetailNode(int recordIndex) override;
    // The text of the status bar's one panel.
    QString statusText() const;
    Platform& platform() { return platform_; }
    const QString& dataDir() const { return dataDir_; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTree();
    void buildParts();
    void connectHandlers();
    // Runs a handler so that a failure ends it with the error box.
    template <typename F> void run(F&& handler) { guarded(platform_.messages, std::forward<F>(handler)); }

    // Tree hooks: before and after the selected node changes.
    bool onCurrentAboutToChange(const QModelIndex& next);
    void onCurrentChanged(const QModelIndex& current);
    void onRowsAboutToBeRemoved();
    void onRowsRemoved();
    void updateCommandStates();
    // After a reload of the whole data: the same selection, and its details.
    void showViewAgain();

    // What modify mode and the group commands ask of the window.
    void modifyModeChanged() override;
    void selectedGroupRenamed(const QModelIndex& node) override;

    // What the item commands ask of the tree.
    int selectedGroup() const override;
    QString selectedGroupName() const override;
    int selectedRecord() const override;
    int shownRecord() const override;
    bool hasSelection() const override;
    void showAddedItem(int g, int p) override;
    // Selects an item node, its group opened and the node scrolled into view.
    void showAndSelect(const QModelIndex& itemNode);

    Platform& platform_;
    QString dataDir_;
    std::unique_ptr<ItemStore> store_;
    // Goes before the store it watches; the view lets go of it when it goes.
    std::unique_ptr<TreeModel> treeModel_;
    std::unique_ptr<ViewKeeper> viewKeeper_;
    std::unique_ptr<DetailView> detailView_;
    std::unique_ptr<ModifyMode> modifyMode_;
    std::unique_ptr<GroupCommands> groupCommands_;
    std::unique_ptr<ItemCommands> itemCommands_;
    std::unique_ptr<ClipboardCommands> clipboardCommands_;
    std::unique_ptr<SearchBox> searchBox_;
    std::unique_ptr<ExportCommand> exportCommand_;
    std::unique_ptr<GeneratorAndHelp> generatorAndHelp_;
    std::unique_ptr<ChangePasswordCommand> changePassword_;
    std::unique_ptr<ProtectCommand> protectCommand_;
    std::unique_ptr<VersionsCommand> versionsCommand_;
    std::unique_ptr<ImportCommand> importCommand_;
    std::unique_ptr<KeeperExportCommand> keeperExportCommand_;
    // A child of the window, made when first opened.
    MadeOnFirstUse<TfrmSettings> frmSettings_;
    InfoFileFollower* follower_ = nullptr; // a child of the window
    // Last: it goes first, before the parts it hides and shows again.
    std::unique_ptr<WindowLock> windowLock_;

    bool created_ = false;         // FormCreate has finished its steps
    bool trayShown_ = false;       // the tray icon was put up
    bool closing_ = false;         // FormClose has run
    bool buildingTree_ = false;    // no selection handling while loading
    bool changingRan_ = false;     // treCntnChanging ran for the coming change
    int removingRows_ = 0;         // a node is being deleted
    bool changeDuringRemoval_ = false;
    bool frameAdjusted_ = false;
};
