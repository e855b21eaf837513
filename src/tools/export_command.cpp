#include "tools/export_command.h"

#include "storage/item_store.h"
#include "tools/export_file.h"
#include "tools/export_text.h"

#include <QFileInfo>

namespace {

const char kPlainExportQuestion[] =
    "The files of this folder are protected, but an export is plain text: anyone who gets the exported file "
    "can read every password in it. Export the passwords as plain text?";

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
    const QString chosen = platform_.saveDialog.choose(window_, ExportStartFolder(lastExport_, dataDir_),
                                                       QFileInfo(lastExport_).fileName(), QStringLiteral("txt"));
    if (chosen.isEmpty())
        return;
    lastExport_ = chosen;

    WriteExportFile(platform_.messages, dataDir_, chosen, FormatExportText(store_.tables()));
}
