/*
 * Runs an import. The menu handler checks the optional mayOpen hook, picks a start folder, asks
 * for a file and remembers that file's folder for the next import. importFile reads the file
 * within a size limit, parses and maps it, then shows it in the import window and calls the
 * optional closed hook. Each failure stops with one message.
 */
#include "tools/import_command.h"

#include "exchange/import_file.h"
#include "exchange/import_mapping.h"
#include "storage/file_read.h"
#include "storage/item_store.h"
#include "tools/stored_text_conversion.h"
#include "tools/tfrm_import.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

ImportCommand::ImportCommand(Platform& platform, ItemStore& store, const QString& dataDir, QWidget* window)
    : frmImport([&platform, &store, window] { return new TfrmImport(platform, store, window); })
    , platform_(platform)
    , store_(store)
    , dataDir_(dataDir)
    , window_(window)
{
}

void ImportCommand::mnuImportClick()
{
    if (mayOpen && !mayOpen())
        return;
    // Fallback order: this run's last folder, then downloads, then home. Each must exist, since a
    // remembered folder may have been removed meanwhile.
    QString folder = lastFolder_;
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString chosen = platform_.saveDialog.chooseToOpen(window_, folder);
    if (chosen.isEmpty())
        return;
    lastFolder_ = QFileInfo(chosen).absolutePath();
    importFile(chosen);
}

void ImportCommand::importFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const FileReadResult read = ReadRegularFile(path, MaxImportFileBytes);
    if (!read.ok()) {
        // Size and file-type failures get their own words; any other read failure uses the shared
        // reason text.
        const QString why = read.status == ReadStatus::TooLarge ? QStringLiteral("it is larger than 64 MiB")
            : read.status == ReadStatus::NotRegularFile         ? QStringLiteral("it is no regular file")
                                                                : ReadFailureReason(read);
        platform_.messages.error(QStringLiteral("\"%1\" cannot be read: %2.").arg(name, why).toStdString());
        return;
    }
    const ImportedFile file = ReadImportFile(read.bytes);
    if (!file.ok()) {
        platform_.messages.inform(QStringLiteral("\"%1\" cannot be imported. %2").arg(name, file.error).toStdString());
        return;
    }
    frmImport->showImport(name, file.format, MapImportedFile(file, PlatformStoredTextEncoder()));
    platform_.modal.show(*frmImport);
    if (closed)
        closed();
}
