#include "mainwindow/tfrm_main.h"

TfrmMain::TfrmMain(Platform& platform, const QString& dataDir, QWidget* parent)
    : QMainWindow(parent)
    , platform_(platform)
    , dataDir_(dataDir)
{
    setWindowTitle(QStringLiteral("Quillock"));
}

TfrmMain::~TfrmMain() = default;
