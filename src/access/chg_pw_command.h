#pragma once

#include "platform/platform.h"

#include <QString>

class QWidget;
class TfrmChgPw;

// File, "Change Entry Password".
class ChangePasswordCommand {
public:
    // The change-password window is made here, once, as a child of `window`.
    ChangePasswordCommand(Platform& platform, const QString& dataDir, QWidget* window);

    void mnuChgPwClick();

    TfrmChgPw* const frmChgPw;

private:
    Platform& platform_;
    QString dataDir_;
};
