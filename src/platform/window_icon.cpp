#include "platform/window_icon.h"

#include <QString>

QIcon quillockWindowIcon()
{
    // The resource lives in a static library: nothing would pull it in.
    Q_INIT_RESOURCE(window_icon);
    QIcon builtIn;
    for (int size : {16, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/quillock/%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("quillock"), builtIn);
}
