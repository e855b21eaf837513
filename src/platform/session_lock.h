#pragma once

#include <functional>

// Tells when the desktop session locks (the screen saver's lock, the login
// manager's lock of this session). Where the desktop offers no such word,
// nothing is ever told: that is not an error.
class SessionLockWatch {
public:
    virtual ~SessionLockWatch() = default;
    // Called each time the session locks; nullptr stops the calls.
    virtual void setLockedHandler(std::function<void()> handler) = 0;
};
