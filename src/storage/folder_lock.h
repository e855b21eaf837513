#pragma once

#include <QString>
#include <memory>

// The file in the data folder that marks it as in use by one running copy.
// Nothing else may ever be written under this name.
constexpr char DataFolderLockFileName[] = "quillock.lock";

// One running copy per data folder: two copies would each rewrite the whole
// info file from their own tables and silently undo each other's saves.
// The lock is released when the object goes. It is held by the running
// process itself, not by what the file says, so a lock file left by a copy
// that crashed, or one that a power loss left empty or garbled, is taken
// over.
class DataFolderLock {
public:
    enum class Outcome {
        Taken,       // this copy owns the folder now
        HeldByOther, // a running copy owns it
        NotPossible, // no lock file can be made here (folder not writable, missing)
        Unusable,    // something at the lock's name cannot serve as a lock: see problem()
    };

    explicit DataFolderLock(const QString& dataDir);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Tries once, without waiting.
    Outcome tryTake();
    bool isTaken() const;
    QString filePath() const { return path_; }
    // What a person is told when the outcome is Unusable: which file to
    // remove, and why.
    QString problem() const { return problem_; }

private:
    class Native;
    QString path_;
    QString problem_;
    std::unique_ptr<Native> native_;
};
