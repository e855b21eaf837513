// One running copy per data folder: a lock on the folder itself, nothing in it.

#include "storage/folder_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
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

// What the folder holds besides what a test put there.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A copy of an earlier version: its lock file, held with an flock.
class EarlierVersionCopy {
public:
    explicit EarlierVersionCopy(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    ~EarlierVersionCopy() { ::close(fd_); }

private:
    int fd_;
};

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
        EXPECT_EQ(entriesOf(dir.path()), QStringList()) << "a sync tool would carry a file to the other device";

        DataFolderLock second(dir.path());
        EXPECT_EQ(second.tryTake(), Outcome::HeldByOther);
        EXPECT_FALSE(second.isTaken());
        // Asking again does not lose the lock.
        EXPECT_EQ(first.tryTake(), Outcome::Taken);
        // Nor does another process.
        OtherCopy other(dir.path());
        EXPECT_EQ(other.said(), "held");
    }
    DataFolderLock later(dir.path());
    EXPECT_EQ(later.tryTake(), Outcome::Taken);
}

TEST_F(FolderLock, TheLockOfACopyThatCrashedIsTakenOver)
{
    OtherCopy other(dir.path());
    ASSERT_EQ(other.said(), "taken");
    other.crash();

    DataFolderLock mine(dir.path());
    EXPECT_EQ(mine.tryTake(), Outcome::Taken);

    OtherCopy next(dir.path());
    EXPECT_EQ(next.said(), "held");
}

// A sync tool replaces or removes files in the folder at any time, and
// brings the other device's: none of that lets a second copy in here.
TEST_F(FolderLock, FilesASyncToolBringsOrTakesDoNotOpenTheFolderToASecondCopy)
{
    OtherCopy running(dir.path());
    ASSERT_EQ(running.said(), "taken");
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(lockFile(), "4711\nquillock\nother-device\n"));
    ASSERT_TRUE(write(dir.filePath("quillock.sync-conflict-20261217-101010-ABCDEF1.lock"), "1\n"));
    EXPECT_EQ(OtherCopy(dir.path()).said(), "held");
    ASSERT_TRUE(QFile::remove(lockFile()));
    EXPECT_EQ(OtherCopy(dir.path()).said(), "held");
    // Through another path to the same folder too.
    const QString otherPath = dir.filePath("../" + QFileInfo(dir.path()).fileName() + "-link");
    ASSERT_EQ(::symlink(QFile::encodeName(dir.path()).constData(), QFile::encodeName(otherPath).constData()), 0);
    EXPECT_EQ(OtherCopy(otherPath).said(), "held");
    QFile::remove(otherPath);
}

// What earlier versions left at their lock file's name, what a power loss
// or a sync tool made of it: a copy of an earlier version that still runs
// keeps the folder; anything else goes, or, what no lock can be (a FIFO, a
// folder), is left alone and never opened. No start hangs.
TEST_F(FolderLock, EarlierVersionsLockFilesGoUnlessAnEarlierCopyStillHoldsOne)
{
    const auto file = [](const QByteArray& bytes) {
        return [bytes](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
    };
    const auto link = [](const char* target) {
        return [target](const QString& path) { return ::symlink(target, QFile::encodeName(path).constData()) == 0; };
    };
    struct Case {
        const char* name;
        const char* fileName;
        std::function<bool(const QString&)> make;
        bool staysThere;
    };
    const Case cases[] = {
        {"empty", "quillock.lock", file(""), false},
        {"full of NULs", "quillock.lock", file(QByteArray(4096, '\0')), false},
        {"junk", "quillock.lock", file("\xff\xfe not a lock at all\n\n\n"), false},
        {"Syncthing's conflict copy", "quillock.sync-conflict-20261217-101010-ABCDEF1.lock", file("1\n"), false},
        {"a conflicted copy", "quillock (conflict on 2026-12-17).lock", file("1\n"), false},
        {"a dangling link", "quillock.lock", link("/nonexistent/quillock.lock"), false},
        {"a link to a device", "quillock.lock", link("/dev/zero"), false},
        {"a FIFO", "quillock.lock", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         true},
        {"a folder", "quillock.lock", [](const QString& p) { return QDir().mkdir(p); }, true},
        {"a name of its own", "quillock.lock.txt", file("mine"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.fileName);
        ASSERT_TRUE(c.make(path));
        {
            OtherCopy start(dir.path()); // waits 10 s at most for its answer
            EXPECT_EQ(start.said(), "taken");
        }
        EXPECT_EQ(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), c.staysThere);
        QFile::remove(path);
        QDir().rmdir(path);
    }
    EXPECT_EQ(QFileInfo("/dev/zero").isSymLink(), false);

    EarlierVersionCopy earlier(lockFile());
    DataFolderLock here(dir.path());
    EXPECT_EQ(here.tryTake(), Outcome::HeldByOther);
    EXPECT_TRUE(QFileInfo::exists(lockFile())) << "the lock of a running copy was removed";
}

// Which names count as an earlier version's lock file (or a sync tool's
// copy of one) and go when no copy holds them; every other file stays.
TEST_F(FolderLock, OnlyTheNamesOfEarlierLockFilesAreCleared)
{
    const struct {
        const char* name;
        bool goes;
    } rows[] = {
        {"quillock.lock", true},
        {"quillock.sync-conflict-20261217-101010-ABCDEF1.lock", true},
        {"quillock.sync-conflict-a-Z-9.lock", true},
        {"quillock (conflict on 2026-12-17).lock", true},
        {"quillock ().lock", true},
        {"quillock (Zo\u00eb's (2)).lock", true},
        {"quillock (x).lock).lock", true},
        {"Quillock.lock", false},
        {"quillock.LOCK", false},
        {"quillock.lock.lock", false},
        {"quillock.sync-conflict-.lock", false},
        {"quillock.sync-conflict-ab_c.lock", false},
        {"quillock.sync-conflict-ab.c.lock", false},
        {"quillock.sync-conflict-\u00e9.lock", false},
        {"quillock.sync-conflict-\u0663.lock", false},
        {"quillock (a.lock", false},
        {"quillock(a).lock", false},
        {"quillock (a) .lock", false},
        {"quillock.lock ", false},
        {"quillock.lock\n", false},
        {"xquillock.lock", false},
        {"quillock", false},
    };
    for (const auto& row : rows) {
        QFile f(dir.filePath(QString::fromUtf8(row.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << row.name;
    }
    DataFolderLock lock(dir.path());
    ASSERT_EQ(lock.tryTake(), Outcome::Taken);
    for (const auto& row : rows)
        EXPECT_EQ(QFileInfo::exists(dir.filePath(QString::fromUtf8(row.name))), !row.goes) << row.name;
}

TEST_F(FolderLock, AMissingFolderIsNotPossibleAReadOnlyOneIsLocked)
{
    DataFolderLock missing(dir.filePath("no such folder"));
    EXPECT_EQ(missing.tryTake(), Outcome::NotPossible);
    EXPECT_FALSE(missing.isTaken());

    const QString readOnly = dir.filePath("read-only");
    ASSERT_TRUE(QDir(dir.path()).mkdir("read-only"));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    DataFolderLock lock(readOnly);
    EXPECT_EQ(lock.tryTake(), Outcome::Taken);
    EXPECT_EQ(OtherCopy(readOnly).said(), "held");
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
