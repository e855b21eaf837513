#include "storage/version_history.h"

#include "storage/atomic_write.h"
#include "storage/file_read.h"
#include "storage/keep_aside.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const char kNamePrefix[] = "Info-";
const char kNameSuffix[] = ".cfb";
const char kTimeFormat[] = "yyyyMMdd-HHmmss-zzz";
// "Info-" + "yyyyMMdd-HHmmss-zzz" + ".cfb"
constexpr int kTimeLength = 19;
constexpr int kNameLength = 5 + kTimeLength + 4;
constexpr int kMaxFreeNames = 10000;

qint64 systemNow()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

VersionHistory::VersionHistory(const QString& infoFilePath, Clock clock)
    : infoFilePath_(infoFilePath)
    , folder_(QFileInfo(infoFilePath).absoluteDir().filePath(QString::fromLatin1(FolderName)))
    , clock_(clock ? std::move(clock) : Clock(systemNow))
{
}

QString VersionHistory::versionName(qint64 ms)
{
    return QLatin1String(kNamePrefix)
        + QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QLatin1String(kTimeFormat))
        + QLatin1String(kNameSuffix);
}

std::optional<qint64> VersionHistory::versionTime(const QString& name)
{
    if (name.size() != kNameLength || !name.startsWith(QLatin1String(kNamePrefix))
        || !name.endsWith(QLatin1String(kNameSuffix)))
        return std::nullopt;
    const QString time = name.mid(5, kTimeLength);
    for (int i = 0; i < time.size(); ++i) {
        const bool dash = i == 8 || i == 15;
        if (dash ? time[i] != QLatin1Char('-') : !(time[i] >= QLatin1Char('0') && time[i] <= QLatin1Char('9')))
            return std::nullopt;
    }
    // By hand: every save reads the whole folder's names, and a parse by
    // format costs many times this.
    auto number = [&time](int from, int length) {
        int n = 0;
        for (int i = from; i < from + length; ++i)
            n = n * 10 + (time[i].unicode() - '0');
        return n;
    };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const QTime clock(number(9, 2), number(11, 2), number(13, 2), number(16, 3));
    if (!date.isValid() || !clock.isValid())
        return std::nullopt;
    return QDateTime(date, clock, Qt::UTC).toMSecsSinceEpoch();
}

std::vector<qint64> VersionHistory::versionsToPrune(std::vector<qint64> times, qint64 now)
{
    std::sort(times.begin(), times.end(), std::greater<qint64>());
    std::vector<qint64> pruned;
    int ofLastDay = 0;
    std::map<qint64, bool> dayTaken; // days (UTC) whose newest version is kept
    for (size_t i = 0; i < times.size(); ++i) {
        const qint64 t = times[i];
        const qint64 age = now - t;
        bool keep = false;
        if (i == 0) {
            keep = true; // the newest stays, however old
            if (age < DayMs)
                ++ofLastDay;
            else
                dayTaken[t / DayMs] = true;
        } else if (age < DayMs) {
            keep = ++ofLastDay <= MaxVersionsOfLastDay;
        } else if (age < qint64(DaysKept) * DayMs) {
            bool& taken = dayTaken[t / DayMs];
            keep = !taken;
            taken = true;
        }
        if (!keep)
            pruned.push_back(t);
    }
    return pruned;
}

#ifdef Q_OS_UNIX

namespace {

// The folder holds every earlier version, scrambled only. A copy tool or a
// restore from a backup may have made it readable by others: put it back to
// owner-only, but only when it is a real folder of this user (the folder
// opened without following a link, then looked at, so a link swapped in
// meanwhile is never followed). Files moved in keep their own mode, so the
// folder is what keeps them private.
void makeOwnerOnly(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        (void)::fchmod(fd, st.st_mode & 07700);
    ::close(fd);
}

} // namespace

bool VersionHistory::ensureFolder(QString* reason)
{
    const QByteArray name = QFile::encodeName(folder_);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            makeOwnerOnly(name);
            return true;
        }
        if (S_ISLNK(st.st_mode)) {
            *reason = QStringLiteral("\"%1\" is a link to another place, which Quillock does not follow.")
                          .arg(QString::fromLatin1(FolderName));
            return false;
        }
        *reason = QStringLiteral("\"%1\" is not a folder.").arg(QString::fromLatin1(FolderName));
        return false;
    }
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        *reason = SystemErrorText(errno);
        return false;
    }
    SyncFolderOf(folder_);
    return true;
}

