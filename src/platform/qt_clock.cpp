/*
 * Gives the clock's timers on Qt: each is a single-shot QTimer that calls the Timer's timeout
 * callback, if one is set, when it fires.
 */
#include "platform/qt_platform.h"

#include <QTimer>

namespace {

class QtTimer : public Timer {
public:
    QtTimer()
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (timeout)
                timeout();
        });
    }
    void start(int ms) override { timer_.start(ms); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

} // namespace

std::unique_ptr<Timer> QtClock::makeTimer()
{
    return std::make_unique<QtTimer>();
}
