/*
 * Parses the program's arguments with QCommandLineParser and chooses the code page of the stored
 * text. The toolkit's own options are registered as hidden options, so parsing does not fail on
 * them. Help and version print and exit, and any positional argument is refused. The code page
 * comes from --codepage when that option is given, or else from the environment value, and is
 * handed to setTextCodePage. The function returns an error message, or empty text when the start
 * may go on.
 */
#include "access/command_line.h"

#include "platform/text.h"

#include <QCommandLineParser>
#include <QCoreApplication>

QString ApplyCommandLine(const QStringList& arguments, const QByteArray& codePageVariable)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Keeps accounts, login names and passwords in the files Info.cfb and "
                       "user.dat of the folder it is started in."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption codePageOption(
        QStringLiteral("codepage"),
        QStringLiteral("The code page of the files, for files written on Windows (GBK, Big5, "
                       "Shift_JIS, windows-1252, ...). Default: the environment variable %1, "
                       "else the system's code page.")
            .arg(QLatin1String(kCodePageVariable)),
        QStringLiteral("NAME"));
    parser.addOption(codePageOption);
    // The toolkit's own options ("-style Fusion", "-platform xcb", ...) are
    // the toolkit's to read; they pass here unlisted.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Each of these takes a value, so with long-option mode "-style Fusion" is read as --style
    // with the value Fusion, and is then ignored here.
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                             "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style",
                             "stylesheet"}) {
        QCommandLineOption toolkit(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        toolkit.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(toolkit);
    }
    // These take no value, so the word after them is not consumed and may still be reported as an
    // unexpected argument.
    for (const char* name : {"reverse", "widgetcount"}) {
        QCommandLineOption toolkit(QString::fromLatin1(name));
        toolkit.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(toolkit);
    }

    // parse() rather than process() returns the error as text instead of ending the program, so
    // the caller decides how to report it.
    if (!parser.parse(arguments))
        return parser.errorText();
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(0);
    if (parser.isSet(versionOption))
        parser.showVersion();
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());

    // An option given with an empty value, such as "--codepage ' '", trims to empty and returns
    // before the variable is read, so the system's code page stays.
    QString name = parser.value(codePageOption).trimmed();
    QString source = QStringLiteral("--codepage");
    if (!parser.isSet(codePageOption)) {
        name = QString::fromLocal8Bit(codePageVariable).trimmed();
        source = QLatin1String(kCodePageVariable);
    }
    if (name.isEmpty())
        return QString();
    // The message names its source, for example: the code page "Foo" named by QUILLOCK_CODEPAGE.
    if (!setTextCodePage(name.toLatin1()))
        return QStringLiteral("The code page \"%1\" named by %2 is unknown or is no 8-bit code "
                              "page. Known names are, for example, GBK, GB18030, Big5, Shift_JIS, "
                              "windows-1252 and UTF-8.")
            .arg(name, source);
    return QString();
}
