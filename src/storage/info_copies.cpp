#include "storage/info_copies.h"

#include "storage/file_read.h"
#include "storage/version_history.h"
#include "storage/wiped.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

struct NameRule {
    CopyKind kind;
    QRegularExpression pattern;
};

// Exact, case-true names. The captured groups give the time and origin:
// see copyFromMatch.
const std::vector<NameRule>& nameRules()
{
    static const std::vector<NameRule> rules = {
        {CopyKind::Damaged, QRegularExpression(QStringLiteral("^Info\\.(?:cfb|qlock)\\.damaged(?:\\.\\d+)?$"))},
        {CopyKind::Changed, QRegularExpression(QStringLiteral("^Info\\.(?:cfb|qlock)\\.changed(?:\\.\\d+)?$"))},
        // Syncthing puts its mark before the last extension, also of a copy
        // another device kept aside ("Info.cfb.sync-conflict-....changed").
        {CopyKind::SyncConflict,
         QRegularExpression(QStringLiteral("^Info(?:\\.(?:cfb|qlock)(?:\\.(?:damaged|changed))?)?"
                                           "\\.sync-conflict-(\\d{8})-(\\d{6})-([A-Z0-9]+)"
                                           "\\.(?:cfb|qlock|damaged|changed|\\d+)$"))},
        {CopyKind::ConflictedCopy,
         QRegularExpression(QStringLiteral("^Info \\(conflicted copy (\\d{4}-\\d{2}-\\d{2}) (\\d{6})\\)\\.(?:cfb|qlock)$"))},
        {CopyKind::NamedConflict,
         QRegularExpression(QStringLiteral("^Info \\((.+)['\u2019]s conflicted copy (\\d{4}-\\d{2}-\\d{2})"
                                           "(?: \\(\\d+\\))?\\)\\.(?:cfb|qlock)$"))},
        {CopyKind::Duplicate, QRegularExpression(QStringLiteral("^Info \\(\\d+\\)\\.(?:cfb|qlock)$"))},
        {CopyKind::UnisonConflict,
         QRegularExpression(QStringLiteral("^Info \\(conflict(?:_\\d+)?_on_(\\d{4}-\\d{2}-\\d{2})[^()/]*\\)\\.(?:cfb|qlock)$"))},
    };
    return rules;
}

// Sync tools name their copies in the local time of the machine that made them.
qint64 localTime(const QString& date, const QString& dateFormat, const QString& time, const QString& timeFormat)
{
    const QDateTime at = QDateTime::fromString(date + QLatin1Char(' ') + time,
                                               dateFormat + QLatin1Char(' ') + timeFormat);
    return at.isValid() ? at.toMSecsSinceEpoch() : 0;
}

void fillFromMatch(InfoCopy& copy, const QRegularExpressionMatch& m)
{
    switch (copy.kind) {
    case CopyKind::SyncConflict:
        copy.time = localTime(m.captured(1), QStringLiteral("yyyyMMdd"), m.captured(2), QStringLiteral("HHmmss"));
        break;
    case CopyKind::UnisonConflict:
        copy.time = localTime(m.captured(1), QStringLiteral("yyyy-MM-dd"), QStringLiteral("000000"),
                              QStringLiteral("HHmmss"));
        break;
    case CopyKind::ConflictedCopy:
        copy.time = localTime(m.captured(1), QStringLiteral("yyyy-MM-dd"), m.captured(2), QStringLiteral("HHmmss"));
        break;
    case CopyKind::NamedConflict:
        copy.time = localTime(m.captured(2), QStringLiteral("yyyy-MM-dd"), QStringLiteral("000000"),
                              QStringLiteral("HHmmss"));
        copy.origin = m.captured(1);
        break;
    default:
        break;
    }
    copy.timeFromName = copy.time != 0;
}

void takeFileTime(InfoCopy& copy, const QFileInfo& entry)
{
    if (!copy.timeFromName)
        copy.time = entry.lastModified().toMSecsSinceEpoch();
}

void sortNewestFirst(std::vector<InfoCopy>& copies)
{
    std::stable_sort(copies.begin(), copies.end(),
                     [](const InfoCopy& a, const InfoCopy& b) { return a.time > b.time; });
}

QFileInfoList filesOf(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
}

std::vector<InfoCopy> copiesBeside(const QString& dataDir)
{
    std::vector<InfoCopy> copies;
    for (const QFileInfo& entry : filesOf(dataDir)) {
        if (auto copy = ClassifyCopyName(entry.fileName())) {
            copy->path = entry.absoluteFilePath();
            takeFileTime(*copy, entry);
            copies.push_back(std::move(*copy));
        }
    }
    return copies;
}

} // namespace

