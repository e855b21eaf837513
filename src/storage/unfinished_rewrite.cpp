/*
 * Guards rewrites of a file in place against being cut short. RewriteInPlaceKeepingACopy first
 * writes the whole new content, behind a header of a fixed line and the file's canonical path, to
 * a per-user folder. The copy's name comes from the file's device and inode. It then truncates and
 * rewrites the file and removes the copy. FinishUnfinishedRewrite, called on a later start, finds
 * that copy through the same stat data and checks its header. If the file now holds a beginning of
 * the saved content, it completes the rewrite; if not, it sets the copy aside. On systems other
 * than Unix, rewriting in place is refused and there is nothing to finish.
 */
#include "storage/unfinished_rewrite.h"

#include "storage/file_read.h"
#include "storage/keep_aside.h"
#include "storage/wiped.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// This is the first line of each copy's header. Together with the canonical path, it tells a copy
// apart from the copy of another file that later got the same device and inode.
const char kMagic[] = "quillock unfinished rewrite\n";
// Larger than any file of this program, header included.
constexpr size_t kMaxCopyBytes = size_t(512) << 20;

std::string quoted(const QString& path)
{
    return "\"" + QDir::toNativeSeparators(path).toStdString() + "\"";
}

// canonicalFilePath resolves links and is empty for a path that does not exist; the absolute path
// is used then. Keeping and finishing both build the header with this function, so the two headers
// compare equal.
QString canonical(const QString& path)
{
    const QString whole = QFileInfo(path).canonicalFilePath();
    return whole.isEmpty() ? QFileInfo(path).absoluteFilePath() : whole;
}

#ifdef Q_OS_UNIX

// The copy is found again by the file's device and inode, which a rewrite
// in place keeps, and checked against its path.
QString copyPathFor(const struct stat& st)
{
    // The device and inode are written in hex; for example, device 0x803 and inode 0x1a2b give
    // ".../803-1a2b".
    return UnfinishedRewritesFolder() + QLatin1Char('/') + QString::number(quint64(st.st_dev), 16)
        + QLatin1Char('-') + QString::number(quint64(st.st_ino), 16);
}

// mkpath also makes the missing parents. Only the last two levels are restricted to the owner.
bool makeFolder(QString* reason)
{
    const QString folder = UnfinishedRewritesFolder();
    if (!QDir().mkpath(folder)) {
        *reason = QStringLiteral("The folder %1 cannot be made.").arg(QString::fromStdString(quoted(folder)));
        return false;
    }
    // Both levels are ours, and the copies hold what the data files hold.
    for (const QString& level : {QFileInfo(folder).absolutePath(), folder})
        ::chmod(QFile::encodeName(level).constData(), 0700);
    return true;
}

// O_TRUNC empties the file first, so a write cut short leaves a beginning of the new bytes; that
// is what FinishUnfinishedRewrite tests for. O_NOFOLLOW refuses a link as the last component.
// O_NONBLOCK keeps open from waiting on a FIFO, which fstat then turns away.
WriteResult writeInPlace(const QString& path, const std::string& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return {WriteStatus::OpenFailed, SystemErrorText(errno)};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {WriteStatus::NotRegularFile, QStringLiteral("It is not a regular file.")};
    }
    int error = 0;
    // Partial writes continue from where they stopped, and EINTR is retried; any other error ends
    // the loop.
    for (size_t done = 0; done < bytes.size() && error == 0;) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            done += static_cast<size_t>(n);
    }
    // The data is synced before success is reported, so the copy is removed only after the new
    // content has reached the disk. A failure from close is reported too.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error)
        return {WriteStatus::WriteFailed, SystemErrorText(error)};
    return {};
}

#endif

} // namespace

QString UnfinishedRewritesFolder()
{
    // A relative XDG_STATE_HOME is ignored, as the XDG base directory rules require.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/quillock/unfinished"));
}

#ifdef Q_OS_UNIX

