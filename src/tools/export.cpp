// Exporting every item, passwords in the clear, to a text file.
#include "mainwindow/tfrm_main.h"

#include "storage/atomic_write.h"
#include "tools/export_text.h"

#include <QFileDialog>

namespace {

const char kIoErrorMessage[] = "File I/O error.";

} // namespace

void TfrmMain::mnuXptPwClick()
{
    // The dialog offers the name chosen last time in this run.
    const QStringList last = SaveDialog->selectedFiles();
    if (!last.isEmpty() && !last.first().isEmpty())
        SaveDialog->selectFile(last.first());
    if (SaveDialog->exec() != QDialog::Accepted)
        return;
    const QStringList chosen = SaveDialog->selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;

    // Written in one step, and created readable by its owner only: the file
    // holds every password in the clear.
    if (!WriteFileAtomically(chosen.first(), FormatExportText(tables())).ok())
        platform_.messages.error(kIoErrorMessage);
}
