#pragma once

#include "platform/platform.h"

#include <QString>
#include <functional>
#include <memory>

class QApplication;
class QDialog;
class TfrmMain;

// Shows a window modally and returns when it has closed.
using ShowModally = std::function<void(QDialog&)>;

// Guards the data with the login window (a settings file exists) or the
// first-run setup window (none exists). When that succeeds, creates the
// main window, which makes the program's other windows, all hidden; otherwise returns
// null and the program is to end, with no other window made.
std::unique_ptr<TfrmMain> OpenMainWindow(Platform& platform, const QString& dataDir,
                                         const ShowModally& showModally);

// The whole start: the claim on the data folder (a start on a folder that a
// running copy holds brings that copy forward and ends), the windows above,
// then the message loop until the main window closes. Returns the program's
// exit code.
int RunStartup(QApplication& app, Platform& platform, const QString& dataDir);
