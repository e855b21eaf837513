/*
 * Runs the two menu commands that switch the data folder between protected and plain files. Each
 * command checks the store's current state, asks the optional mayOpen hook, then shows the shared
 * TfrmProtect window, which is built on its first use. The switch runs inside a Busy scope, and
 * the typed password is wiped once it has been used. The switched callback runs only after a
 * switch that reported success.
 */
#include "access/protect_command.h"

#include "access/tfrm_protect.h"
#include "platform/busy.h"
#include "storage/folder_protection.h"
#include "storage/item_store.h"
#include "storage/protected_file.h"

ProtectCommand::ProtectCommand(Platform& platform, ItemStore& store, const QString& dataDir, QWidget* window)
    : frmProtect([&platform, dataDir, window] { return new TfrmProtect(platform, dataDir, window); })
    , platform_(platform)
    , store_(store)
    , dataDir_(dataDir)
{
}

void ProtectCommand::mnuProtectClick()
{
    // The protection state is checked first, so the window opens only for the direction that
    // applies; mayOpen is consulted only when it is set.
    if (store_.isProtected() || (mayOpen && !mayOpen()) || !frmProtect->ask(true))
        return;
    bool done = false;
    {
        Busy busy;
        // The key is made before forget() runs, because forget() wipes the text that password()
        // returns.
        KeyResult made = ProtectionKey::make(frmProtect->password(), CalibratedProtectionCost());
        frmProtect->forget();
        if (made.ok())
            done = ProtectFolder(store_, dataDir_, std::move(made.key), platform_.messages);
        else
            platform_.messages.error("The key could not be made: " + made.reason.toStdString()
                                     + " Nothing was changed.");
    }
    if (done && switched)
        switched();
}

void ProtectCommand::mnuUnprotectClick()
{
    if (!store_.isProtected() || (mayOpen && !mayOpen()) || !frmProtect->ask(false))
        return;
    bool done = false;
    {
        Busy busy;
        done = UnprotectFolder(store_, dataDir_, frmProtect->password(), platform_.messages);
        frmProtect->forget();
    }
    if (done && switched)
        switched();
}
