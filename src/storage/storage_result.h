#pragma once

#include <QString>

// What a step of the storage layer did, in one shape for every step: a
// status of the step's own kind, whose first value is success, and for a
// failure the reason in words a person can read. A result that carries
// more (the bytes read, the key made) adds it in a struct of its own.
template <typename Status>
struct StorageResult {
    Status status{};
    QString reason;

    StorageResult() = default;
    StorageResult(Status s, QString why = {}) : status(s), reason(std::move(why)) {}
    bool ok() const { return status == Status{}; }
};
