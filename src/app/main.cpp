#include "access/command_line.h"
#include "app/startup.h"
#include "platform/qt_platform.h"
#include "platform/show_request.h"
#include "platform/start_problem.h"
#include "platform/window_icon.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("quillock"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLOCK_VERSION));
    {
        // Read before any window exists, so that --help and --version work
        // without a display, and a wrong setting ends the start before any
        // file is read or written.
        QString problem;
        {
            QCoreApplication probe(argc, argv);
            problem = ApplyCommandLine(probe.arguments(), qgetenv(kCodePageVariable));
        }
        if (!problem.isEmpty()) {
            tellStartProblem(argc, argv, problem);
            return 2;
        }
    }

    QApplication app(argc, argv);
    // The desktop entry names the program to the desktop (and to Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("quillock"));
    QApplication::setWindowIcon(quillockWindowIcon());
    // The program keeps its files in the folder it is started in.
    const QString dataDir = QDir::currentPath();
    QtPlatform platform(privateTemporaryFolderTemplate(dataDir));
    return RunStartup(app, platform.platform, dataDir);
}
