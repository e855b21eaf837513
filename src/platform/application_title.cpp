#include "platform/platform.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString& titleSetByProgram()
{
    static QString title;
    return title;
}

} // namespace

void setApplicationTitle(const QString& title)
{
    titleSetByProgram() = title;
}

QString applicationTitle()
{
    if (!titleSetByProgram().isEmpty())
        return titleSetByProgram();
    // Until the program names itself: the program file's name without its
    // extension.
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QStringLiteral("quillock");
}
