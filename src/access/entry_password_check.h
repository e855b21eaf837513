#pragma once

#include <QString>
#include <memory>
#include <string>

class ProtectionKey;

// Why `typed` does not open the way in, as the login window says it; empty
// when it is the entry password stored in the settings file of `dataDir`,
// which is read anew at every call. In a protected folder the password is
// the one that opens the protected file; the key that opened it comes back.
struct WayIn {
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

std::string EntryPasswordRefusal(const QString& dataDir, const QString& typed);
