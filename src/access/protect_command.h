#pragma once

#include "platform/made_on_first_use.h"

#include "platform/platform.h"

#include <QString>
#include <functional>

class ItemStore;
class QWidget;
class TfrmProtect;

// File, "Protect Files..." and "Remove Protection...": switches the data
// folder's files to protection with the entry password, or back.
class ProtectCommand {
public:
    // The window is a child of `window`, made when first shown.
    ProtectCommand(Platform& platform, ItemStore& store, const QString& dataDir, QWidget* window);

    void mnuProtectClick();
    void mnuUnprotectClick();

    MadeOnFirstUse<TfrmProtect> frmProtect;
    // Asked before the window opens: false keeps it shut.
    std::function<bool()> mayOpen;
    // After a switch: the menus offer the other direction.
    std::function<void()> switched;

private:
    Platform& platform_;
    ItemStore& store_;
    QString dataDir_;
};
