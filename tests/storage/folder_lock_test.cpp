// One running copy per data folder: the lock file in the folder.

#include "storage/folder_lock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using Outcome = DataFolderLock::Outcome;

// Another copy of the program, holding the lock of `folder` until killed.
class OtherCopy {
public:
    explicit OtherCopy(const QString& folder)
    {
        process_.start(QStringLiteral(FOLDER_LOCK_HOLDER_PATH), {folder});
        EXPECT_TRUE(process_.waitForStarted(10000)) << process_.errorString().toStdString();
        while (!said_.endsWith('\n') && process_.waitForReadyRead(10000))
            said_ += process_.readAllStandardOutput();
    }
    ~OtherCopy() { crash(); }

    QByteArray said() const { return said_.trimmed(); }
    qint64 pid() const { return process_.processId(); }
    // Killed without a chance to clean up, and reaped: its process is gone.
    void crash()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(10000);
    }

private:
    QProcess process_;
    QByteArray said_;
};

qint64 lockOwner(const QString& folder)
{
    QLockFile reader(QDir(folder).filePath(DataFolderLockFileName));
    qint64 pid = 0;
    QString host, app;
    return reader.getLockInfo(&pid, &host, &app) ? pid : -1;
}

class FolderLock : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString lockFile() const { return dir.filePath(DataFolderLockFileName); }
    QTemporaryDir dir;
};

TEST_F(FolderLock, TheFirstTakesItASecondIsRefusedUntilTheFirstLetsGo)
{
    {
        DataFolderLock first(dir.path());
        ASSERT_EQ(first.tryTake(), Outcome::Taken);
        EXPECT_TRUE(first.isTaken());
        EXPECT_EQ(first.filePath(), lockFile());
        EXPECT_EQ(lockOwner(dir.path()), qint64(::getpid()));

        DataFolderLock second(dir.path());
        EXPECT_EQ(second.tryTake(), Outcome::HeldByOther);
        EXPECT_FALSE(second.isTaken());
        // Asking again does not lose the lock.
        EXPECT_EQ(first.tryTake(), Outcome::Taken);
    }
    EXPECT_FALSE(QFileInfo::exists(lockFile())) << "the lock outlived its copy";
    DataFolderLock later(dir.path());
    EXPECT_EQ(later.tryTake(), Outcome::Taken);
}

TEST_F(FolderLock, ARunningCopyKeepsItHoweverLongItHasRun)
{
    OtherCopy other(dir.path());
    ASSERT_EQ(other.said(), "taken");
    // Days old, as for a copy that has run since then.
    QFile file(lockFile());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    file.close();

    DataFolderLock mine(dir.path());
    EXPECT_EQ(mine.tryTake(), Outcome::HeldByOther);
    EXPECT_EQ(lockOwner(dir.path()), other.pid());
}

TEST_F(FolderLock, TheLockOfACopyThatCrashedIsTakenOver)
{
    OtherCopy other(dir.path());
    ASSERT_EQ(other.said(), "taken");
    other.crash();
    ASSERT_TRUE(QFileInfo::exists(lockFile())) << "a killed copy cannot remove its lock";

    DataFolderLock mine(dir.path());
    EXPECT_EQ(mine.tryTake(), Outcome::Taken);
    EXPECT_EQ(lockOwner(dir.path()), qint64(::getpid()));

    OtherCopy next(dir.path());
    EXPECT_EQ(next.said(), "held");
}

TEST_F(FolderLock, AFolderWhereNoLockFileCanBeMadeIsNotPossible)
{
    DataFolderLock missing(dir.filePath("no such folder"));
    EXPECT_EQ(missing.tryTake(), Outcome::NotPossible);
    EXPECT_FALSE(missing.isTaken());

    // A folder the user may read but not write; the superuser writes anyway.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may write into any folder";
    const QString readOnly = dir.filePath("read-only");
    ASSERT_TRUE(QDir(dir.path()).mkdir("read-only"));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    DataFolderLock lock(readOnly);
    EXPECT_EQ(lock.tryTake(), Outcome::NotPossible);
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
