/*
 * Chooses where the export dialog starts and writes the export file. ExportStartFolder tries
 * folders in order and takes the first that exists and is not the data folder. WriteExportFile
 * refuses any path inside the data folder before writing atomically and owner-only, and reports
 * either failure through `messages`.
 */
#include "tools/export_file.h"

#include "platform/messages.h"
#include "storage/atomic_write.h"
#include "storage/data_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char kIoErrorMessage[] = "File I/O error.";
const char kOwnFileMessage[] =
    "File I/O error.\n\nThat file holds Quillock's own data: an export there would replace it. "
    "Please choose another name, outside the data folder.";

} // namespace

QString ExportStartFolder(const QString& lastExport, const QString& dataDir)
{
    const QString data = QDir(dataDir).canonicalPath();
    QStringList candidates;
    if (!lastExport.isEmpty())
        candidates << QFileInfo(lastExport).absolutePath();
    candidates << QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) << QDir::homePath();
    // A documents folder that was never made is no place to start.
    for (const QString& folder : candidates) {
        // Both sides are canonical paths, so a link to the data folder or another spelling of it
        // is still skipped; the folder returned is the candidate as written, and root is the last
        // resort.
        if (!folder.isEmpty() && QDir(folder).exists() && QDir(folder).canonicalPath() != data)
            return folder;
    }
    return QDir::rootPath();
}

bool WriteExportFile(Messages& messages, const QString& dataDir, const QString& path, const std::string& bytes)
{
    if (IsDataFolderFile(dataDir, path)) {
        messages.error(kOwnFileMessage);
        return false;
    }
    WriteOptions options;
    options.ownerOnly = true;
    options.refuseSpecialTarget = true;
    if (!WriteFileAtomically(path, bytes, options).ok()) {
        messages.error(kIoErrorMessage);
        return false;
    }
    return true;
}
