#pragma once

#include "storage/file_read.h"
#include "storage/storage_result.h"

#include <QString>
#include <functional>
#include <string>

enum class WriteStatus { Written, OpenFailed, WriteFailed, NotRegularFile };

// The reason is the system's description of the failure.
using WriteResult = StorageResult<WriteStatus>;

struct WriteOptions {
    // The result is readable and writable by its owner only, whatever file
    // it replaces (otherwise a replaced file keeps its permissions).
    bool ownerOnly = false;
    // A target that exists and is not a regular file is refused instead of
    // replaced.
    bool refuseSpecialTarget = false;
    // When the folder refuses new files but the file itself is writable,
    // the file is handed to this instead: RewriteInPlaceKeepingACopy
    // (unfinished_rewrite.h), which keeps the whole new content in the
    // user's state folder first. Not on Windows.
    WriteResult (*inPlaceFallback)(const QString& path, const std::string& bytes) = nullptr;
    // Called with the regular file about to be replaced (a link followed),
    // once the new content is ready and right before the old one goes.
    // `byRename`: the old file only loses its name, so its inode stays as it
    // is; otherwise it is rewritten in place or its bytes may not survive.
    // Not called when there is nothing to replace or the write failed first.
    std::function<void(const QString& replaced, bool byRename)> beforeReplace;
    // Called after beforeReplace, once the write is over, replaced or not.
    std::function<void()> afterReplace;
};

// Every temporary file this program writes beside `path` starts with this.
QString TemporaryFilePrefix(const QString& path);

// Replaces the file at `path` with `bytes` in one step: the bytes go to a new
// file beside it, reach the disk, and then take the old file's name. A failure
// at any point leaves the old file as it was. A file that did not exist is
// created readable and writable by its owner only. A link to a regular file
// is followed; any other link is replaced.
WriteResult WriteFileAtomically(const QString& path, const std::string& bytes,
                                const WriteOptions& options = {});

// Makes a new name in the folder of `path` durable: a rename or link is on
// disk only once the folder's entry is. Failures are not reported: the
// file is in place either way.
void SyncFolderOf(const QString& path);

// Removes temporary files of this program's pattern beside `path`, left by a
// save that was killed.
void RemoveLeftoverTemporaryFiles(const QString& path);
// The same for every file of the folder `folder`.
void RemoveLeftoverTemporaryFilesIn(const QString& folder);
