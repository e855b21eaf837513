// Exporting every item, passwords in the clear, to a text file.
#include "mainwindow/tfrm_main.h"

#include "storage/atomic_write.h"
#include "storage/data_folder.h"
#include "tools/export_text.h"

#include <QFileDialog>
#include <QVariant>

namespace {

const char kIoErrorMessage[] = "File I/O error.";
const char kOwnFileMessage[] =
    "File I/O error.\n\nThat file holds Quillock's own data: an export there would replace it. "
    "Please choose another name, outside the data folder.";

} // namespace

void TfrmMain::mnuXptPwClick()
{
    // The dialog offers the name chosen last time in this run (nothing at
    // the first export: it then opens in its own folder, with no name).
    static const char lastChoice[] = "quillockLastExport";
    const QString last = SaveDialog->property(lastChoice).toString();
    if (!last.isEmpty())
        SaveDialog->selectFile(last);
    if (SaveDialog->exec() != QDialog::Accepted)
        return;
    const QStringList chosen = SaveDialog->selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    SaveDialog->setProperty(lastChoice, chosen.first());

    if (IsDataFolderFile(dataDir(), chosen.first())) {
        platform_.messages.error(kOwnFileMessage);
        return;
    }
    // Written in one step, and readable by its owner only whatever it
    // replaces: the file holds every password in the clear.
    WriteOptions options;
    options.ownerOnly = true;
    options.refuseSpecialTarget = true;
    if (!WriteFileAtomically(chosen.first(), FormatExportText(tables()), options).ok())
        platform_.messages.error(kIoErrorMessage);
}
