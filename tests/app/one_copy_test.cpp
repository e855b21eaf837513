// One running copy per data folder, as the start-up sequence keeps it: a
// later start on the folder brings the running copy's window forward and
// ends without touching a file.

#include "access/one_copy.h"
#include "app/startup.h"

#include "access/tfrm_login.h"
#include "mainwindow/tfrm_main.h"
#include "storage/folder_lock.h"

#include "access/access_fixture.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

class OneCopy : public AccessTest {
protected:
    void SetUp() override
    {
        AccessTest::SetUp();
        app = qobject_cast<QApplication*>(QCoreApplication::instance());
        quitBefore = app->quitOnLastWindowClosed();
        storePassword("Secret");
        writeFile(InfoFile::FileName, StartingInfoFile());
        // Older than any write of this test could make them.
        for (const char* name : {SettingsFileName, InfoFile::FileName}) {
            QFile file(path(name));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                         QFileDevice::FileModificationTime));
        }
        settings = bytesOf(SettingsFileName);
        info = bytesOf(InfoFile::FileName);
        settingsTime = modified(SettingsFileName);
        infoTime = modified(InfoFile::FileName);
    }
    void TearDown() override { app->setQuitOnLastWindowClosed(quitBefore); }

    QDateTime modified(const char* name) const { return QFileInfo(path(name)).lastModified(); }
    void expectDataUntouched() const
    {
        EXPECT_EQ(bytesOf(SettingsFileName), settings);
        EXPECT_EQ(bytesOf(InfoFile::FileName), info);
        EXPECT_EQ(modified(SettingsFileName), settingsTime);
        EXPECT_EQ(modified(InfoFile::FileName), infoTime);
        // The two data files, and no lock file a sync tool would carry away.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
            << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    }

    // A later start of the program on the folder: its whole start-up, with a
    // watch for any window it would open.
    int startAgain(FakePlatform& second, QStringList* windowsShown)
    {
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                windowsShown->append(modal->windowTitle());
                modal->close();
            }
        });
        watch.start(20);
        return RunStartup(*app, second.platform, dir.path());
    }

    QApplication* app = nullptr;
    bool quitBefore = true;
    std::string settings, info;
    QDateTime settingsTime, infoTime;
};

TEST_F(OneCopy, ALaterStartBringsTheRunningCopyForwardAndEndsWithoutTouchingAFile)
{
    OneCopyPerFolder running(dir.path());
    ASSERT_EQ(running.claim(), OneCopyPerFolder::Claim::Ours);
    int shows = 0;
    running.bringToFront = [&] { ++shows; };

    FakePlatform second;
    QStringList windowsShown;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(startAgain(second, &windowsShown), 0);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(windowsShown.isEmpty()) << windowsShown.join(", ").toStdString();
    EXPECT_TRUE(second.messages.all.empty());
    expectDataUntouched();

    // Another folder is no business of the running copy.
    QTemporaryDir other;
    OneCopyPerFolder elsewhere(other.path());
    EXPECT_EQ(elsewhere.claim(), OneCopyPerFolder::Claim::Ours);
    EXPECT_EQ(shows, 1);
}

TEST_F(OneCopy, ACopyThatHoldsTheFolderButDoesNotAnswerIsReportedAndNothingIsTouched)
{
    // Held, but nobody listens: a copy that hangs.
    DataFolderLock hanging(dir.path());
    ASSERT_EQ(hanging.tryTake(), DataFolderLock::Outcome::Taken);

    FakePlatform second;
    QStringList windowsShown;
    EXPECT_NE(startAgain(second, &windowsShown), 0);
    EXPECT_TRUE(windowsShown.isEmpty()) << windowsShown.join(", ").toStdString();
    EXPECT_EQ(second.messages.all, std::vector<std::string>{OtherCopySilentMessage});
    expectDataUntouched();
}

// The running copy answers with the window that is open: the login window
// while it asks, the main window once it runs, also from the tray.
TEST_F(OneCopy, TheRunningCopyShowsItsLoginWindowOrItsMainWindowBackFromTheTray)
{
    bool loginForward = false, lockedWhileRunning = false;
    bool mainBack = false, mainShowAppDisabled = false, taskbarShown = false;
    const auto laterStart = [&] {
        OneCopyPerFolder later(dir.path());
        return later.claim() == OneCopyPerFolder::Claim::OtherCopyShown;
    };

    QTimer::singleShot(0, [&] {
        auto* login = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
        ASSERT_NE(login, nullptr);
        login->showMinimized();
        ASSERT_TRUE(laterStart());
        loginForward = login->isVisible() && !login->isMinimized();
        login->edtPw->setText("Secret");
        login->Button1->click();
    });
    QTimer::singleShot(300, [&] {
        TfrmMain* main = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<TfrmMain*>(window); m && m->isVisible())
                main = m;
        ASSERT_NE(main, nullptr);
        lockedWhileRunning = DataFolderLock(dir.path()).tryTake() == DataFolderLock::Outcome::HeldByOther;
        main->showMinimized(); // hidden in the tray
        main->hide();
        ASSERT_TRUE(main->mnuShowApp->isEnabled());
        ASSERT_FALSE(fake.taskbar.buttonShown);
        ASSERT_TRUE(laterStart());
        mainBack = main->isVisible() && !main->isMinimized();
        mainShowAppDisabled = !main->mnuShowApp->isEnabled();
        taskbarShown = fake.taskbar.buttonShown;
        main->close();
    });
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] { app->exit(99); });
    safety.start(20000);

    EXPECT_EQ(RunStartup(*app, fake.platform, dir.path()), 0);
    EXPECT_TRUE(safety.isActive());
    EXPECT_TRUE(loginForward);
    EXPECT_TRUE(lockedWhileRunning);
    EXPECT_TRUE(mainBack);
    EXPECT_TRUE(mainShowAppDisabled);
    EXPECT_TRUE(taskbarShown);
    // Ended, the copy lets the folder go, and leaves nothing in it.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(DataFolderLockFileName)));
    OneCopyPerFolder next(dir.path());
    EXPECT_EQ(next.claim(), OneCopyPerFolder::Claim::Ours);
}

} // namespace
