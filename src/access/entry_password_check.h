#pragma once

#include <QString>
#include <string>

// Why `typed` does not open the way in, as the login window says it; empty
// when it is the entry password stored in the settings file of `dataDir`,
// which is read anew at every call.
std::string EntryPasswordRefusal(const QString& dataDir, const QString& typed);
