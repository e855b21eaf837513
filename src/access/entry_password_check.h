#pragma once

#include "storage/wiped.h"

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
    WipedString plainBytes; // the protected file opened
    WipedString password;   // trimmed, as typed
};
WayIn OpenWayIn(const QString& dataDir, const QString& typed);
