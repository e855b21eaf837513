#pragma once

#include <QString>
#include <optional>
#include <string>

enum class WriteStatus { Written, OpenFailed, WriteFailed };

struct WriteResult {
    WriteStatus status = WriteStatus::Written;
    QString reason; // the system's description of the failure
    bool ok() const { return status == WriteStatus::Written; }
};

// Replaces the file at `path` with `bytes` in one step: the bytes go to a new
// file beside it, reach the disk, and then take the old file's name. A failure
// at any point leaves the old file as it was. A file that did not exist is
// created readable and writable by its owner only.
WriteResult WriteFileAtomically(const QString& path, const std::string& bytes);

// The whole content of a file; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const QString& path, QString* reason = nullptr);
