#include "access/startup.h"
#include "platform/qt_platform.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QtPlatform platform;
    // The program keeps its files in the folder it is started in.
    return RunStartup(app, platform.platform, QDir::currentPath());
}
