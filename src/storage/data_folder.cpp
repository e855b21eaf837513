#include "storage/data_folder.h"

#include "storage/data_folder_names.h"
#include "storage/name_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// The path with every link resolved, also for a file that does not exist yet.
QString resolved(const QString& path)
{
    const QFileInfo info(path);
    const QString whole = info.canonicalFilePath();
    if (!whole.isEmpty())
        return whole;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

bool isOwnName(const QString& name)
{
    const QLatin1String info(InfoFileName), protectedInfo(ProtectedInfoFileName), settings(SettingsFileName);
    if (name == info || name == protectedInfo || name == settings || name == QLatin1String(DataFolderLockFileName)
        || name == QLatin1String(KeyChangeJournalName))
        return true;
    NameReader reader(name);
    if (reader.take(settings))
        return reader.take(QLatin1String(TemporaryFileMarker));
    if (!reader.takeOneOf({info, protectedInfo}))
        return false;
    if (reader.take(QLatin1String(TemporaryFileMarker)))
        return true; // whatever follows
    // A copy kept aside: ".damaged", ".changed.3", ...
    if (!reader.takeOneOf({QLatin1String(DamagedCopySuffix), QLatin1String(ChangedCopySuffix)}))
        return false;
    return reader.takeCopyNumberToEnd();
}

#ifdef Q_OS_UNIX
// Device and inode: a second path to a folder or file (a bind mount, a hard
// link) has other names but the same identity.
bool sameIdentity(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
#else
bool sameIdentity(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca.compare(QFileInfo(b).canonicalFilePath(), Qt::CaseInsensitive) == 0;
}
#endif

} // namespace

bool IsDataFolderFile(const QString& dataDir, const QString& path)
{
    const QString target = resolved(path);
    const QFileInfo info(target);
    // Everything in the versions folder is an earlier version of the data.
    if (sameIdentity(info.absolutePath(), QDir(dataDir).filePath(QString::fromLatin1(VersionsFolderName))))
        return true;
    if (sameIdentity(info.absolutePath(), dataDir))
        return isOwnName(info.fileName());
    // Elsewhere, only a second name of one of the files themselves is ours.
    if (!QFileInfo::exists(target))
        return false;
    const QDir folder(dataDir);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isOwnName(name) && sameIdentity(folder.filePath(name), target))
            return true;
    }
    return false;
}
