// Exporting every item, passwords in the clear, to a text file.
#include "mainwindow/tfrm_main.h"

#include "storage/atomic_write.h"
#include "tools/export_text.h"

#include <QFileDialog>
#include <QVariant>

namespace {

const char kIoErrorMessage[] = "File I/O error.";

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

    // Written in one step, and created readable by its owner only: the file
    // holds every password in the clear.
    if (!WriteFileAtomically(chosen.first(), FormatExportText(tables())).ok())
        platform_.messages.error(kIoErrorMessage);
}
