/*
 * Finds the copies of the info file that sync tools, file managers and this program leave in the
 * data folder and its versions folder, says what each is, and reads one with the info file's own
 * reader. Each name is tried against a list of exact rules in order, and the first rule that takes
 * it gives the copy's kind. For some kinds it also gives the date, time and person the name
 * carries, which fillFromName turns into a time. A copy whose name gives no time takes its file's
 * last change instead, and every list comes back newest first. ReadInfoCopy opens one copy, with a
 * key when it is protected, and gathers what the parser says into the copy's problems.
 */
#include "storage/info_copies.h"

#include "storage/data_folder_names.h"
#include "storage/file_read.h"
#include "storage/name_reader.h"
#include "storage/version_history.h"
#include "storage/wiped.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace {

// What a copy's name says: its kind, and the parts that give its time and origin.
struct NameParts {
    CopyKind kind;
    // Views into the name being read, valid only while that string lives; fillFromName copies what
    // it keeps.
    QStringView date;
    QStringView time;
    QStringView origin;
};
using NameRule = std::optional<NameParts> (*)(QStringView);

bool takeInfoExtension(NameReader& name)
{
    // Either extension the info file's name may end in.
    return name.takeOneOf({QLatin1String(".cfb"), QLatin1String(".qlock")});
}

// The end of a name "Info (...).cfb": the closing bracket and the extension.
bool takeBracketedEnd(NameReader& name)
{
    // Read from the name's end, so that the text before the bracket may hold anything.
    return name.takeBackOneOf({QLatin1String(").cfb"), QLatin1String(").qlock")});
}

// "Info.cfb" and a kept-aside suffix, then ".N" or nothing; Info.qlock likewise.
std::optional<NameParts> keptAsideName(QStringView fileName)
{
    // A fresh reader for each suffix, so that the second try starts at the name's beginning
    // whatever the first one took.
    for (const auto& [kind, suffix] : {std::pair{CopyKind::Damaged, DamagedCopySuffix},
                                       std::pair{CopyKind::Changed, ChangedCopySuffix}}) {
        NameReader name(fileName);
        if (name.take(QLatin1String("Info")) && takeInfoExtension(name) && name.take(QLatin1String(suffix))
            && name.takeCopyNumberToEnd())
            return NameParts{kind, {}, {}, {}};
    }
    return std::nullopt;
}

// Syncthing puts its mark before the last extension, also of a copy another
// device kept aside ("Info.cfb.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.changed").
std::optional<NameParts> syncthingName(QStringView fileName)
{
    NameReader name(fileName);
    if (!name.take(QLatin1String("Info")))
        return std::nullopt;
    // The extension is optional here: in "Info.sync-conflict-…-DEVICE.cfb" it trails the mark
    // instead, and a kept-aside suffix is only looked for after an extension.
    if (takeInfoExtension(name))
        name.takeOneOf({QLatin1String(DamagedCopySuffix), QLatin1String(ChangedCopySuffix)});
    if (!name.take(QLatin1String(".sync-conflict-")))
        return std::nullopt;
    const QStringView date = name.takeDigits(8);
    if (date.isEmpty() || !name.take(QLatin1String("-")))
        return std::nullopt;
    const QStringView time = name.takeDigits(6);
    if (time.isEmpty() || !name.take(QLatin1String("-")))
        return std::nullopt;
    // The device is the upper-case letters and digits up to the next dot. What follows that dot
    // must be a number or one of the listed extensions and suffixes.
    const qsizetype dot = name.rest().indexOf(QLatin1Char('.'));
    const auto deviceChar = [](QChar c) { return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || NameReader::isDigit(c); };
    if (dot < 0 || !NameReader::allAre(name.rest().left(dot), deviceChar))
        return std::nullopt;
    const QStringView extension = name.rest().mid(dot + 1);
    if (!NameReader::allDigits(extension) && extension != QLatin1String("cfb") && extension != QLatin1String("qlock")
        && extension != QLatin1String("damaged") && extension != QLatin1String("changed"))
        return std::nullopt;
    // No origin: the device in the name is the winner's, not the copy's maker.
    return NameParts{CopyKind::SyncConflict, date, time, {}};
}

// Nextcloud, ownCloud: "Info (conflicted copy YYYY-MM-DD HHMMSS).cfb".
std::optional<NameParts> nextcloudName(QStringView fileName)
{
    NameReader name(fileName);
    if (!name.take(QLatin1String("Info (conflicted copy ")))
        return std::nullopt;
    const QStringView date = name.takeDate();
    if (date.isEmpty() || !name.take(QLatin1String(" ")))
        return std::nullopt;
    const QStringView time = name.takeDigits(6);
    // atEnd keeps out names with anything after the extension.
    if (time.isEmpty() || !takeBracketedEnd(name) || !name.atEnd())
        return std::nullopt;
    return NameParts{CopyKind::ConflictedCopy, date, time, {}};
}

