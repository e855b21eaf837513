#include "platform/qt_session_lock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QCoreApplication>

namespace {

const char kLogin1[] = "org.freedesktop.login1";

} // namespace

QtSessionLockWatch::QtSessionLockWatch() = default;

void QtSessionLockWatch::setLockedHandler(std::function<void()> handler)
{
    handler_ = std::move(handler);
    // The buses are asked only once somebody listens: tests and the start
    // without a handler never touch them.
    if (handler_ && !listening_) {
        listening_ = true;
        listen();
    }
}

void QtSessionLockWatch::listen()
{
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
    auto* watcher = new QDBusPendingCallWatcher(system.asyncCall(ask, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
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
    if (active && handler_)
        handler_();
}

void QtSessionLockWatch::sessionLocked()
{
    if (handler_)
        handler_();
}
