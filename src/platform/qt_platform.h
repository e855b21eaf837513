#pragma once

#include "platform/platform.h"
#include "platform/qt_session_lock.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

class QAbstractFileIconProvider;
class QFileDialog;
class QSystemTrayIcon;

// The window system's services on Qt: what the program runs on.

class QtMessages : public Messages {
public:
    void inform(const std::string& text) override;
    void error(const std::string& text) override;
    bool ask(const std::string& question) override;
    void beep() override;
};

class QtClipboard : public Clipboard {
public:
    void setSecretText(const QString& text) override;
    QString text() const override;
    void clearSecretText(const QString& text) override;
    void keepSecretAfterExit(const QString& text) override;
};

class QtClock : public Clock {
public:
    std::unique_ptr<Timer> makeTimer() override;
};

class QtShell : public Shell {
public:
    bool open(const QString& documentOrAddress) override;
};

// What the shell hands to the desktop for `documentOrAddress`: an address
// with a scheme as it stands; otherwise a file, looked up in `workingDir`
// when its name has no folder; a name starting "www." or "ftp." as the web
// address the shell makes of it.
QUrl shellTargetUrl(const QString& documentOrAddress, const QDir& workingDir);

class QtTray : public Tray {
public:
    QtTray();
    ~QtTray() override;
    bool add(const QString& iconFile, const QString& tip, QString* reason) override;
    void remove() override;
    bool isShown() const override;
    void setMessageHandler(std::function<void(int)> handler) override;
    void setMenu(QMenu* menu) override;

private:
    // The tray's own menu holding the given menu's entries: the tray keeps
    // a pointer to its menu, and the given one goes with its window, which
    // the tray outlives.
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::function<void(int)> handler_;
};

class QtTaskbar : public Taskbar {
public:
    void hideButton(QWidget* window) override;
    void showButton(QWidget* window) override;
};

// The save dialog is made at the first choice, not before: making it reads
// folders. It never reads a file's contents, and never starts in the folder
// another Qt program visited last.
class QtSaveFileChooser : public SaveFileChooser {
public:
    // The dialog keeps its settings in a private temporary folder made from
    // `privateFolderTemplate` (QTemporaryDir's default when empty) when the
    // dialog is made.
    explicit QtSaveFileChooser(QString privateFolderTemplate = QString());
    ~QtSaveFileChooser() override;
    QString choose(QWidget* parent, const QString& folder, const QString& name,
                   const QString& defaultSuffix) override;
    QString chooseToOpen(QWidget* parent, const QString& folder) override;
    // The dialog, made now if it was not yet.
    QFileDialog* dialog();
    bool dialogMade() const { return dialog_ != nullptr; }

private:
    QString privateFolder();

    QString privateFolderTemplate_;
    std::unique_ptr<QTemporaryDir> privateSettings_;
    std::unique_ptr<QAbstractFileIconProvider> icons_;
    std::unique_ptr<QFileDialog> dialog_;
};

// All of them, for main(). Create it after the QApplication.
struct QtPlatform {
    explicit QtPlatform(const QString& privateFolderTemplate = QString())
        : saveDialog(privateFolderTemplate)
    {
    }
    QtMessages messages;
    QtClipboard clipboard;
    QtShell shell;
    QtTray tray;
    QtTaskbar taskbar;
    QtSaveFileChooser saveDialog;
    QtModalWindows modal;
    QtClock clock;
    QtSessionLockWatch sessionLock;
    Platform platform{messages, clipboard, shell, tray, taskbar, saveDialog, modal, clock, sessionLock};
};
