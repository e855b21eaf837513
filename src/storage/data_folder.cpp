#include "storage/data_folder.h"

#include "storage/atomic_write.h"
#include "storage/folder_lock.h"
#include "storage/info_file.h"
#include "storage/settings_file.h"
#include "storage/version_history.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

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
    const QString info = QRegularExpression::escape(QString::fromLatin1(InfoFile::FileName));
    const QString settings = QRegularExpression::escape(QString::fromLatin1(SettingsFileName));
    static const QRegularExpression own(
        QStringLiteral("^(?:%1|%2|%3|%1(?:%4|%5)(?:\\.\\d+)?|(?:%1|%2)%6.*)$")
            .arg(info, settings, QRegularExpression::escape(QString::fromLatin1(DataFolderLockFileName)),
                 QRegularExpression::escape(QString::fromLatin1(InfoFile::DamagedSuffix)),
                 QRegularExpression::escape(QString::fromLatin1(InfoFile::ChangedSuffix)),
                 QRegularExpression::escape(TemporaryFilePrefix(QStringLiteral("x")).mid(1))));
    return own.match(name).hasMatch();
}

} // namespace

bool IsDataFolderFile(const QString& dataDir, const QString& path)
{
    const QString target = resolved(path);
    const QFileInfo info(target);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString data = QFileInfo(dataDir).canonicalFilePath();
    // Everything in the versions folder is an earlier version of the data.
    if (folder == QFileInfo(QDir(data).filePath(QString::fromLatin1(VersionHistory::FolderName))).canonicalFilePath()
        && !data.isEmpty() && !folder.isEmpty())
        return true;
    if (folder != data)
        return false;
    return isOwnName(info.fileName());
}
