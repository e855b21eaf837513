#include "storage/folder_lock.h"

#include "storage/name_reader.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QLockFile>
#endif

#ifdef Q_OS_UNIX

class DataFolderLock::Native {
public:
    ~Native() { release(); }

    int fd = -1;

    void release()
    {
        if (fd < 0)
            return;
        ::close(fd);
        fd = -1;
    }
};

namespace {

// The lock files of earlier versions, and the copies sync tools made of
// them (Syncthing's "quillock.sync-conflict-...lock", "quillock (conflict
// ...).lock" and the like).
bool isOldLockName(const QString& name)
{
    NameReader reader(name);
    if (!reader.take(QLatin1String("quillock")) || !reader.takeBack(QLatin1String(".lock")))
        return false;
    if (reader.atEnd())
        return true;
    if (reader.take(QLatin1String(".sync-conflict-"))) {
        return NameReader::allAre(reader.rest(), [](QChar c) {
            return c == QLatin1Char('-') || (c.unicode() < 128 && c.isLetterOrNumber());
        });
    }
    return reader.take(QLatin1String(" (")) && reader.takeBack(QLatin1Char(')'))
        && !reader.rest().contains(QLatin1Char('/'));
}

enum class OldLock { Gone, Held };

// A running copy of an earlier version holds its lock file with an flock;
// anything else at such a name is a leftover (or another device's file,
// brought by a sync tool) and goes. Only regular files are opened: a FIFO
// would block the open.
OldLock clearOldLock(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return OldLock::Gone;
    if (S_ISLNK(st.st_mode)) {
        ::unlink(name.constData()); // never made by this program: never followed
        return OldLock::Gone;
    }
    if (!S_ISREG(st.st_mode))
        return OldLock::Gone; // not ours, and no lock: left as it is
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return OldLock::Gone;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? OldLock::Held : OldLock::Gone;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino)
        ::unlink(name.constData());
    ::close(fd);
    return OldLock::Gone;
}

} // namespace

DataFolderLock::DataFolderLock(const QString& dataDir)
    : path_(QDir(dataDir).absolutePath())
    , native_(std::make_unique<Native>())
{
}

DataFolderLock::~DataFolderLock() = default;

bool DataFolderLock::isTaken() const
{
    return native_->fd >= 0;
}

DataFolderLock::Outcome DataFolderLock::tryTake()
{
    if (isTaken())
        return Outcome::Taken;
    problem_.clear();
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Outcome::NotPossible;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Outcome::HeldByOther : Outcome::NotPossible;
    }
    const QDir folder(path_);
    for (const QString& name : folder.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (isOldLockName(name) && clearOldLock(folder.filePath(name)) == OldLock::Held) {
            ::close(fd);
            return Outcome::HeldByOther;
        }
    }
    native_->fd = fd;
    return Outcome::Taken;
}

#else

class DataFolderLock::Native {
public:
    explicit Native(const QString& path)
        : lock(path)
    {
        // A copy runs for days: its lock must never count as stale for its
        // age, only when its process is gone.
        lock.setStaleLockTime(0);
    }
    QLockFile lock;
};

DataFolderLock::DataFolderLock(const QString& dataDir)
    : path_(QDir(dataDir).absoluteFilePath(QString::fromLatin1(DataFolderLockFileName)))
    , native_(std::make_unique<Native>(path_))
{
}

DataFolderLock::~DataFolderLock() = default;

bool DataFolderLock::isTaken() const
{
    return native_->lock.isLocked();
}

DataFolderLock::Outcome DataFolderLock::tryTake()
{
    if (native_->lock.isLocked() || native_->lock.tryLock(0))
        return Outcome::Taken;
    return native_->lock.error() == QLockFile::LockFailedError ? Outcome::HeldByOther : Outcome::NotPossible;
}

#endif
