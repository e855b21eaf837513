#pragma once

#include "platform/made_on_first_use.h"

#include "platform/platform.h"

#include <QString>

class ItemStore;
class QWidget;
class TfrmChgPw;

// File, "Change Entry Password".
class ChangePasswordCommand {
public:
    // The change-password window is a child of `window`, made when first shown.
    // In a protected folder the new password seals the store's file anew.
    ChangePasswordCommand(Platform& platform, ItemStore& store, const QString& dataDir, QWidget* window);

    void mnuChgPwClick();

    MadeOnFirstUse<TfrmChgPw> frmChgPw;

private:
    Platform& platform_;
    ItemStore& store_;
    QString dataDir_;
};
