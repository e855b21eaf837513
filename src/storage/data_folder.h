#pragma once

#include <QString>

// The names this program keeps in its data folder. A file of these must
// never be the target of anything but the program's own saves.

// True when `path` names the info file, the settings file, a copy of the
// info file kept aside, the lock, or a temporary file of a save, in the
// data folder `dataDir`, or any file of its versions folder, by any path:
// folders and files are compared by device and inode, so a link, a bind
// mount or a hard link is seen through.
bool IsDataFolderFile(const QString& dataDir, const QString& path);
