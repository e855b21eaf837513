/*
 * Watches a folder and chosen files in it, and every change restarts one single-shot timer. The
 * settled callback therefore runs once changes have stopped for settleMs. Before it runs, replaced
 * files are watched again.
 */
#include "platform/folder_watch.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

FolderWatch::FolderWatch(const QString& folder, const QStringList& files, int settleMs,
                         std::function<void()> settled, QObject* parent)
    : QObject(parent)
    , folder_(folder)
    , watcher_(new QFileSystemWatcher(this))
    , settle_(new QTimer(this))
{
    for (const QString& name : files)
        files_ << QDir(folder).absoluteFilePath(name);
    settle_->setSingleShot(true);
    settle_->setInterval(settleMs);
    connect(settle_, &QTimer::timeout, this, [this, settled = std::move(settled)] {
        rewatchFiles();
        settled();
    });
    watcher_->addPath(folder_);
    rewatchFiles();
    // A renamed-over file drops out of the watcher's list, which rewatchFiles() repairs.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, settle_, qOverload<>(&QTimer::start));
    connect(watcher_, &QFileSystemWatcher::fileChanged, settle_, qOverload<>(&QTimer::start));
}

void FolderWatch::again()
{
    settle_->start();
}

void FolderWatch::rewatchFiles()
{
    const QStringList watched = watcher_->files();
    // Adds only the files that exist and are not yet watched; a missing file is tried again at the
    // next settle.
    for (const QString& path : files_)
        if (!watched.contains(path) && QFileInfo::exists(path))
            watcher_->addPath(path);
}
