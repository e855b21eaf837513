/*
 * Reads the info file anew when the folder watch reports a settled change to the info file or its
 * protected form, unless the store was forgotten or the window is locked. The checks run in a
 * fixed order: a refused take-in asks the watch to fire again, a folder switched elsewhere goes to
 * the callback without reading, and only then are set-aside copies handed back before the store
 * reads the file.
 */
#include "mainwindow/info_file_follower.h"

#include "platform/folder_watch.h"
#include "storage/folder_protection.h"
#include "storage/info_copies.h"
#include "storage/item_store.h"


namespace {

// Sync tools write a file in steps (a temporary file, then a rename).
constexpr int kSettleMs = 300;

} // namespace

InfoFileFollower::InfoFileFollower(ItemStore& store, MessageSink& sink, const QString& dataDir, QObject* parent)
    : QObject(parent)
    , store_(store)
    , sink_(sink)
    , dataDir_(dataDir)
    , watch_(new FolderWatch(dataDir,
                             {QString::fromLatin1(InfoFile::FileName), QString::fromLatin1(ProtectedInfoFileName)},
                             kSettleMs, [this] { follow(); }, this))
{
}

void InfoFileFollower::follow()
{
    if (store_.isForgotten() || (locked && locked()))
        return;
    if (mayTakeIn && !mayTakeIn()) {
        watch_->again();
        return;
    }
    if (store_.switchedElsewhere() != SwitchedElsewhere::No) {
        if (switchedElsewhere)
            switchedElsewhere();
        return;
    }
    takeBackOwnCopies();
    store_.takeIn();
}

void InfoFileFollower::takeBackOwnCopies()
{
    for (const InfoCopy& copy : FindCopiesBesideInfoFile(dataDir_)) {
        const QString key = CopyIdentity(copy);
        // Each copy is handed to the store at most once in a run.
        if (looked_.contains(key))
            continue;
        looked_.insert(key);
        store_.takeBackOwnCopy(copy.path, sink_);
    }
}
