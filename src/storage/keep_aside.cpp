#include "storage/keep_aside.h"

#include "storage/atomic_write.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr int kMaxAsideNames = 10000;

QString asideName(const QString& path, const QString& suffix, int n)
{
    return n == 0 ? path + suffix : path + suffix + QLatin1Char('.') + QString::number(n);
}

#ifdef Q_OS_UNIX

// Copies a regular file into a name that must not exist yet. EEXIST tells
// the caller to try the next name.
int copyExclusively(const QByteArray& from, const QByteArray& to)
{
    const int in = ::open(from.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return EINVAL;
    }
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0)
                error = errno;
            break;
        }
        for (ssize_t done = 0; done < n && error == 0;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno != EINTR)
                error = errno;
            else if (w > 0)
                done += w;
        }
        if (error)
            break;
    }
    if (error == 0 && ::fsync(out) != 0)
        error = errno;
    ::close(in);
    if (::close(out) != 0 && error == 0)
        error = errno;
    if (error)
        ::unlink(to.constData());
    return error;
}

// Runs `attempt` (0 or an errno) on the aside names in turn until one is
// free; an existing name is never touched.
std::optional<QString> firstFreeName(const QString& path, const QString& suffix, QString* reason,
                                     const std::function<int(const QByteArray&)>& attempt)
{
    int error = EEXIST;
    for (int n = 0; n < kMaxAsideNames && error == EEXIST; ++n) {
        const QString aside = asideName(path, suffix, n);
        error = attempt(QFile::encodeName(aside));
        if (error == 0) {
            SyncFolderOf(aside);
            return aside;
        }
    }
    if (reason)
        *reason = SystemErrorText(error);
    return std::nullopt;
}

#endif

#ifdef Q_OS_UNIX

std::optional<QString> keepAside(const QString& path, const QString& suffix, QString* reason)
{
    const QByteArray from = QFile::encodeName(path);
    struct stat st {};
    if (::stat(from.constData(), &st) != 0) {
        if (reason)
            *reason = SystemErrorText(errno);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        // A folder cannot be linked, and it holds no info file bytes: it
        // moves to a free name, never onto an existing one.
        return firstFreeName(path, suffix, reason, [&](const QByteArray& to) {
            return RenameNoReplace(from, to);
        });
    }
    // A link to a regular file keeps that file's bytes; anything else keeps
    // the name itself (a FIFO or device holds nothing of the user's).
    const bool regular = S_ISREG(st.st_mode);
    bool linksWork = true;
    return firstFreeName(path, suffix, reason, [&](const QByteArray& to) {
        if (linksWork) {
            if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), regular ? AT_SYMLINK_FOLLOW : 0) == 0)
                return 0;
            if (errno == EEXIST || !regular)
                return errno;
            linksWork = false; // another file system, or one without hard links
        }
        return copyExclusively(from, to);
    });
}

#else

std::optional<QString> keepAside(const QString& path, const QString& suffix, QString* reason)
{
    for (int n = 0; n < kMaxAsideNames; ++n) {
        const QString aside = asideName(path, suffix, n);
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
            continue;
        QFile file(path);
        if (file.copy(aside))
            return aside;
        if (reason)
            *reason = file.errorString();
        return std::nullopt;
    }
    if (reason)
        *reason = QStringLiteral("No free name.");
    return std::nullopt;
}

#endif

} // namespace

KeptAside KeepFileAside(const QString& path, const QString& suffix)
{
    KeptAside result;
    if (const auto kept = keepAside(path, suffix, &result.reason)) {
        result.path = *kept;
        result.reason.clear();
    } else {
        result.status = AsideStatus::Failed;
    }
    return result;
}

#ifdef Q_OS_UNIX
int RenameNoReplace(const QByteArray& from, const QByteArray& to)
{
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
#elif defined(Q_OS_MACOS)
    return ::renamex_np(from.constData(), to.constData(), RENAME_EXCL) == 0 ? 0 : errno;
#else
    // No atomic form here; the folder lock keeps a second copy of the
    // program from racing this check.
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
#endif
}
#endif
