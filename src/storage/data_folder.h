#pragma once

#include <QString>

// The names this program keeps in its data folder. A file of these must
// never be the target of anything but the program's own saves.

// True when `path` names the info file, the settings file, a copy of the
// info file kept aside, the lock, or a temporary file of a save, in the
// data folder `dataDir` (also through a link), or any file of its
// versions folder.
bool IsDataFolderFile(const QString& dataDir, const QString& path);
