#include "app/startup.h"

#include "access/one_copy.h"
#include "access/tfrm_login.h"
#include "access/tfrm_setup.h"
#include "mainwindow/tfrm_main.h"
#include "platform/guard.h"
#include "platform/show_request.h"
#include "storage/atomic_write.h"
#include "storage/folder_protection.h"
#include "storage/settings_file.h"
#include "storage/unfinished_rewrite.h"

#include <QApplication>

std::unique_ptr<TfrmMain> OpenMainWindow(Platform& platform, const QString& dataDir,
                                         const ShowModally& showModally)
{
    std::shared_ptr<const ProtectionKey> key;
    if (SettingsFileExists(dataDir) || FolderIsProtected(dataDir)) {
        bool loggedIn = false;
        {
            TfrmLogin frmLogin(platform, dataDir);
            showModally(frmLogin);
            loggedIn = frmLogin.LoginSucceeded();
            key = frmLogin.takeKey();
        }
        if (!loggedIn)
            return nullptr;
        setApplicationTitle(QStringLiteral("Quillock"));
    } else {
        bool setUp = false;
        {
            TfrmSetup frmSetup(platform, dataDir);
            showModally(frmSetup);
            setUp = frmSetup.Completed;
        }
        if (!setUp)
            return nullptr;
    }

    return std::make_unique<TfrmMain>(platform, dataDir, std::move(key));
}

int RunStartup(QApplication& app, Platform& platform, const QString& dataDir)
{
    // Two copies on one folder would undo each other's saves: a later start
    // shows the running copy's window instead, before it touches any file.
    OneCopyPerFolder oneCopy(dataDir);
    switch (oneCopy.claim()) {
    case OneCopyPerFolder::Claim::Ours:
        break;
    case OneCopyPerFolder::Claim::OtherCopyShown:
        return 0;
    case OneCopyPerFolder::Claim::OtherCopySilent:
        platform.messages.error(OtherCopySilentMessage);
        return 1;
    case OneCopyPerFolder::Claim::LockUnusable:
        platform.messages.error(oneCopy.lockProblem().toStdString());
        return 1;
    }
    // Only now is no other copy of ours saving here: what a killed save
    // left behind can go.
    RemoveLeftoverTemporaryFiles(SettingsFilePath(dataDir));
    FinishUnfinishedRewrite(SettingsFilePath(dataDir), platform.messages);

    // The modal login or setup window is the only window while it is open:
    // its closing must not end the program before the main window exists.
    app.setQuitOnLastWindowClosed(false);
    const std::unique_ptr<TfrmMain> frmMain =
        OpenMainWindow(platform, dataDir, [&](QDialog& window) {
            oneCopy.bringToFront = [&window] { bringWindowToFront(window); };
            window.exec();
            oneCopy.bringToFront = nullptr;
        });
    if (!frmMain)
        return 0;
    oneCopy.bringToFront = [&] { guarded(platform.messages, [&] { frmMain->mnuShowAppClick(); }); };
    // From now on the program ends when the main window closes.
    app.setQuitOnLastWindowClosed(true);
    frmMain->show();
    const int exitCode = app.exec();
    oneCopy.bringToFront = nullptr;
    return exitCode;
}
