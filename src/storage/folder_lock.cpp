#include "storage/folder_lock.h"

#include <QDir>

DataFolderLock::DataFolderLock(const QString& dataDir)
    : path_(QDir(dataDir).absoluteFilePath(QString::fromLatin1(DataFolderLockFileName)))
    , lock_(path_)
{
    // A copy runs for days: its lock must never count as stale for its age,
    // only when its process is gone.
    lock_.setStaleLockTime(0);
}

DataFolderLock::Outcome DataFolderLock::tryTake()
{
    if (lock_.isLocked() || lock_.tryLock(0))
        return Outcome::Taken;
    return lock_.error() == QLockFile::LockFailedError ? Outcome::HeldByOther : Outcome::NotPossible;
}
