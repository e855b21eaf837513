#include "access/chg_pw_command.h"

#include "access/tfrm_chg_pw.h"
#include "storage/settings_file.h"

ChangePasswordCommand::ChangePasswordCommand(Platform& platform, const QString& dataDir, QWidget* window)
    : frmChgPw(new TfrmChgPw(platform, window))
    , platform_(platform)
    , dataDir_(dataDir)
{
}

void ChangePasswordCommand::mnuChgPwClick()
{
    platform_.modal.show(*frmChgPw);
    const std::string password = frmChgPw->NewEntryPassword();
    if (password.empty())
        return;
    // Takes effect at the next login; a failure is reported by the storage
    // layer, naming the file, and the old password stays in force.
    WriteEntryPassword(password, platform_.messages, dataDir_);
}
