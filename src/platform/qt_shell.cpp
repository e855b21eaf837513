#include "platform/qt_platform.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>

QUrl shellTargetUrl(const QString& documentOrAddress, const QDir& workingDir)
{
    // Two letters at least, so that a drive letter ("C:\...") stays a path.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(documentOrAddress).hasMatch())
        return QUrl(documentOrAddress, QUrl::TolerantMode);
    const QString path = workingDir.absoluteFilePath(documentOrAddress);
    if (!documentOrAddress.isEmpty() && !QFileInfo::exists(path)) {
        if (documentOrAddress.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            return QUrl(QStringLiteral("http://") + documentOrAddress, QUrl::TolerantMode);
        if (documentOrAddress.startsWith(QLatin1String("ftp."), Qt::CaseInsensitive))
            return QUrl(QStringLiteral("ftp://") + documentOrAddress, QUrl::TolerantMode);
    }
    return QUrl::fromLocalFile(path);
}

bool QtShell::open(const QString& documentOrAddress)
{
    if (documentOrAddress.isEmpty())
        return false;
    // The desktop starts the program with an argument list: no command
    // line is ever parsed.
    return QDesktopServices::openUrl(shellTargetUrl(documentOrAddress, QDir::current()));
}
