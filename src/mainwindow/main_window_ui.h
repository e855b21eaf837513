#pragma once

#include "mainwindow/click_label.h"
#include "platform/secret_line_edit.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStatusBar;
class QToolButton;
class QWidget;
class TreeView;

// The main window's controls and menus: made, placed and named here, apart
// from what they do. The window connects them to their handlers.
struct MainWindowUi {
    // Tool bar along the top.
    QWidget* Panel3 = nullptr;
    QToolButton* btnAddGrp = nullptr;
    QToolButton* btnEditGrp = nullptr;
    QToolButton* btnDelGrp = nullptr;
    QToolButton* btnAddItem = nullptr;
    QToolButton* btnDelItem = nullptr;

    // The tree, the splitter and the detail panel.
    QSplitter* Splitter1 = nullptr;
    TreeView* treCntn = nullptr; // shows the window's tree model
    QWidget* Panel2 = nullptr;
    QCheckBox* cbModify = nullptr;
    ClickLabel* Label2 = nullptr; // "Modify mode"
    QPushButton* btnChg = nullptr; // "Edit Item", never shown
    QCheckBox* cbShowPw = nullptr;
    ClickLabel* Label3 = nullptr; // "Show password"
    QLabel* Label5 = nullptr;     // "Username"
    QLabel* Label6 = nullptr;     // "Password"
    QLabel* Label7 = nullptr;     // "URL"
    QLabel* Label11 = nullptr;    // "Description"
    QLabel* lblLogin = nullptr;
    QLabel* lblPw = nullptr;
    ClickLabel* lblURL = nullptr;
    QLineEdit* edtLogin = nullptr;
    SecretLineEdit* edtPw = nullptr; // never hands the password to the primary selection
    QLineEdit* edtURL = nullptr;
    QPlainTextEdit* memoDscp = nullptr;
    QLineEdit* edtHide = nullptr; // the shown item's password in clear, never shown nor read back
    QPushButton* btnLgnCpy = nullptr;
    QPushButton* btnPwCpy = nullptr;
    QToolButton* btnLch = nullptr;

    // The search box.
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* edtKeyword = nullptr;
    QPushButton* btnSearch = nullptr;
    QLabel* Label1 = nullptr; // "In"
    QComboBox* cboxSearchIn = nullptr;
    QPushButton* btnPrev = nullptr;
    QLabel* lblResult = nullptr;
    QPushButton* btnNext = nullptr;

    QStatusBar* status = nullptr;
    QLabel* statusPanel = nullptr; // the status bar's one text panel
    // The save dialog of the export is the platform's saveDialog, made at
    // the first export.

    // Main menu.
    QMenu* mnuFile = nullptr;
    QAction* mnuChgPw = nullptr;
    QAction* mnuXptPw = nullptr;
    QAction* mnuVersions = nullptr; // "Earlier Versions and Copies"
    QAction* mnuImport = nullptr;   // "Import..."
    QAction* mnuXptKeeper = nullptr; // "Export for Another Keeper..."
    // One of the two shows: the way the folder's files can be switched.
    QAction* mnuProtect = nullptr;   // "Protect Files..."
    QAction* mnuUnprotect = nullptr; // "Remove Protection..."
    QAction* mnuPwGen = nullptr;
    QAction* mnuSettings = nullptr;
    QAction* mnuLock = nullptr; // Ctrl+L
    QAction* mnuExit = nullptr;
    QMenu* mnuGroup = nullptr;
    QAction* mnuAddGroup = nullptr;
    QAction* mnuEditName = nullptr;
    QAction* mnuDelGroup = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuManual = nullptr;
    QAction* mnuFAQ = nullptr;
    QAction* mnuAbout = nullptr;

    // Tree pop-up.
    QMenu* PMenuTree = nullptr;
    QAction* mnuAddGrp = nullptr;
    QAction* mnuEditGrp = nullptr;
    QAction* mnuDelGrp = nullptr;
    QAction* mnuAddItem = nullptr;
    QAction* mnuEditItem = nullptr;
    QAction* mnuDelItem = nullptr;

    // Field pop-ups.
    QMenu* PMenuLogin = nullptr;
    QAction* mnuLoginCopy = nullptr;
    QAction* mnuLoginPaste = nullptr;
    QAction* mnuLoginClear = nullptr;
    QMenu* PMenuPw = nullptr;
    QAction* mnuPwCopy = nullptr;
    QAction* mnuPwPaste = nullptr;
    QAction* mnuPwClear = nullptr;
    QMenu* PMenuURL = nullptr;
    QAction* mnuURLCopy = nullptr;
    QAction* mnuURLPaste = nullptr;
    QAction* mnuURLGo = nullptr;
    QAction* mnuURLClear = nullptr;

    // Tray pop-up.
    QMenu* pmnuIcon = nullptr;
    QAction* mnuShowApp = nullptr;
    QAction* mnuCopyLogin = nullptr;
    QAction* mnuCopyPw = nullptr;
    QAction* mnuGoURL = nullptr;
    QAction* mnuLockApp = nullptr;
    QAction* mnuExitApp = nullptr;

    // Makes every control and menu of `window`, which owns them.
    void setupUi(QMainWindow* window);

private:
    void buildControls(QMainWindow* window);
    void buildMenus(QMainWindow* window);
};
