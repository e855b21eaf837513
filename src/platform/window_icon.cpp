#include "platform/window_icon.h"

#include <QImageReader>
#include <QPixmap>
#include <QString>

QIcon quillockWindowIcon()
{
    // The resource lives in a static library: nothing would pull it in.
    Q_INIT_RESOURCE(window_icon);
    QIcon builtIn;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        // Read as what it is: a reader left to guess would load every
        // picture format's plugin to ask it first.
        QImageReader reader(QStringLiteral(":/quillock/%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            builtIn.addPixmap(QPixmap::fromImage(image));
    }
    return QIcon::fromTheme(QStringLiteral("quillock"), builtIn);
}
