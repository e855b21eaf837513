#include "storage/folder_lock.h"

#include "storage/file_read.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QLockFile>
#endif

namespace {

QString removeAdvice(const QString& path, const QString& why)
{
    return QStringLiteral("Quillock cannot lock this folder: \"%1\" %2 Remove it, and start Quillock again.")
        .arg(QDir::toNativeSeparators(path), why);
}

} // namespace

#ifdef Q_OS_UNIX

// An flock on the open file: the system drops it when the process ends in
// any way, so no content of the file decides whether it is held.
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

DataFolderLock::DataFolderLock(const QString& dataDir)
    : path_(QDir(dataDir).absoluteFilePath(QString::fromLatin1(DataFolderLockFileName)))
    , native_(std::make_unique<Native>())
{
}

DataFolderLock::~DataFolderLock()
{
    if (native_->fd >= 0) {
        // Removed while still held, so that no later start takes a name
        // that is about to go.
        ::unlink(QFile::encodeName(path_).constData());
        native_->release();
    }
}

bool DataFolderLock::isTaken() const
{
    return native_->fd >= 0;
}

DataFolderLock::Outcome DataFolderLock::tryTake()
{
    if (isTaken())
        return Outcome::Taken;
    problem_.clear();
    const QByteArray name = QFile::encodeName(path_);
    // A few rounds: the name may be removed or replaced between the calls.
    for (int round = 0; round < 8; ++round) {
        struct stat st {};
        if (::lstat(name.constData(), &st) == 0) {
            if (S_ISLNK(st.st_mode)) {
                // This program never makes a link here: a link (dangling,
                // looping, or to a device) is replaced, never followed.
                if (::unlink(name.constData()) != 0 && errno != ENOENT) {
                    problem_ = removeAdvice(path_, QStringLiteral("is a link that cannot be removed (%1).")
                                                       .arg(SystemErrorText(errno)));
                    return Outcome::Unusable;
                }
                continue;
            }
            if (!S_ISREG(st.st_mode)) {
                // A FIFO would block the open, a device would never end.
                problem_ = removeAdvice(path_, S_ISDIR(st.st_mode) ? QStringLiteral("is a folder, not a file.")
                                                                   : QStringLiteral("is not a regular file."));
                return Outcome::Unusable;
            }
        } else if (errno != ENOENT) {
            return Outcome::NotPossible;
        }

        const int flags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
        int fd = ::open(name.constData(), O_RDWR | flags, 0600);
        if (fd < 0 && errno == EACCES)
            fd = ::open(name.constData(), O_RDONLY | (flags & ~O_CREAT)); // a lock needs no writing
        if (fd < 0) {
            const int error = errno;
            if (error == ELOOP)
                continue; // became a link: look again
            if (error == EACCES && ::lstat(name.constData(), &st) == 0) {
                problem_ = removeAdvice(path_, QStringLiteral("cannot be opened (%1).").arg(SystemErrorText(error)));
                return Outcome::Unusable;
            }
            return Outcome::NotPossible;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Outcome::HeldByOther;
            problem_ = removeAdvice(path_, QStringLiteral("cannot be locked (%1).").arg(SystemErrorText(error)));
            return Outcome::Unusable;
        }
        // The holder before may have removed the name after this open: the
        // lock counts only on the file that still has it.
        struct stat now {};
        if (::stat(name.constData(), &now) != 0 || now.st_dev != opened.st_dev || now.st_ino != opened.st_ino) {
            ::close(fd);
            continue;
        }
        // For a person who looks: who holds it. Nothing reads it back.
        const QByteArray about = QByteArray::number(qint64(::getpid())) + '\n'
            + QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
        if (::ftruncate(fd, 0) == 0) {
            [[maybe_unused]] const ssize_t written = ::pwrite(fd, about.constData(), size_t(about.size()), 0);
        }
        native_->fd = fd;
        return Outcome::Taken;
    }
    problem_ = removeAdvice(path_, QStringLiteral("keeps changing."));
    return Outcome::Unusable;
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
