#include "access/chg_pw_command.h"

#include "access/tfrm_chg_pw.h"
#include "platform/busy.h"
#include "platform/forget_text.h"
#include "storage/folder_protection.h"
#include "storage/item_store.h"
#include "storage/protected_file.h"
#include "storage/settings_file.h"

#include <QLineEdit>
#include <algorithm>

ChangePasswordCommand::ChangePasswordCommand(Platform& platform, ItemStore& store, const QString& dataDir,
                                             QWidget* window)
    : frmChgPw([&platform, window] { return new TfrmChgPw(platform, window); })
    , platform_(platform)
    , store_(store)
    , dataDir_(dataDir)
{
}

void ChangePasswordCommand::mnuChgPwClick()
{
    platform_.modal.show(*frmChgPw);
    const WipedString newPassword = frmChgPw->NewEntryPassword();
    const std::string& password = newPassword.text;
    // The window keeps nothing typed once its answer is taken.
    for (QLineEdit* field : {frmChgPw->edtPw1, frmChgPw->edtPw2, frmChgPw->edtResult})
        ForgetText(*field);
    if (password.empty())
        return;
    if (store_.isProtected()) {
        // A new salt: nothing sealed with the old key opens with the new one.
        // The cost never falls, and rises to what this machine does now.
        ProtectionCost cost = store_.key()->cost();
        const ProtectionCost now = CalibratedProtectionCost();
        cost.passes = std::max(cost.passes, now.passes);
        cost.memoryKiB = std::max(cost.memoryKiB, now.memoryKiB);
        KeyResult made = [&] {
            Busy busy;
            return ProtectionKey::make(password, cost);
        }();
        if (!made.ok()) {
            platform_.messages.error("The key could not be made: " + made.reason.toStdString()
                                     + " The old password stays in force.");
            return;
        }
        ChangeFolderKey(store_, dataDir_, std::move(made.key), platform_.messages);
        return;
    }
    // Takes effect at the next login; a failure is reported by the storage
    // layer, naming the file, and the old password stays in force.
    WriteEntryPassword(password, platform_.messages, dataDir_);
}
