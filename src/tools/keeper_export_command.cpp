#include "tools/keeper_export_command.h"

#include "exchange/keeper_export.h"
#include "storage/atomic_write.h"
#include "storage/data_folder.h"
#include "storage/item_store.h"
#include "tools/stored_text_conversion.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char kPlainExportQuestion[] =
    "The files of this folder are protected, but an export for another keeper is plain text: anyone who gets "
    "the exported file can read every password in it. Export the passwords as plain text?";
const char kIoErrorMessage[] = "File I/O error.";
const char kOwnFileMessage[] =
    "File I/O error.\n\nThat file holds Quillock's own data: an export there would replace it. "
    "Please choose another name, outside the data folder.";

QString exportFolder(const QString& lastExport, const QString& dataDir)
{
    const QString data = QDir(dataDir).canonicalPath();
    QStringList candidates;
    if (!lastExport.isEmpty())
        candidates << QFileInfo(lastExport).absolutePath();
    candidates << QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) << QDir::homePath();
    for (const QString& folder : candidates) {
        if (!folder.isEmpty() && QDir(folder).exists() && QDir(folder).canonicalPath() != data)
            return folder;
    }
    return QDir::rootPath();
}

} // namespace

KeeperExportCommand::KeeperExportCommand(Platform& platform, const ItemStore& store, const QString& dataDir,
                                         QWidget* window)
    : platform_(platform)
    , store_(store)
    , dataDir_(dataDir)
    , window_(window)
{
}

void KeeperExportCommand::mnuXptKeeperClick()
{
    if (store_.isProtected() && !platform_.messages.ask(kPlainExportQuestion))
        return;
    const QString offered = lastExport_.isEmpty() ? QStringLiteral("Quillock export.xml")
                                                  : QFileInfo(lastExport_).fileName();
    const QString chosen = platform_.saveDialog.choose(window_, exportFolder(lastExport_, dataDir_), offered,
                                                       QStringLiteral("xml"));
    if (chosen.isEmpty())
        return;
    lastExport_ = chosen;
    if (IsDataFolderFile(dataDir_, chosen)) {
        platform_.messages.error(kOwnFileMessage);
        return;
    }
    const KeeperFormat format = QFileInfo(chosen).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0
        ? KeeperFormat::KeePassXcCsv
        : KeeperFormat::KeePassXml;
    const KeeperExport exported = FormatForKeeper(format, store_.tables(), PlatformStoredTextDecoder());
    WriteOptions options;
    options.ownerOnly = true;
    options.refuseSpecialTarget = true;
    if (!WriteFileAtomically(chosen, exported.bytes, options).ok()) {
        platform_.messages.error(kIoErrorMessage);
        return;
    }
    if (!exported.leftOut.isEmpty())
        platform_.messages.inform(QStringLiteral("%1 items were exported. These could not go out unchanged and "
                                                 "were left out:\n%2")
                                      .arg(exported.items)
                                      .arg(exported.leftOut.join(QLatin1Char('\n')))
                                      .toStdString());
}