// The order matters: keep the copy, rewrite in place, then remove the copy. If the copy cannot be
// kept, the file is not touched at all.
WriteResult RewriteInPlaceKeepingACopy(const QString& path, const std::string& bytes)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {WriteStatus::OpenFailed, SystemErrorText(errno)};
    if (!S_ISREG(st.st_mode))
        return {WriteStatus::NotRegularFile, QStringLiteral("It is not a regular file.")};
    const QString refusal = QStringLiteral(
        "The folder takes no new files, so the file could only be rewritten in place, and no copy of the save "
        "could be kept first in %1: ");
    QString reason;
    if (!makeFolder(&reason))
        return {WriteStatus::OpenFailed, refusal.arg(QString::fromStdString(quoted(UnfinishedRewritesFolder()))) + reason};
    // The stat is taken before writing. A rewrite in place keeps the inode, so the next start
    // derives the same copy name.
    const QString copy = copyPathFor(st);
    const std::string header = kMagic + QFile::encodeName(canonical(path)).toStdString() + '\n';
    WipedString content;
    content.text.reserve(header.size() + bytes.size());
    content.text.append(header).append(bytes);
    WriteOptions options;
    options.ownerOnly = true;
    const WriteResult kept = WriteFileAtomically(copy, content.text, options);
    if (!kept.ok())
        return {WriteStatus::OpenFailed, refusal.arg(QString::fromStdString(quoted(UnfinishedRewritesFolder()))) + kept.reason};
    // After a failure the copy is deliberately left in place, and its path is added to the reason.
    WriteResult written = writeInPlace(path, bytes);
    if (!written.ok()) {
        written.reason += QStringLiteral(" The whole save is kept in %1; the next start finishes it.")
                              .arg(QString::fromStdString(quoted(copy)));
        return written;
    }
    ::unlink(QFile::encodeName(copy).constData());
    return {};
}

void FinishUnfinishedRewrite(const QString& path, MessageSink& sink)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    const QString copy = copyPathFor(st);
    if (QFileInfo::exists(UnfinishedRewritesFolder()))
        RemoveLeftoverTemporaryFiles(copy); // of a copy whose keeping was cut short
    const std::string name = quoted(QFileInfo(path).fileName());
    // A missing copy is the usual case: nothing was cut short, so nothing is reported.
    FileReadResult kept = ReadRegularFile(copy, kMaxCopyBytes);
    if (kept.status == ReadStatus::Missing)
        return;
    if (!kept.ok()) {
        sink.error("The last save of " + name + " was cut short, and the copy kept of it in " + quoted(copy)
                   + " cannot be read: " + ReadFailureReason(kept).toStdString());
        return;
    }
    const std::string expectedHeader = kMagic + QFile::encodeName(canonical(path)).toStdString() + '\n';
    if (kept.bytes.compare(0, expectedHeader.size(), expectedHeader) != 0)
        return; // the copy of another file that once had this device and inode
    const std::string_view whole = std::string_view(kept.bytes).substr(expectedHeader.size());

    // The same size bound applies here, since the file can be no larger than its saved content.
    const FileReadResult now = ReadRegularFile(path, kMaxCopyBytes);
    if (!now.ok()) {
        sink.error("The last save of " + name + " was cut short, and the file cannot be read to finish it: "
                   + ReadFailureReason(now).toStdString() + " The whole save is kept in " + quoted(copy) + ".");
        return;
    }
    // A rewrite cut short leaves a beginning of the new content; anything
    // else was written by someone else since, and is not overwritten.
    if (whole.substr(0, now.bytes.size()) != now.bytes) {
        // The copy is removed only if setting it aside worked; the message names whichever path
        // still holds the save.
        const KeptAside aside = KeepFileAside(copy, QStringLiteral(".kept"));
        if (aside.ok())
            ::unlink(QFile::encodeName(copy).constData());
        sink.inform("The last save of " + name + " was cut short, and the file has been changed since. "
                    "Quillock's last save of it is kept in " + quoted(aside.ok() ? aside.path : copy) + ".");
        return;
    }
    // If the file equals the whole saved content, only the removal was missed, and the copy goes
    // without a message. If the saved content is 10 bytes and the file holds the first 4, all 10
    // are rewritten.
    if (now.bytes.size() != whole.size()) {
        const WriteResult finished = writeInPlace(path, WipedString(std::string(whole)).text);
        if (!finished.ok()) {
            sink.error("The last save of " + name + " was cut short, and it could not be finished: "
                       + finished.reason.toStdString() + " The whole save is kept in " + quoted(copy) + ".");
            return;
        }
        sink.inform("The last save of " + name + " was cut short. It has been finished from the copy "
                    "Quillock kept in " + quoted(copy) + ".");
    }
    ::unlink(QFile::encodeName(copy).constData());
}

#else

// Callers always get OpenFailed here, so a folder that takes no new files cannot be saved into.
WriteResult RewriteInPlaceKeepingACopy(const QString&, const std::string&)
{
    return {WriteStatus::OpenFailed, QStringLiteral("The folder takes no new files.")};
}

// Nothing is ever kept on these systems, so there is nothing to finish.
void FinishUnfinishedRewrite(const QString&, MessageSink&)
{
}

#endif
