#pragma once

#include "platform/show_request.h"
#include "storage/folder_lock.h"

#include <QString>
#include <functional>

// One running copy per data folder. The first start takes the folder's lock
// and answers later starts on the folder's channel by bringing its window to
// the front; a later start asks it to, and ends.
class OneCopyPerFolder {
public:
    enum class Claim {
        Ours,            // go on: this copy runs on the folder
        OtherCopyShown,  // another copy runs on it and has shown its window
        OtherCopySilent, // another copy holds the folder but does not answer
        LockUnusable,    // something at the lock's name must go first: see lockProblem()
    };

    explicit OneCopyPerFolder(const QString& dataDir, int answerTimeoutMs = 2000);

    // Reads and writes no file of the data but the lock.
    Claim claim();

    // Which file to remove, and why, after LockUnusable.
    QString lockProblem() const { return lock_.problem(); }

    // What a later start's request shows; the start-up sequence points it at
    // the window that is open. Nothing happens while it is empty.
    std::function<void()> bringToFront;

private:
    DataFolderLock lock_;
    QString dataDir_;
    QString channel_;
    int answerTimeoutMs_;
    ShowRequestServer server_;
};

// Shown by a start that finds the folder held by a copy that does not answer.
extern const char OtherCopySilentMessage[];
