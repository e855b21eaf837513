#pragma once

#include "storage/data_folder_names.h"

#include <QString>
#include <memory>

// One running copy per data folder: two copies would each rewrite the whole
// info file from their own tables and undo each other's saves.
// The lock is an flock on the data folder itself, held by the running
// process and dropped by the system when the process ends in any way: no
// file in the folder says anything, so nothing stale can be left, and a
// sync tool has nothing to carry over. A second path to the folder (a
// link, a bind mount) finds the same lock. The lock is released when the
// object goes.
class DataFolderLock {
public:
    enum class Outcome {
        Taken,       // this copy owns the folder now
        HeldByOther, // a running copy owns it
        NotPossible, // the folder cannot be locked (missing, or a file system without locks)
        Unusable,    // something at the lock's name cannot serve as a lock: see problem()
    };

    explicit DataFolderLock(const QString& dataDir);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Tries once, without waiting.
    Outcome tryTake();
    bool isTaken() const;
    // What a person is told when the outcome is Unusable: which file to
    // remove, and why.
    QString problem() const { return problem_; }

private:
    class Native;
    QString path_;
    QString problem_;
    std::unique_ptr<Native> native_;
};
