// Takes a data folder's lock, says what became of it, and keeps the lock
// until it is killed or its input ends: a running copy, for the lock tests.

#include "storage/folder_lock.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    DataFolderLock lock(QString::fromLocal8Bit(argv[1]));
    const DataFolderLock::Outcome outcome = lock.tryTake();
    std::puts(outcome == DataFolderLock::Outcome::Taken         ? "taken"
              : outcome == DataFolderLock::Outcome::HeldByOther ? "held"
              : outcome == DataFolderLock::Outcome::Unusable    ? "unusable"
                                                                : "impossible");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
