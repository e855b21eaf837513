#include "access/startup.h"
#include "platform/qt_platform.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <cstdio>
#include <optional>

namespace {

// Reads the command line before any window exists, so that --help and
// --version work without a display. Returns the exit code when the program
// should end here.
std::optional<int> parseCommandLine(int argc, char* argv[])
{
    QCoreApplication probe(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A password keeper for one person. It keeps its files in the folder it is started in."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // The toolkit's own options ("-style Fusion", "-platform xcb", ...) are
    // the toolkit's to read; they pass here unlisted.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                             "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style",
                             "stylesheet"}) {
        QCommandLineOption toolkit(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        toolkit.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(toolkit);
    }
    for (const char* name : {"reverse", "widgetcount"}) {
        QCommandLineOption toolkit(QString::fromLatin1(name));
        toolkit.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(toolkit);
    }
    if (!parser.parse(probe.arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "Unexpected argument '%s'.\n",
                     qPrintable(parser.positionalArguments().constFirst()));
        return 2;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("quillock"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLOCK_VERSION));
    if (std::optional<int> exitCode = parseCommandLine(argc, argv))
        return *exitCode;

    QApplication app(argc, argv);
    // The desktop entry and the icon theme's picture, when installed.
    QGuiApplication::setDesktopFileName(QStringLiteral("quillock"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("quillock")));
    QtPlatform platform;
    // The program keeps its files in the folder it is started in.
    return RunStartup(app, platform.platform, QDir::currentPath());
}
