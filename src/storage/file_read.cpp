/*
 * Reads a whole regular file into memory up to a size limit and words its failures for a person.
 * On Unix the file is opened without waiting, then checked with fstat on the same descriptor, so
 * its type and size belong to the file actually opened. It is read into a buffer that is grown by
 * hand so each discarded buffer is wiped. On other systems QFile reads one byte past the limit to
 * detect an overlong file. ReadWholeFile applies a 16 MiB limit and fills in the reason, and the
 * destructor wipes the bytes.
 */
#include "storage/file_read.h"

#include "storage/wiped.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

FileReadResult::~FileReadResult()
{
    Wipe(bytes);
}

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString ReadFailureReason(const FileReadResult& result)
{
    switch (result.status) {
    case ReadStatus::Read:
        return {};
    case ReadStatus::Missing:
        // The non-Unix reader reports Missing without a reason, so ENOENT's text supplies one.
        return result.reason.isEmpty() ? SystemErrorText(ENOENT) : result.reason;
    case ReadStatus::NotRegularFile:
        return QStringLiteral("It is not a regular file.");
    case ReadStatus::TooLarge:
        return QStringLiteral("It is too large to be a file of this program.");
    case ReadStatus::Failed:
        break;
    }
    return result.reason;
}

#ifdef Q_OS_UNIX

FileReadResult ReadRegularFile(const QString& path, size_t maxBytes)
{
    FileReadResult result;
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for good.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        result.reason = SystemErrorText(errno);
        return result;
    }
    struct stat st {};
    // Status stays Failed, as set by the default constructor.
    if (::fstat(fd, &st) != 0) {
        result.reason = SystemErrorText(errno);
        ::close(fd);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        result.status = ReadStatus::NotRegularFile;
        return result;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        result.status = ReadStatus::TooLarge;
        return result;
    }
    // The size may change while we read: read to the end, but never past the limit.
    result.bytes.resize(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
        // A full buffer means the file grew while being read. It grows to min(maxBytes+1,
        // got*2+4096): with got=11 and maxBytes=100, that is 26. A full buffer of maxBytes+1 bytes
        // means TooLarge.
        if (got == result.bytes.size()) {
            if (got > maxBytes) {
                ::close(fd);
                result.bytes.clear();
                result.status = ReadStatus::TooLarge;
                return result;
            }
            // Grown by hand: a string that grows leaves its old buffer unwiped.
            std::string larger(std::min(maxBytes + 1, got * 2 + 4096), '\0');
            std::memcpy(larger.data(), result.bytes.data(), got);
            Wipe(result.bytes);
            result.bytes = std::move(larger);
        }
        const ssize_t n = ::read(fd, result.bytes.data() + got, result.bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.reason = SystemErrorText(errno);
            result.bytes.clear();
            ::close(fd);
            return result;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got > maxBytes) {
        result.bytes.clear();
        result.status = ReadStatus::TooLarge;
        return result;
    }
    result.bytes.resize(got);
    result.status = ReadStatus::Read;
    return result;
}

#else

FileReadResult ReadRegularFile(const QString& path, size_t maxBytes)
{
    FileReadResult result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.status = ReadStatus::Missing;
        return result;
    }
    if (!info.isFile()) {
        result.status = ReadStatus::NotRegularFile;
        return result;
    }
    if (static_cast<unsigned long long>(info.size()) > maxBytes) {
        result.status = ReadStatus::TooLarge;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.reason = file.errorString();
        return result;
    }
    // Asking for maxBytes+1 catches a file that grew after the size check.
    QByteArray data = file.read(static_cast<qint64>(maxBytes) + 1);
    if (file.error() != QFileDevice::NoError) {
        result.reason = file.errorString();
        return result;
    }
    if (static_cast<size_t>(data.size()) > maxBytes) {
        result.status = ReadStatus::TooLarge;
        return result;
    }
    result.bytes = data.toStdString();
    // The QByteArray copy holds the same bytes, so it is wiped as well.
    Wipe(data);
    result.status = ReadStatus::Read;
    return result;
}

#endif

FileReadResult ReadWholeFile(const QString& path)
{
    // 16 << 20 is 16 MiB.
    FileReadResult result = ReadRegularFile(path, size_t(16) << 20);
    if (!result.ok())
        result.reason = ReadFailureReason(result);
    return result;
}
