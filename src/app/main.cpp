#include "access/command_line.h"
#include "access/startup.h"
#include "platform/qt_platform.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(QUILLOCK_VERSION));
    // A wrong setting ends the start before any window opens or any file
    // is read or written.
    const QString problem = ApplyCommandLine(app.arguments(), qgetenv(kCodePageVariable));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(problem));
        return 2;
    }
    QtPlatform platform;
    // The program keeps its files in the folder it is started in.
    return RunStartup(app, platform.platform, QDir::currentPath());
}