// Dropbox: "Info (NAME's conflicted copy YYYY-MM-DD).cfb", with " (N)" after
// the date for a further copy of the day. NAME may hold anything, even
// "'s conflicted copy": the name is read from its end.
std::optional<NameParts> dropboxName(QStringView fileName)
{
    NameReader name(fileName);
    if (!name.take(QLatin1String("Info (")) || !takeBracketedEnd(name))
        return std::nullopt;
    // The " (N)" is tried on a copy of the reader, and kept only when all three steps match. For
    // "Info (NAME's conflicted copy YYYY-MM-DD (2)).cfb" the rest ends "(2)": ")", "2" and " ("
    // come off, and the date is read next. Without such a tail the date is read from the untouched
    // end.
    NameReader numbered = name;
    if (numbered.takeBack(QLatin1Char(')')) && !numbered.takeBackSomeDigits().isEmpty()
        && numbered.takeBack(QLatin1String(" (")))
        name = numbered;
    const QStringView date = name.takeBackDate();
    // Either an ASCII apostrophe or the typographic one (U+2019) may come before "s". atEnd
    // refuses an empty NAME, and what is left is the name.
    if (date.isEmpty() || !name.takeBack(QLatin1String("s conflicted copy "))
        || !(name.takeBack(QLatin1Char('\'')) || name.takeBack(QChar(0x2019))) || name.atEnd())
        return std::nullopt;
    return NameParts{CopyKind::NamedConflict, date, {}, name.rest()};
}

// A file manager's second copy: "Info (N).cfb".
std::optional<NameParts> duplicateName(QStringView fileName)
{
    NameReader name(fileName);
    if (!name.take(QLatin1String("Info (")) || name.takeSomeDigits().isEmpty() || !takeBracketedEnd(name)
        || !name.atEnd())
        return std::nullopt;
    return NameParts{CopyKind::Duplicate, {}, {}, {}};
}

// unison -copyonconflict: "Info (conflict_on_YYYY-MM-DD...).cfb", or
// "(conflict_N_on_...": any text after the date but brackets and slashes.
std::optional<NameParts> unisonName(QStringView fileName)
{
    NameReader name(fileName);
    if (!name.take(QLatin1String("Info (conflict")))
        return std::nullopt;
    // "conflict" must be followed by "_on_" or by "_N_on_" with at least one digit.
    if (!name.take(QLatin1String("_on_"))
        && !(name.take(QLatin1String("_")) && !name.takeSomeDigits().isEmpty() && name.take(QLatin1String("_on_"))))
        return std::nullopt;
    const QStringView date = name.takeDate();
    if (date.isEmpty() || !takeBracketedEnd(name))
        return std::nullopt;
    // The rest is the text between the date and the closing bracket.
    for (const QChar c : name.rest()) {
        if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('/'))
            return std::nullopt;
    }
    return NameParts{CopyKind::UnisonConflict, date, {}, {}};
}

// Exact, case-true names; the first rule that takes a name says what it is.
const NameRule nameRules[] = {keptAsideName, syncthingName, nextcloudName,
                              dropboxName, duplicateName, unisonName};

// Sync tools name their copies in the local time of the machine that made them.
qint64 localTime(QStringView date, const QString& dateFormat, QStringView time, const QString& timeFormat)
{
    // With no zone in the format, Qt reads the text as this machine's local time. An impossible
    // date or time, such as month 13, gives 0.
    const QDateTime at = QDateTime::fromString(date.toString() + QLatin1Char(' ') + time.toString(),
                                               dateFormat + QLatin1Char(' ') + timeFormat);
    return at.isValid() ? at.toMSecsSinceEpoch() : 0;
}

void fillFromName(InfoCopy& copy, const NameParts& parts)
{
    // Names that give only a date are timed at the start of that day.
    const QString midnight = QStringLiteral("000000");
    switch (copy.kind) {
    case CopyKind::SyncConflict:
        copy.time = localTime(parts.date, QStringLiteral("yyyyMMdd"), parts.time, QStringLiteral("HHmmss"));
        break;
    case CopyKind::UnisonConflict:
        copy.time = localTime(parts.date, QStringLiteral("yyyy-MM-dd"), midnight, QStringLiteral("HHmmss"));
        break;
    case CopyKind::ConflictedCopy:
        copy.time = localTime(parts.date, QStringLiteral("yyyy-MM-dd"), parts.time, QStringLiteral("HHmmss"));
        break;
    case CopyKind::NamedConflict:
        copy.time = localTime(parts.date, QStringLiteral("yyyy-MM-dd"), midnight, QStringLiteral("HHmmss"));
        copy.origin = parts.origin.toString();
        break;
    default:
        break;
    }
    // A failed parse leaves 0, which counts as no time, so the file's own time is taken later.
    copy.timeFromName = copy.time != 0;
}

