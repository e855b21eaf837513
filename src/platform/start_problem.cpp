/*
 * Reports a problem that stops the start: always on stderr, and also in a critical message box
 * when screenExpected finds a display to show it on.
 */
#include "platform/start_problem.h"

#include "platform/platform.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace {

// QApplication aborts without a screen; these are the cases where one can
// be told in advance not to be there.
bool screenExpected()
{
    // Only the start of the platform name is compared, so a value with options after the name
    // still matches.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal") || platform.startsWith("vnc"))
        return false;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (platform.startsWith("wayland"))
        return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (platform.startsWith("xcb"))
        return !qEnvironmentVariableIsEmpty("DISPLAY");
    // When no platform is named, either display variable is enough.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

} // namespace

void tellStartProblem(int& argc, char** argv, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(applicationTitle()), qPrintable(text));
    if (!screenExpected())
        return;
    QApplication app(argc, argv);
    QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok);
    box.exec();
}
