/*
 * Exports every stored item, passwords in plain text, to a file that another password keeper can
 * import. The click first asks for consent when the folder is protected. It then offers a save
 * dialog that starts at the last chosen file or the data folder, and picks the format from the
 * chosen name's extension. FormatForKeeper converts the tables with the platform's stored-text
 * decoder, and WriteExportFile writes the bytes. Items the format could not carry unchanged are
 * listed only after a successful write.
 */
#include "tools/keeper_export_command.h"

#include "exchange/keeper_export.h"
#include "storage/item_store.h"
#include "tools/export_file.h"
#include "tools/stored_text_conversion.h"

#include <QFileInfo>

namespace {

const char kPlainKeeperExportQuestion[] =
    "The files of this folder are protected, but an export for another keeper is plain text: anyone who gets "
    "the exported file can read every password in it. Export the passwords as plain text?";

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
    if (store_.isProtected() && !platform_.messages.ask(kPlainKeeperExportQuestion))
        return;
    // The last chosen file's name is offered again; the first export of the run offers a fixed
    // default name.
    const QString offered = lastExport_.isEmpty() ? QStringLiteral("Quillock export.xml")
                                                  : QFileInfo(lastExport_).fileName();
    const QString chosen = platform_.saveDialog.choose(window_, ExportStartFolder(lastExport_, dataDir_), offered,
                                                       QStringLiteral("xml"));
    if (chosen.isEmpty())
        return;
    // Remembered before the write, so the next dialog opens at this place even when the write
    // fails.
    lastExport_ = chosen;
    // The extension is compared without case: "Data.CSV" gets the CSV format, while "data.xml" or
    // a name with no extension gets the XML format.
    const KeeperFormat format = QFileInfo(chosen).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0
        ? KeeperFormat::KeePassXcCsv
        : KeeperFormat::KeePassXml;
    const KeeperExport exported = FormatForKeeper(format, store_.tables(), PlatformStoredTextDecoder());
    if (!WriteExportFile(platform_.messages, dataDir_, chosen, exported.bytes))
        return;
    if (!exported.leftOut.isEmpty())
        platform_.messages.inform(QStringLiteral("%1 items were exported. These could not go out unchanged and "
                                                 "were left out:\n%2")
                                      .arg(exported.items)
                                      .arg(exported.leftOut.join(QLatin1Char('\n')))
                                      .toStdString());
}
