#include "access/one_copy.h"

const char OtherCopySilentMessage[] =
    "Quillock is already running for this folder, but it does not answer. "
    "Close it, or end its process, and start Quillock again.";

namespace {
// Long enough for a copy that is busy for a moment, short enough not to
// keep a start that cannot claim the lock waiting.
constexpr int kUnlockedAnswerTimeoutMs = 200;
} // namespace

OneCopyPerFolder::OneCopyPerFolder(const QString& dataDir, int answerTimeoutMs)
    : lock_(dataDir)
    , dataDir_(dataDir)
    , channel_(showRequestChannel(dataDir))
    , answerTimeoutMs_(answerTimeoutMs)
    , server_([this] {
        if (bringToFront)
            bringToFront();
    })
{
}

OneCopyPerFolder::Claim OneCopyPerFolder::claim()
{
    switch (lock_.tryTake()) {
    case DataFolderLock::Outcome::Taken:
        // What a killed copy on this folder left in the temporary folder is
        // nobody's now.
        removePrivateFoldersLeftBehind(dataDir_);
        // A copy that cannot listen still keeps the folder to itself.
        server_.listen(channel_);
        return Claim::Ours;
    case DataFolderLock::Outcome::HeldByOther:
        // The desktop's permission to take the focus goes to the copy that shows.
        return askToShow(channel_, answerTimeoutMs_, activationTokenOfThisStart()) ? Claim::OtherCopyShown
                                                                                   : Claim::OtherCopySilent;
    case DataFolderLock::Outcome::Unusable:
        return Claim::LockUnusable;
    case DataFolderLock::Outcome::NotPossible:
        break;
    }
    // The folder cannot be locked (a file system without locks): a copy
    // that runs on it is still brought forward rather than opened twice.
    if (askToShow(channel_, kUnlockedAnswerTimeoutMs, activationTokenOfThisStart()))
        return Claim::OtherCopyShown;
    server_.listen(channel_);
    return Claim::Ours;
}
