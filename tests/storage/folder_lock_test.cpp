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

#include <functional>
#include <sys/stat.h>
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

// What a power loss, a sync tool or a person can leave at the lock's name.
// A file whose holder is gone, whatever it says, is taken over; a link is
// replaced, never followed; what cannot be a lock is named for removal. No
// start hangs, spins, or says that a copy runs when none does.
TEST_F(FolderLock, OddFilesAtTheLockNameAreTakenOverOrNamed)
{
    QTemporaryDir otherFolder;
    OtherCopy elsewhere(otherFolder.path()); // a running copy, of another folder
    ASSERT_EQ(elsewhere.said(), "taken");
    const QByteArray itsPid = QByteArray::number(elsewhere.pid());
    const auto file = [this](const QByteArray& bytes) {
        return [this, bytes] {
            QFile f(lockFile());
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
    };
    const auto link = [this](const char* target) {
        return [this, target] { return ::symlink(target, QFile::encodeName(lockFile()).constData()) == 0; };
    };
    struct Case {
        const char* name;
        std::function<bool()> make;
        QByteArray expected;
    };
    const Case cases[] = {
        {"empty", file(""), "taken"},
        {"full of NULs", file(QByteArray(4096, '\0')), "taken"},
        {"junk", file("\xff\xfe not a lock at all\n\n\n"), "taken"},
        {"the pid of a copy running on another folder", file(itsPid + "\nfolder_lock_holder\n\n"), "taken"},
        {"a dangling link", link("/nonexistent/quillock.lock"), "taken"},
        {"a looping link", link(DataFolderLockFileName), "taken"},
        {"a link to a device", link("/dev/zero"), "taken"},
        {"a FIFO", [this] { return ::mkfifo(QFile::encodeName(lockFile()).constData(), 0600) == 0; }, "unusable"},
        {"a folder", [this] { return QDir().mkdir(lockFile()); }, "unusable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make());
        {
            OtherCopy start(dir.path()); // waits 10 s at most for its answer
            EXPECT_EQ(start.said(), c.expected);
        }
        DataFolderLock here(dir.path());
        if (c.expected == "taken") {
            EXPECT_EQ(here.tryTake(), Outcome::Taken);
        } else {
            EXPECT_EQ(here.tryTake(), Outcome::Unusable);
            EXPECT_TRUE(here.problem().contains(lockFile())) << here.problem().toStdString();
            EXPECT_TRUE(here.problem().contains("Remove it")) << here.problem().toStdString();
        }
        QFile::remove(lockFile());
        QDir().rmdir(lockFile());
    }
    EXPECT_EQ(QFileInfo("/dev/zero").isSymLink(), false);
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
