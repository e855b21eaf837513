#pragma once

#include "platform/platform.h"

#include <QDir>
#include <QMainWindow>

class TfrmAddItem;
class TfrmAbout;
class TfrmChgPw;
class TfrmPwGen;

// The main window: the groups and items as a tree, the selected item's
// details, and every command on them.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // Creating the window loads the info file from `dataDir`.
    explicit TfrmMain(Platform& platform, const QString& dataDir = QDir::currentPath(),
                      QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The windows made once at start and reused for the whole run; the
    // start-up sequence creates them after this window.
    TfrmAddItem* frmAddItem = nullptr;
    TfrmAbout* frmAbout = nullptr;
    TfrmChgPw* frmChgPw = nullptr;
    TfrmPwGen* frmPwGen = nullptr;

    void mnuChgPwClick();

private:
    Platform& platform_;
    QString dataDir_;
};
