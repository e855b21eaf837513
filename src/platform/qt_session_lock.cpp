/*
 * Tells the handler when the desktop session locks. The first non-empty handler starts listening,
 * and listening starts only once. On Windows a hidden window is registered for session
 * notifications. Elsewhere the code subscribes to D-Bus signals from screen savers on the session
 * bus and from the login manager on the system bus. The login manager's session is looked up
 * without waiting, and only its reply subscribes to that session's Lock signal. Each signal lands
 * in a slot that calls whatever handler is set at that moment.
 */
#include "platform/qt_session_lock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QCoreApplication>

#if defined(Q_OS_WIN)
#include <QAbstractNativeEventFilter>
#include <QWidget>
#include <windows.h>
#include <wtsapi32.h>
#endif

namespace {

const char kLogin1[] = "org.freedesktop.login1";

#if defined(Q_OS_WIN)
// A hidden window registered for this session's lock notification; the
// filter hears WM_WTSSESSION_CHANGE with WTS_SESSION_LOCK.
class WindowsSessionWatch : public QAbstractNativeEventFilter {
public:
    explicit WindowsSessionWatch(std::function<void()> locked)
        : locked_(std::move(locked))
    {
        // winId() makes the native window, so the widget has an HWND to register even though it is
        // never shown.
        hwnd_ = reinterpret_cast<HWND>(window_.winId());
        WTSRegisterSessionNotification(hwnd_, NOTIFY_FOR_THIS_SESSION);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~WindowsSessionWatch() override
    {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        WTSUnRegisterSessionNotification(hwnd_);
    }
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
    {
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->hwnd == hwnd_ && msg->message == WM_WTSSESSION_CHANGE && msg->wParam == WTS_SESSION_LOCK)
            locked_();
        // Returning false lets every message go on to Qt as usual.
        return false;
    }

private:
    QWidget window_;
    HWND hwnd_ = nullptr;
    std::function<void()> locked_;
};
#endif

} // namespace

QtSessionLockWatch::QtSessionLockWatch() = default;

void QtSessionLockWatch::setLockedHandler(std::function<void()> handler)
{
    handler_ = std::move(handler);
    // The buses are asked only once somebody listens: tests and the start
    // without a handler never touch them.
    if (handler_ && !listening_) {
        // The flag keeps a later handler from subscribing a second time; setting an empty handler
        // silences the slots but does not stop listening.
        listening_ = true;
        listen();
    }
}

void QtSessionLockWatch::listen()
{
#if defined(Q_OS_WIN)
    // The callback captures this; the watch lives in a member, so it is destroyed with this
    // object.
    windowsWatch_ = std::make_shared<WindowsSessionWatch>([this] { sessionLocked(); });
    return;
#endif
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        // Any sender and any path: KDE also sends from /ScreenSaver.
        for (const char* interface : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"})
            session.connect(QString(), QString(), QString::fromLatin1(interface), QStringLiteral("ActiveChanged"),
                            this, SLOT(screenSaverActiveChanged(bool)));
    }

    QDBusConnection system = QDBusConnection::systemBus();
    if (!system.isConnected())
        return;
    // Which session is ours: asked without waiting, so that a slow or
    // missing login manager never holds up the window.
    QDBusMessage ask = QDBusMessage::createMethodCall(QString::fromLatin1(kLogin1), QStringLiteral("/org/freedesktop/login1"),
                                                      QStringLiteral("org.freedesktop.login1.Manager"),
                                                      QStringLiteral("GetSessionByPID"));
    ask << quint32(QCoreApplication::applicationPid());
    // The call gives up after five seconds; the watcher is parented to this object, so it is freed
    // with it even if no reply comes first.
    auto* watcher = new QDBusPendingCallWatcher(system.asyncCall(ask, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        // An error or a timeout leaves the reply invalid, and then only the screen-saver signals
        // remain.
        QDBusPendingReply<QDBusObjectPath> reply = *call;
        if (reply.isValid())
            listenToSession(reply.value().path());
    });
}

void QtSessionLockWatch::listenToSession(const QString& sessionPath)
{
    QDBusConnection::systemBus().connect(QString::fromLatin1(kLogin1), sessionPath,
                                         QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"),
                                         this, SLOT(sessionLocked()));
}

void QtSessionLockWatch::screenSaverActiveChanged(bool active)
{
    // Only the screen saver turning on counts; turning off is ignored.
    if (active && handler_)
        handler_();
}

void QtSessionLockWatch::sessionLocked()
{
    if (handler_)
        handler_();
}
