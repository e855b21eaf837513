#pragma once

#include <QString>
#include <memory>
#include <string>

class ProtectionKey;

// The entry password typed at the login, the lock or the protect window,
// checked against the folder `dataDir` as it is on disk at each call: the
// settings file's password, or in a protected folder the protected file,
// whose key then comes back.
struct WayIn {
    // Why `typed` does not open the way in, as the login window says it;
    // empty when it does.
    std::string refusal;
    std::shared_ptr<ProtectionKey> key;
    std::string plainBytes; // the protected file opened; wiped when this goes
    std::string password;   // trimmed, as typed; wiped when this goes
    WayIn() = default;
    WayIn(const WayIn&) = delete;
    WayIn& operator=(const WayIn&) = delete;
    WayIn(WayIn&&) = default;
    ~WayIn();
};
WayIn OpenWayIn(const QString& dataDir, const QString& typed);
