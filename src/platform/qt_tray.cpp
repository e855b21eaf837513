#include "platform/qt_platform.h"

#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QSystemTrayIcon>

QtTray::QtTray() = default;

QtTray::~QtTray()
{
    if (icon_)
        icon_->hide();
}

bool QtTray::add(const QString& iconFile, const QString& tip, QString* reason)
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    // A bare name is a file in the working folder, beside the data files.
    const QString path = QDir::current().absoluteFilePath(iconFile);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot open file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    QIcon picture;
    QImageReader reader(&file);
    for (QImage image; reader.read(&image);) {
        picture.addPixmap(QPixmap::fromImage(image));
        if (!reader.jumpToNextImage())
            break;
    }
    if (picture.isNull())
        return fail(QStringLiteral("Cannot open file \"%1\". It holds no picture that can be read.")
                        .arg(QDir::toNativeSeparators(path)));
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return fail(QString());

    if (!icon_) {
        icon_ = std::make_unique<QSystemTrayIcon>();
        QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                         [this](QSystemTrayIcon::ActivationReason why) {
                             if (!handler_)
                                 return;
                             // A double click arrives after its first press;
                             // the double click itself means nothing more.
                             if (why == QSystemTrayIcon::Trigger)
                                 handler_(LeftButtonDown);
                             else if (why == QSystemTrayIcon::Context)
                                 handler_(RightButtonDown);
                         });
    }
    icon_->setIcon(picture);
    icon_->setToolTip(tip);
    icon_->setContextMenu(menu_.get());
    icon_->show();
    return true;
}

void QtTray::remove()
{
    if (!icon_)
        return;
    icon_->hide();
    // remove() may run inside a handler of the icon's own signal.
    icon_.release()->deleteLater();
}

bool QtTray::isShown() const
{
    return icon_ && icon_->isVisible();
}

void QtTray::setMessageHandler(std::function<void(int)> handler)
{
    handler_ = std::move(handler);
}

void QtTray::setMenu(QMenu* menu)
{
    if (!menu_)
        menu_ = std::make_unique<QMenu>();
    // The entries stay the window's; an entry that goes leaves this menu too.
    for (QAction* entry : menu_->actions())
        menu_->removeAction(entry);
    if (menu)
        menu_->addActions(menu->actions());
    if (icon_)
        icon_->setContextMenu(menu_.get());
}