namespace {

// Moves `from` to `to` when nothing is there: 0, or why not.
int moveNoReplace(const QString& from, const QString& to)
{
    const int error = RenameNoReplace(QFile::encodeName(from), QFile::encodeName(to));
    if (error == 0) {
        SyncFolderOf(to);
        SyncFolderOf(from);
    }
    return error;
}

QString moveFailure(int error)
{
    return SystemErrorText(error);
}

// The file a rename is about to replace, kept under the version's name by a
// second link to it: once renamed over, its inode is the version, whole, at
// the cost of one name. Only a file of this user that is owner-only already,
// since a version must be; anything else (or another file system) is copied.
bool linkAsVersion(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    struct stat st {};
    if (::lstat(source.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & 07777) != (S_IRUSR | S_IWUSR))
        return false;
    return ::link(source.constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

#else

bool VersionHistory::ensureFolder(QString* reason)
{
    const QFileInfo info(folder_);
    if (info.isDir() && !info.isSymLink())
        return true;
    if (info.exists() || info.isSymLink()) {
        *reason = QStringLiteral("\"%1\" is not a folder.").arg(QString::fromLatin1(FolderName));
        return false;
    }
    if (!QDir().mkdir(folder_)) {
        *reason = QStringLiteral("The folder could not be made.");
        return false;
    }
    QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

namespace {

// No atomic form here; the folder lock keeps a second copy away meanwhile.
int moveNoReplace(const QString& from, const QString& to)
{
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return EEXIST;
    return QFile::rename(from, to) ? 0 : -1;
}

QString moveFailure(int)
{
    return QStringLiteral("The file could not be moved.");
}

bool linkAsVersion(const QString&, const QString&)
{
    return false;
}

} // namespace

#endif

KeptAside VersionHistory::moveIn(const QString& path)
{
    KeptAside result;
    result.status = AsideStatus::Failed;
    if (!ensureFolder(&result.reason))
        return result;
    const QString base = QDir(folder_).filePath(QFileInfo(path).fileName());
    int error = EEXIST;
    for (int n = 0; n < kMaxFreeNames && error == EEXIST; ++n) {
        const QString to = n == 0 ? base : base + QLatin1Char('.') + QString::number(n);
        error = moveNoReplace(path, to);
        if (error == 0) {
            result.status = AsideStatus::Kept;
            result.path = to;
            return result;
        }
    }
    result.reason = moveFailure(error);
    return result;
}

bool VersionHistory::keepBeforeReplacing(const std::string& replacement, MessageSink& sink)
{
    const FileReadResult current = ReadRegularFile(infoFilePath_, MaxStoredInfoFileBytes);
    if (current.status == ReadStatus::Missing || (current.ok() && current.bytes == replacement))
        return true; // nothing is replaced
    return keep(&current, QString(), sink);
}

void VersionHistory::keepOnWrite(const std::string& replacement, MessageSink& sink, WriteOptions& options,
                                 bool knownToDiffer)
{
    // Read before the write when it must be: the file at the name then is
    // still the one replaced.
    std::shared_ptr<FileReadResult> current;
    if (!knownToDiffer) {
        current = std::make_shared<FileReadResult>(ReadRegularFile(infoFilePath_, MaxStoredInfoFileBytes));
        if (current->status == ReadStatus::Missing || (current->ok() && current->bytes == replacement))
            return; // nothing is replaced
    }
    // Between the new file's sync and its rename no message may wait for
    // a person: a failure is told once the write is over.
    struct Step {
        QString linkedAs;
        std::string notice;
    };
    auto step = std::make_shared<Step>();
    options.beforeReplace = [this, current, step, &sink](const QString& replaced, bool byRename) {
        keep(current.get(), byRename ? replaced : QString(), sink, &step->linkedAs, &step->notice);
    };
    options.afterReplace = [this, step, &sink] {
        if (!step->linkedAs.isEmpty()) {
            SyncFolderOf(step->linkedAs);
            prune();
        }
        if (!step->notice.empty())
            sink.inform(step->notice);
    };
}

bool VersionHistory::keep(const FileReadResult* current, const QString& linkFrom, MessageSink& sink, QString* linkedAs,
                          std::string* laterNotice)
{
    QString reason;
    bool kept = false;
    FileReadResult readHere;
    if (current && !current->ok()) {
        reason = ReadFailureReason(*current);
    } else if (ensureFolder(&reason)) {
        const QDir dir(folder_);
        // A free name: two saves within one millisecond get the next one.
        qint64 at = clock_();
        QString target;
        for (int n = 0; n < kMaxFreeNames; ++n, ++at) {
            target = dir.filePath(versionName(at));
            const QFileInfo info(target);
            if (!info.exists() && !info.isSymLink())
                break;
        }
        if (linkedAs && !linkFrom.isEmpty() && linkAsVersion(linkFrom, target)) {
            *linkedAs = target;
            return true;
        }
        if (!current) {
            readHere = ReadRegularFile(infoFilePath_, MaxStoredInfoFileBytes);
            if (readHere.status == ReadStatus::Missing)
                return true; // gone meanwhile: nothing is replaced
            current = &readHere;
        }
        RemoveLeftoverTemporaryFilesIn(folder_); // of a copy whose write was killed
        WriteOptions options;
        options.ownerOnly = true;
        options.refuseSpecialTarget = true;
        if (current->ok()) {
            const WriteResult written = WriteFileAtomically(target, current->bytes, options);
            kept = written.ok();
            if (!kept)
                reason = written.reason;
        } else {
            reason = ReadFailureReason(*current);
        }
    }
    if (!kept) {
        if (!failureTold_) {
            failureTold_ = true;
            const std::string notice = "An earlier version of the info file could not be kept in the folder \""
                + std::string(FolderName) + "\": " + reason.toStdString() + "\n\nSaving goes on without it.";
            if (laterNotice)
                *laterNotice = notice;
            else
                sink.inform(notice);
        }
        return false;
    }
    prune();
    return true;
}

void VersionHistory::prune()
{
    const QDir dir(folder_);
    std::map<qint64, QString> byTime;
    // Names only: the listing itself leaves out links and special files.
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden)) {
        if (const auto t = versionTime(name))
            byTime[*t] = dir.filePath(name);
    }
    std::vector<qint64> times;
    times.reserve(byTime.size());
    for (const auto& kv : byTime)
        times.push_back(kv.first);
    for (const qint64 t : versionsToPrune(std::move(times), clock_()))
        QFile::remove(byTime[t]);
}
