#pragma once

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
    // The window is made here, once, as a child of `window`.
    ProtectCommand(Platform& platform, ItemStore& store, const QString& dataDir, QWidget* window);

    void mnuProtectClick();
    void mnuUnprotectClick();

    TfrmProtect* const frmProtect;
    // Asked before the window opens: false keeps it shut.
    std::function<bool()> mayOpen;
    // After a switch: the menus offer the other direction.
    std::function<void()> switched;

private:
    Platform& platform_;
    ItemStore& store_;
    QString dataDir_;
};