void takeFileTime(InfoCopy& copy, const QFileInfo& entry)
{
    // The file's last change is used only when the name gave no time.
    if (!copy.timeFromName)
        copy.time = entry.lastModified().toMSecsSinceEpoch();
}

void sortNewestFirst(std::vector<InfoCopy>& copies)
{
    // Stable sort: copies with equal times keep their listing order, by name and with the data
    // folder's copies before the versions folder's.
    std::stable_sort(copies.begin(), copies.end(),
                     [](const InfoCopy& a, const InfoCopy& b) { return a.time > b.time; });
}

QFileInfoList filesOf(const QString& folder)
{
    // Files only, hidden and system ones included, links left out, in name order.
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
    // The rules are tried in the order of nameRules, and a name one rule takes is never offered to
    // the next.
    for (const NameRule rule : nameRules) {
        const std::optional<NameParts> parts = rule(fileName);
        if (!parts)
            continue;
        InfoCopy copy;
        copy.fileName = fileName;
        copy.kind = parts->kind;
        fillFromName(copy, *parts);
        return copy;
    }
    return std::nullopt;
}

std::optional<InfoCopy> ClassifyVersionsFolderName(const QString& fileName)
{
    // Leftovers of a write are not listed. A name that holds a version time is a saved version,
    // and any other file in the folder is a removed copy timed by its last change.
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
    // QFileInfo reports the link itself without following it.
    return QFileInfo(QDir(dataDir).filePath(QString::fromLatin1(VersionHistory::FolderName))).isSymLink();
}

std::vector<InfoCopy> FindInfoCopies(const QString& dataDir)
{
    std::vector<InfoCopy> copies = copiesBeside(dataDir);
    const QString versions = QDir(dataDir).filePath(QString::fromLatin1(VersionHistory::FolderName));
    const QFileInfo folder(versions);
    // The versions folder is read only when it is a real folder and not a link.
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
    // Size and time are read from disk at each call, so a different file later at the same name
    // gives another identity.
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
    // Reached only by a kind value outside the cases above.
    return "copy";
}

std::string DescribeCopy(const InfoCopy& copy)
{
    std::string text = DescribeCopyKind(copy);
    // Saved versions get no time here. Syncthing and Nextcloud copies show the minute because
    // their names give a time of day, and the others show the date only. The local-time display
    // gives back the time the name was written in.
    if (copy.timeFromName && copy.kind != CopyKind::SavedVersion)
        text += " of " + QDateTime::fromMSecsSinceEpoch(copy.time)
                             .toString(copy.kind == CopyKind::SyncConflict || copy.kind == CopyKind::ConflictedCopy
                                           ? QStringLiteral("yyyy-MM-dd HH:mm")
                                           : QStringLiteral("yyyy-MM-dd"))
                             .toStdString();
    return text;
}

namespace {

// Information and errors go into one list, in the order the parser gives them.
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
    // Bounded by the stored file's limit: a larger file is refused and not read.
    const FileReadResult read = ReadRegularFile(path, MaxStoredInfoFileBytes);
    if (!read.ok()) {
        // Any read failure other than a missing or oversized file counts as a failed open.
        copy.status = read.status == ReadStatus::Missing ? InfoReadStatus::Missing
            : read.status == ReadStatus::TooLarge        ? InfoReadStatus::TooLarge
                                                         : InfoReadStatus::OpenFailed;
        copy.problems.push_back(ReadFailureReason(read).toStdString());
        return copy;
    }
    std::string problem;
    // A protected copy with no key, or a key that does not open it, counts as a failed open with
    // the reason given.
    std::optional<std::string> bytes = InfoBytesOf(read.bytes, key, &problem);
    if (!bytes) {
        copy.status = InfoReadStatus::OpenFailed;
        copy.problems.push_back(problem);
        return copy;
    }
    CollectingSink sink(copy.problems);
    copy.status = ParseInfoFile(*bytes, *copy.tables, sink);
    // The opened bytes hold passwords in the clear and are wiped once parsed.
    Wipe(*bytes);
    return copy;
}
