/*
 * Shows a dialog modally through QDialog::exec and returns its result.
 */
#include "platform/modal_windows.h"

#include <QDialog>

int QtModalWindows::show(QDialog& dialog)
{
    return dialog.exec();
}
