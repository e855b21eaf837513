#pragma once

#include <QString>
#include <functional>

class QMenu;

// The program's icon in the notification area.
class Tray {
public:
    // Mouse messages passed to the handler, as the window system numbers them.
    static constexpr int LeftButtonDown = 513;
    static constexpr int RightButtonDown = 516;

    virtual ~Tray() = default;
    // Shows the icon loaded from `iconFile` with `tip`. False when the file
    // cannot be loaded (`reason` then names the file and says why) or when
    // the desktop has no notification area (`reason` stays empty: that is
    // not the user's to fix).
    virtual bool add(const QString& iconFile, const QString& tip, QString* reason) = 0;
    virtual void remove() = 0;
    virtual bool isShown() const = 0;
    // Called with LeftButtonDown or RightButtonDown (other values ignored).
    virtual void setMessageHandler(std::function<void(int)> handler) = 0;
    // The menu a right press on the icon opens. The desktop's tray opens it
    // where the icon is: on Wayland no program may place a menu itself, and
    // a tray on D-Bus shows the menu in its own process.
    virtual void setMenu(QMenu* menu) = 0;
};
