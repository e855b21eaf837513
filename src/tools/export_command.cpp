#include "tools/export_command.h"

#include "storage/atomic_write.h"
#include "storage/data_folder.h"
#include "storage/item_store.h"
#include "tools/export_text.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char kPlainExportQuestion[] =
    "The files of this folder are protected, but an export is plain text: anyone who gets the exported file "
    "can read every password in it. Export the passwords as plain text?";

const char kIoErrorMessage[] = "File I/O error.";
const char kOwnFileMessage[] =
    "File I/O error.\n\nThat file holds Quillock's own data: an export there would replace it. "
    "Please choose another name, outside the data folder.";

// Where the last export of this run went, else the user's documents. Never
// the data folder: a clear-text export there would travel with every backup
// of the data.
QString exportFolder(const QString& lastExport, const QString& dataDir)
{
    const QString data = QDir(dataDir).canonicalPath();
    QStringList candidates;
    if (!lastExport.isEmpty())
        candidates << QFileInfo(lastExport).absolutePath();
    candidates << QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) << QDir::homePath();
    // A documents folder that was never made is no place to start.
    for (const QString& folder : candidates) {
        if (!folder.isEmpty() && QDir(folder).exists() && QDir(folder).canonicalPath() != data)
            return folder;
    }
    return QDir::rootPath();
}

} // namespace

ExportCommand::ExportCommand(Platform& platform, const ItemStore& store, const QString& dataDir, QWidget* window)
    : platform_(platform)
    , store_(store)
    , dataDir_(dataDir)
    , window_(window)
{
}

void ExportCommand::mnuXptPwClick()
{
    // In a protected folder the export is the one plain copy of everything.
    if (store_.isProtected() && !platform_.messages.ask(kPlainExportQuestion))
        return;
    // The dialog offers the name chosen last time in this run (nothing at
    // the first export).
    const QString chosen = platform_.saveDialog.choose(window_, exportFolder(lastExport_, dataDir_),
                                                       QFileInfo(lastExport_).fileName(), QStringLiteral("txt"));
    if (chosen.isEmpty())
        return;
    lastExport_ = chosen;

    if (IsDataFolderFile(dataDir_, chosen)) {
        platform_.messages.error(kOwnFileMessage);
        return;
    }
    // Written in one step, and readable by its owner only whatever it
    // replaces: the file holds every password in the clear.
    WriteOptions options;
    options.ownerOnly = true;
    options.refuseSpecialTarget = true;
    if (!WriteFileAtomically(chosen, FormatExportText(store_.tables()), options).ok())
        platform_.messages.error(kIoErrorMessage);
}
