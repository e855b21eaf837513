#pragma once

#include "platform/platform.h"

#include <QString>

class ItemStore;
class QWidget;
class TfrmChgPw;

// File, "Change Entry Password".
class ChangePasswordCommand {
public:
    // The change-password window is made here, once, as a child of `window`.
    // In a protected folder the new password seals the store's file anew.
    ChangePasswordCommand(Platform& platform, ItemStore& store, const QString& dataDir, QWidget* window);

    void mnuChgPwClick();

    TfrmChgPw* const frmChgPw;

private:
    Platform& platform_;
    ItemStore& store_;
    QString dataDir_;
};
