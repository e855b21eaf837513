#pragma once

#include "platform/session_lock.h"

#include <QObject>
#include <QString>
#include <memory>

// The desktop's word that the session locks, from D-Bus: the screen savers'
// ActiveChanged on the session bus, and the login manager's Lock of this
// session on the system bus. A missing bus or service leaves it silent. On
// Windows, the terminal services' word that this session locks.
class QtSessionLockWatch : public QObject, public SessionLockWatch {
    Q_OBJECT
public:
    QtSessionLockWatch();
    void setLockedHandler(std::function<void()> handler) override;

private slots:
    void screenSaverActiveChanged(bool active);
    void sessionLocked();

private:
    void listen();
    void listenToSession(const QString& sessionPath);

    std::function<void()> handler_;
    bool listening_ = false;
#if defined(Q_OS_WIN)
    // The window that Windows tells of this session's lock.
    std::shared_ptr<void> windowsWatch_;
#endif
};
