#pragma once

#include <QLockFile>
#include <QString>

// The file in the data folder that marks it as in use by one running copy.
// Nothing else may ever be written under this name.
constexpr char DataFolderLockFileName[] = "quillock.lock";

// One running copy per data folder: two copies would each rewrite the whole
// info file from their own tables and silently undo each other's saves.
// The lock is released when the object goes; a lock left by a copy that
// crashed (its process is gone) is taken over.
class DataFolderLock {
public:
    enum class Outcome {
        Taken,       // this copy owns the folder now
        HeldByOther, // a running copy owns it
        NotPossible, // no lock file can be made here (folder not writable, missing)
    };

    explicit DataFolderLock(const QString& dataDir);
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Tries once, without waiting.
    Outcome tryTake();
    bool isTaken() const { return lock_.isLocked(); }
    QString filePath() const { return path_; }

private:
    QString path_;
    QLockFile lock_;
};
