#pragma once

#include <QString>
#include <optional>

// Keeps the file at `path` under the first free name of `path + suffix`,
// `path + suffix + ".1"`, ... without moving or changing `path`: a hard link
// where the file system has them, else a copy made with exclusive create.
// An existing name, a dangling link among them, is never written through.
// Returns the name used, or nullopt with the system's reason.
std::optional<QString> KeepFileAside(const QString& path, const QString& suffix, QString* reason);

#ifdef Q_OS_UNIX
// Renames `from` to `to` only when nothing is at `to`: 0, or the errno.
int RenameNoReplace(const QByteArray& from, const QByteArray& to);
#endif
