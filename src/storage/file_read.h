#pragma once

#include "storage/storage_result.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <string>

enum class ReadStatus {
    Read,
    Missing,        // no file of that name (a dangling link counts as none)
    NotRegularFile, // a FIFO, device, folder or socket: never read
    TooLarge,
    Failed,
};

// The reason is the system's description of a failure; ReadFailureReason
// words every failure for a person. The bytes are wiped when they go: the
// files read are an info file, whose scrambled bytes hold every password, a
// settings file or an earlier version.
struct FileReadResult : StorageResult<ReadStatus> {
    FileReadResult() : StorageResult(ReadStatus::Failed) {}
    std::string bytes;

    FileReadResult(FileReadResult&&) = default;
    FileReadResult& operator=(FileReadResult&&) = default;
    ~FileReadResult();
};

// Reads a regular file whole, at most `maxBytes` of it. Opening never waits:
// a FIFO or device answers at once with NotRegularFile.
FileReadResult ReadRegularFile(const QString& path, size_t maxBytes);

// The system's description of an errno value.
QString SystemErrorText(int error);

// What a person is told about a failed read, in the system's words.
QString ReadFailureReason(const FileReadResult& result);

// The whole content of a regular file of at most 16 MiB; a failure's reason
// is ReadFailureReason's.
FileReadResult ReadWholeFile(const QString& path);

