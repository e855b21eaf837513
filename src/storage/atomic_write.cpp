/*
 * Replaces a file's content in one step: the bytes go to a new temporary file in the same folder,
 * are forced to disk, and are then renamed over the old name, after which the folder itself is
 * synced so the new name lasts. On Unix, replaceFile first follows a link to a regular file, keeps
 * the old file's permission bits unless ownerOnly is set, and may hand the write to
 * inPlaceFallback when the folder refuses new files. On other systems QSaveFile does the same job.
 * WriteFileAtomically wraps beforeReplace so that afterReplace runs only when beforeReplace did,
 * and the leftover cleanup matches the temporary names built here.
 */
#include "storage/atomic_write.h"

#include "storage/data_folder_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

bool writeAll(int fd, const std::string& bytes, int& error)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may store fewer bytes than asked, so the loop resumes at `done`; an interrupted
        // call is simply retried.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The file a save really replaces: the target of a link to a regular file,
// else the name itself (a dangling link or a link to a device is replaced,
// never written through).
QString resolveTarget(const QString& path)
{
    // lstat looks at the link itself, while stat follows it to what it points at.
    struct stat st {};
    if (::lstat(encoded(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    struct stat target {};
    if (::stat(encoded(path).constData(), &target) != 0 || !S_ISREG(target.st_mode))
        return path;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

#endif

} // namespace

QString TemporaryFilePrefix(const QString& path)
{
    return QFileInfo(path).fileName() + QLatin1String(TemporaryFileMarker);
}

#ifdef Q_OS_UNIX

namespace {

WriteResult replaceFile(const QString& requested, const std::string& bytes, const WriteOptions& options)
{
    const QString path = resolveTarget(requested);
    const QByteArray name = encoded(path);

    // A new file or a special target gets 0600. A regular file keeps its mode masked to 07777, so
    // 0100644 becomes 0644.
    mode_t mode = S_IRUSR | S_IWUSR;
    bool existed = false;
    struct stat old {};
    if (::lstat(name.constData(), &old) == 0) {
        existed = true;
        if (!S_ISREG(old.st_mode) && options.refuseSpecialTarget)
            return {WriteStatus::NotRegularFile, QStringLiteral("It is not a regular file.")};
        if (S_ISREG(old.st_mode) && !options.ownerOnly)
            mode = old.st_mode & 07777;
    }

    // The temporary file lies beside the target so the rename stays on one file system. mkostemp
    // overwrites the six X's inside `pattern`, so afterwards `pattern` holds the real name that
    // unlink and rename use.
    QByteArray pattern = encoded(QFileInfo(path).absolutePath() + QLatin1Char('/') + TemporaryFilePrefix(path))
        + "XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        const bool folderRefuses = error == EACCES || error == EPERM || error == EROFS;
        // The fallback applies only when the folder refuses a new entry (permission or read-only),
        // the old file was regular, and the file itself is writable. beforeReplace is told
        // byRename=false because the old bytes are overwritten.
        if (options.inPlaceFallback && folderRefuses && existed && S_ISREG(old.st_mode)
            && ::access(name.constData(), W_OK) == 0) {
            if (options.beforeReplace)
                options.beforeReplace(path, false);
            return options.inPlaceFallback(path, bytes);
        }
        return {WriteStatus::OpenFailed, SystemErrorText(error)};
    }
    // Each failure closes and removes the temporary file, so the target keeps its old content.
    auto fail = [&](int error) -> WriteResult {
        ::close(fd);
        ::unlink(pattern.constData());
        return {WriteStatus::WriteFailed, SystemErrorText(error)};
    };
    int error = 0;
    // fchmod is not masked by the umask, so the copied mode arrives exactly.
    if (::fchmod(fd, mode) != 0)
        return fail(errno);
    if (!writeAll(fd, bytes, error))
        return fail(error);
    // The one sync of the data: it must be on disk before the name points at it.
    if (::fsync(fd) != 0)
        return fail(errno);
    // close can report a write error that was deferred, so its result decides success too.
    if (::close(fd) != 0) {
        error = errno;
        ::unlink(pattern.constData());
        return {WriteStatus::WriteFailed, SystemErrorText(error)};
    }
    // Called only when an existing regular file is about to lose its name; its inode stays as it
    // is.
    if (existed && S_ISREG(old.st_mode) && options.beforeReplace)
        options.beforeReplace(path, true);
    if (::rename(pattern.constData(), name.constData()) != 0) {
        error = errno;
        ::unlink(pattern.constData());
        return {WriteStatus::WriteFailed, SystemErrorText(error)};
    }
    SyncFolderOf(path);
    return {};
}

} // namespace

#else

namespace {

WriteResult replaceFile(const QString& path, const std::string& bytes, const WriteOptions& options)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && options.refuseSpecialTarget)
        return {WriteStatus::NotRegularFile, QStringLiteral("It is not a regular file.")};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {WriteStatus::OpenFailed, file.errorString()};
    // Otherwise QSaveFile's own handling of the existing file's permissions applies.
    if (!info.exists() || options.ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return {WriteStatus::WriteFailed, reason};
    }
    if (info.isFile() && options.beforeReplace)
        options.beforeReplace(path, false);
    if (!file.commit())
        return {WriteStatus::WriteFailed, file.errorString()};
    return {};
}

} // namespace

#endif

WriteResult WriteFileAtomically(const QString& path, const std::string& bytes, const WriteOptions& options)
{
    bool told = false;
    WriteOptions inner = options;
    if (options.beforeReplace) {
        // `told` is captured by reference. This holds because replaceFile runs fully inside this
        // call. afterReplace then follows even if the rename failed after beforeReplace.
        inner.beforeReplace = [&](const QString& replaced, bool byRename) {
            told = true;
            options.beforeReplace(replaced, byRename);
        };
    }
    WriteResult result = replaceFile(path, bytes, inner);
    if (told && options.afterReplace)
        options.afterReplace();
    return result;
}

void SyncFolderOf(const QString& path)
{
#ifdef Q_OS_UNIX
    // The folder is opened read-only only to fsync its entries, and errors are ignored.
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

namespace {

// Compared by hand: a name filter compiles a pattern, and is blind to case.
void removeLeftovers(const QDir& folder, const QString& ofName)
{
    // Hidden and System also list dot-files and special entries; links are skipped, so only plain
    // regular files are removed.
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (IsTemporaryFileName(entry.fileName(), ofName) && !entry.isSymLink() && entry.isFile())
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace

void RemoveLeftoverTemporaryFiles(const QString& path)
{
    removeLeftovers(QFileInfo(path).absoluteDir(), QFileInfo(path).fileName());
}

void RemoveLeftoverTemporaryFilesIn(const QString& folder)
{
    // An empty ofName lets IsTemporaryFileName match the temporary file of any name.
    removeLeftovers(QDir(folder), QString());
}
