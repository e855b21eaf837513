// File, "Change Entry Password".
#include "access/tfrm_chg_pw.h"
#include "mainwindow/tfrm_main.h"
#include "storage/settings_file.h"

void TfrmMain::mnuChgPwClick()
{
    if (!frmChgPw)
        return;
    frmChgPw->exec();
    const std::string password = frmChgPw->NewEntryPassword();
    if (password.empty())
        return;
    // Takes effect at the next login; a failure is reported by the storage
    // layer, naming the file, and the old password stays in force.
    WriteEntryPassword(password, platform_.messages, dataDir_);
}
