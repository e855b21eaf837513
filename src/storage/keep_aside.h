#pragma once

#include "storage/storage_result.h"

#include <QString>

enum class AsideStatus { Kept, Failed };

// `path`: the name the file is kept under; else the system's reason.
struct KeptAside : StorageResult<AsideStatus> {
    QString path;
};

// Keeps the file at `path` under the first free name of `path + suffix`,
// `path + suffix + ".1"`, ... without moving or changing `path`: a hard link
// where the file system has them, else a copy made with exclusive create.
// An existing name, a dangling link among them, is never written through.
KeptAside KeepFileAside(const QString& path, const QString& suffix);

#ifdef Q_OS_UNIX
// Renames `from` to `to` only when nothing is at `to`: 0, or the errno.
int RenameNoReplace(const QByteArray& from, const QByteArray& to);
#endif
