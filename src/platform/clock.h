#pragma once

#include <functional>
#include <memory>

// A one-shot timer: calls `timeout` once, `ms` milliseconds after start().
// Starting it again while it runs starts the wait anew.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    std::function<void()> timeout;
};

// Where the windows' timers come from: the toolkit's in the program, a clock
// that tests move by hand in the tests.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::unique_ptr<Timer> makeTimer() = 0;
};
