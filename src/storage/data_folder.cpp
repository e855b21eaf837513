#include "storage/data_folder.h"

#include "storage/data_folder_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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
    const QString info = QStringLiteral("(?:%1|%2)").arg(QRegularExpression::escape(QString::fromLatin1(InfoFileName)),
                                                        QRegularExpression::escape(QString::fromLatin1(ProtectedInfoFileName)));
    const QString settings = QRegularExpression::escape(QString::fromLatin1(SettingsFileName));
    static const QRegularExpression own(
        QStringLiteral("^(?:%1|%2|%3|%7|%1(?:%4|%5)(?:\\.\\d+)?|(?:%1|%2)%6.*)$")
            .arg(info, settings, QRegularExpression::escape(QString::fromLatin1(DataFolderLockFileName)),
                 QRegularExpression::escape(QString::fromLatin1(DamagedCopySuffix)),
                 QRegularExpression::escape(QString::fromLatin1(ChangedCopySuffix)),
                 QRegularExpression::escape(QString::fromLatin1(TemporaryFileMarker)),
                 QRegularExpression::escape(QString::fromLatin1(KeyChangeJournalName))));
    return own.match(name).hasMatch();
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
