#pragma once

#include <QDir>
#include <QString>
#include <cstddef>

// The names of the files this program keeps in its data folder, the kinds
// of copies of the info file found there, and how large those files may be.

inline constexpr const char* InfoFileName = "Info.cfb";
// The info file sealed with the entry password.
inline constexpr const char* ProtectedInfoFileName = "Info.qlock";
// While the entry password of a protected folder changes: the old key,
// sealed with the new one.
inline constexpr const char* KeyChangeJournalName = "Info.qlock.rekey";
inline constexpr const char* SettingsFileName = "user.dat";
// The lock file of earlier versions of the program. Nothing is written
// under this name any more: a file a sync tool carries to another device
// would tell that device's copy that this one holds its folder.
inline constexpr char DataFolderLockFileName[] = "quillock.lock";
// The folder of earlier versions of the info file.
inline constexpr const char* VersionsFolderName = "versions";

// Suffixes of the copies of the info file kept aside (".damaged",
// ".damaged.1", ...): not read in full at start, or changed elsewhere.
inline constexpr const char* DamagedCopySuffix = ".damaged";
inline constexpr const char* ChangedCopySuffix = ".changed";

// A file being written beside `name` is `name` + this + six random
// characters until it takes `name`.
inline constexpr char TemporaryFileMarker[] = ".quillock-tmp-";
inline constexpr int TemporaryFileRandomLength = 6;

// Whether `name` is a temporary file of a write of this program: of the
// file `ofName`, or of any file when `ofName` is empty. Case counts.
inline bool IsTemporaryFileName(const QString& name, const QString& ofName = {})
{
    const int marker = int(sizeof TemporaryFileMarker) - 1;
    const int at = name.size() - TemporaryFileRandomLength - marker;
    if (at < 1 || (!ofName.isEmpty() && at != ofName.size()))
        return false;
    return QStringView(name).mid(at, marker) == QLatin1String(TemporaryFileMarker)
        && (ofName.isEmpty() || name.startsWith(ofName));
}

// Larger info files are not read: no info file of this program comes near.
inline constexpr std::size_t MaxInfoFileBytes = std::size_t(256) << 20;
// The most a file holding an info file's bytes may be: a protected file
// adds its header and tag.
inline constexpr std::size_t MaxStoredInfoFileBytes = MaxInfoFileBytes + 4096;

// The other versions of the info file that lie about: the earlier versions
// this program keeps, the copies it keeps aside, and the copies that sync
// tools and file managers leave beside a file they could not merge.
enum class CopyKind {
    SavedVersion,   // versions/Info-<time>.cfb
    RemovedCopy,    // a copy moved into versions/ once the person was done with it
    Damaged,        // Info.cfb.damaged[.N] (Info.qlock... when protected): could not be read in full at start
    Changed,        // Info.cfb.changed[.N]: changed elsewhere while this program ran
    SyncConflict,   // Syncthing: Info.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.cfb (also of a kept-aside copy)
    ConflictedCopy, // Nextcloud, ownCloud: Info (conflicted copy YYYY-MM-DD HHMMSS).cfb
    NamedConflict,  // Dropbox: Info (NAME's conflicted copy YYYY-MM-DD).cfb
    Duplicate,      // Info (1).cfb
    UnisonConflict, // unison -copyonconflict: Info (conflict_on_YYYY-MM-DD).cfb
};

// A copy that lies in the versions folder: the person is done with it.
inline bool IsInVersionsFolder(CopyKind kind)
{
    return kind == CopyKind::SavedVersion || kind == CopyKind::RemovedCopy;
}

// A copy this program made itself; the others came from sync tools, from
// another device's file.
inline bool IsOwnCopy(CopyKind kind)
{
    return IsInVersionsFolder(kind) || kind == CopyKind::Damaged || kind == CopyKind::Changed;
}

inline QString PlainInfoFilePath(const QString& dir)
{
    return QDir(dir).filePath(QString::fromLatin1(InfoFileName));
}

inline QString ProtectedInfoFilePath(const QString& dir)
{
    return QDir(dir).filePath(QString::fromLatin1(ProtectedInfoFileName));
}

inline QString KeyChangeJournalPath(const QString& dir)
{
    return QDir(dir).filePath(QString::fromLatin1(KeyChangeJournalName));
}