std::optional<InfoCopy> ClassifyCopyName(const QString& fileName)
{
    for (const NameRule& rule : nameRules()) {
        const QRegularExpressionMatch m = rule.pattern.match(fileName);
        if (!m.hasMatch())
            continue;
        InfoCopy copy;
        copy.fileName = fileName;
        copy.kind = rule.kind;
        fillFromMatch(copy, m);
        return copy;
    }
    return std::nullopt;
}

std::optional<InfoCopy> ClassifyVersionsFolderName(const QString& fileName)
{
    if (IsTemporaryFileName(fileName))
        return std::nullopt;
    InfoCopy copy;
    copy.fileName = fileName;
    if (const auto t = VersionHistory::versionTime(fileName)) {
        copy.kind = CopyKind::SavedVersion;
        copy.time = *t;
        copy.timeFromName = true;
    } else {
        copy.kind = CopyKind::RemovedCopy;
    }
    return copy;
}

std::vector<InfoCopy> FindCopiesBesideInfoFile(const QString& dataDir)
{
    std::vector<InfoCopy> copies = copiesBeside(dataDir);
    sortNewestFirst(copies);
    return copies;
}

bool VersionsFolderIsLink(const QString& dataDir)
{
    return QFileInfo(QDir(dataDir).filePath(QString::fromLatin1(VersionHistory::FolderName))).isSymLink();
}

std::vector<InfoCopy> FindInfoCopies(const QString& dataDir)
{
    std::vector<InfoCopy> copies = copiesBeside(dataDir);
    const QString versions = QDir(dataDir).filePath(QString::fromLatin1(VersionHistory::FolderName));
    const QFileInfo folder(versions);
    if (folder.isDir() && !folder.isSymLink()) {
        for (const QFileInfo& entry : filesOf(versions)) {
            if (auto copy = ClassifyVersionsFolderName(entry.fileName())) {
                copy->path = entry.absoluteFilePath();
                takeFileTime(*copy, entry);
                copies.push_back(std::move(*copy));
            }
        }
    }
    sortNewestFirst(copies);
    return copies;
}

QString CopyIdentity(const InfoCopy& copy)
{
    const QFileInfo info(copy.path);
    return copy.fileName + QLatin1Char('\n') + QString::number(info.size()) + QLatin1Char('\n')
        + QString::number(info.lastModified().toMSecsSinceEpoch());
}

std::string DescribeCopyKind(const InfoCopy& copy)
{
    switch (copy.kind) {
    case CopyKind::SavedVersion:
        return "saved version";
    case CopyKind::RemovedCopy:
        return "removed copy";
    case CopyKind::Damaged:
        return "kept as damaged";
    case CopyKind::Changed:
        return "changed elsewhere";
    case CopyKind::SyncConflict:
        return "Syncthing conflict copy";
    case CopyKind::ConflictedCopy:
        return "Nextcloud conflict copy";
    case CopyKind::NamedConflict:
        return "Dropbox conflict copy from " + copy.origin.toStdString();
    case CopyKind::Duplicate:
        return "duplicate";
    case CopyKind::UnisonConflict:
        return "unison conflict copy";
    }
    return "copy";
}

std::string DescribeCopy(const InfoCopy& copy)
{
    std::string text = DescribeCopyKind(copy);
    if (copy.timeFromName && copy.kind != CopyKind::SavedVersion)
        text += " of " + QDateTime::fromMSecsSinceEpoch(copy.time)
                             .toString(copy.kind == CopyKind::SyncConflict || copy.kind == CopyKind::ConflictedCopy
                                           ? QStringLiteral("yyyy-MM-dd HH:mm")
                                           : QStringLiteral("yyyy-MM-dd"))
                             .toStdString();
    return text;
}

namespace {

class CollectingSink : public MessageSink {
public:
    explicit CollectingSink(std::vector<std::string>& to) : to_(to) {}
    void inform(const std::string& text) override { to_.push_back(text); }
    void error(const std::string& text) override { to_.push_back(text); }

private:
    std::vector<std::string>& to_;
};

} // namespace

ReadCopy ReadInfoCopy(const QString& path, const ProtectionKey* key)
{
    ReadCopy copy;
    copy.tables = std::make_unique<ItemTables>();
    const FileReadResult read = ReadRegularFile(path, MaxStoredInfoFileBytes);
    if (!read.ok()) {
        copy.status = read.status == ReadStatus::Missing ? InfoReadStatus::Missing
            : read.status == ReadStatus::TooLarge        ? InfoReadStatus::TooLarge
                                                         : InfoReadStatus::OpenFailed;
        copy.problems.push_back(ReadFailureReason(read).toStdString());
        return copy;
    }
    std::string problem;
    std::optional<std::string> bytes = InfoBytesOf(read.bytes, key, &problem);
    if (!bytes) {
        copy.status = InfoReadStatus::OpenFailed;
        copy.problems.push_back(problem);
        return copy;
    }
    CollectingSink sink(copy.problems);
    copy.status = ParseInfoFile(*bytes, *copy.tables, sink);
    Wipe(*bytes);
    return copy;
}
