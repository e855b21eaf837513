#pragma once

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/modal_windows.h"
#include "platform/save_file_chooser.h"
#include "platform/session_lock.h"
#include "platform/shell.h"
#include "platform/taskbar.h"
#include "platform/tray.h"

#include <QString>

// The window system's services, as the windows see them. The program runs
// on the Qt implementations; tests hand in recording doubles.
struct Platform {
    Messages& messages;
    Clipboard& clipboard;
    Shell& shell;
    Tray& tray;
    Taskbar& taskbar;
    SaveFileChooser& saveDialog;
    ModalWindows& modal;
    Clock& clock;
    SessionLockWatch& sessionLock;
};

// The application title: the caption of every message box.
void setApplicationTitle(const QString& title);
QString applicationTitle();
