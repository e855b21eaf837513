/*
 * Keeps the item tables shown to the person in step with an info file that another program, such
 * as a sync tool, may rewrite at any time. Each editing verb validates its input, changes tables_,
 * reindexes, tells the observer and queues an ItemChange in pending_. saveMerging then takes in
 * any newer file, replays the pending changes on it and writes. A successful write moves the
 * pending changes into saved_ and records the written content's hash in written_, which lets
 * takeBackOwnCopy recognise a copy set aside by a sync tool and replay what it lacked. forget
 * clears the tables and makes saves fail until useFile is called; pending changes outlive it, and
 * load replays them.
 */
#include "storage/item_store.h"

#include "storage/data_folder_names.h"
#include "storage/file_read.h"
#include "storage/tables_diff.h"
#include "storage/wiped.h"

#include <QFileInfo>
#include <algorithm>

ItemFields::~ItemFields()
{
    // Each field is wiped before its memory is freed, including whatever addItem's moves left in
    // these strings.
    for (std::string* field : {&Title, &Login, &Password, &URL})
        Wipe(*field);
    for (std::string& line : Dscp)
        Wipe(line);
}

ItemStore::ItemStore(const QString& infoFilePath, VersionHistory::Clock clock)
    : tables_(std::make_unique<ItemTables>())
    , history_(std::make_unique<VersionHistory>(infoFilePath, std::move(clock)))
    , file_(infoFilePath)
{
    // Points observer_ at the shared default so that it is never null and no call needs a check.
    setObserver(nullptr);
    // Must be done again whenever file_ is replaced, as useFile does.
    file_.keepVersionsIn(history_.get());
}

ItemStore::~ItemStore() = default;

namespace {

// Told when no one listens.
ItemStoreObserver noObserver;

// The reader's word on a file read in full is not for the person.
class UnheardSink : public MessageSink {
public:
    // Both kinds of message are dropped; a file that cannot be read in full makes takeInFile give
    // up instead.
    void inform(const std::string&) override {}
    void error(const std::string&) override {}
};

std::string countOf(int n, const char* what)
{
    // Adds an s for any count but one: "1 item", but "0 items" and "2 items".
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// What `after` holds that `before` did not, counted for the person.
void countDifference(const ItemTables& before, const ItemTables& after, TakenIn& report)
{
    // "Here" is `after`: items only in it count as added, and items only in `before` as removed; a
    // group that is not Changed counts once, whether added or removed.
    const TablesDifference difference = CompareTables(before, after);
    for (const GroupDifference& group : difference.groups) {
        if (group.side != DiffSide::Changed)
            ++report.groups;
        for (const ItemDifference& item : group.items) {
            if (item.side == DiffSide::OnlyHere)
                ++report.added;
            else if (item.side == DiffSide::OnlyThere)
                ++report.removed;
            else
                ++report.changed;
        }
    }
}

ItemChange changeOf(ItemChange::Verb verb)
{
    ItemChange change;
    change.verb = verb;
    return change;
}

} // namespace

void ItemStore::setObserver(ItemStoreObserver* observer)
{
    observer_ = observer ? observer : &noObserver;
}

InfoReadStatus ItemStore::load(MessageSink& sink)
{
    // The observer is told before the tables empty and only after the index is rebuilt, so views
    // never read a half-made state.
    observer_->storeAboutToReload();
    tables_->clear();
    // Bumped on each wholesale replacement of the tables: here, in showTables and in forget.
    ++generation_;
    const InfoReadStatus status = file_.load(*tables_, sink);
    std::vector<std::string> notes;
    // Changes not yet in any file are replayed on what was read before anyone sees it; their notes
    // wait until the views are rebuilt.
    if (!pending_.empty())
        replayPending(*tables_, notes);
    reindex();
    observer_->storeReloaded();
    // Changes a lock held while the folder's file was another one.
    if (!pending_.empty()) {
        for (const std::string& note : notes)
            sink.inform(note);
        // A successful save moves the replayed changes out of pending_; the read status is
        // returned whatever the save does.
        save(sink);
    }
    return status;
}

std::string TakenIn::describe() const
{
    // Example: added 2, changed 1 and groups 1 give "<name> was changed by another program: 2
    // items added, 1 changed, 1 group added or removed."; only the first item count names its
    // noun, and with all counts zero only the opening sentence and the notes remain.
    std::string text = fromOwnCopy
        ? "Your changes that a sync tool set aside as \"" + fileName + "\" were made again on the current data"
        : fileName + " was changed by another program";
    std::vector<std::string> parts;
    if (added)
        parts.push_back(countOf(added, "item") + " added");
    if (changed)
        parts.push_back((parts.empty() ? countOf(changed, "item") : std::to_string(changed)) + " changed");
    if (removed)
        parts.push_back((parts.empty() ? countOf(removed, "item") : std::to_string(removed)) + " removed");
    if (groups)
        parts.push_back(countOf(groups, "group") + " added or removed");
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? ": " : ", ") + parts[i];
    text += ".";
    for (const std::string& note : notes)
        text += " " + note;
    return text;
}

bool ItemStore::takeIn()
{
    // Nothing is taken in while locked, while the folder's protection was changed elsewhere, or
    // when the file has not changed.
    if (forgotten_ || switchedElsewhere() != SwitchedElsewhere::No || !file_.changedOnDisk())
        return false;
    int record = 0;
    return takeInFile(record);
}

bool ItemStore::takeInFile(int& record)
{
    // Read into fresh tables, so a failed or partial read leaves what is shown untouched.
    auto theirs = std::make_unique<ItemTables>();
    UnheardSink unheard;
    if (file_.readChanged(*theirs, unheard) != InfoReadStatus::Complete)
        return false;
    TakenIn report;
    report.fileName = QFileInfo(file_.path()).fileName().toStdString();
    // This side's unsaved changes are made on the other program's data before it is shown, so none
    // is lost; record is where the last one landed.
    record = replayPending(*theirs, report.notes);
    // Compared with the shown tables, which already hold those changes, so a change made alike on
    // both sides is not counted.
    countDifference(*tables_, *theirs, report);
    // Changes saved from now on are tagged with this count; takeBackOwnCopy uses it to tell which
    // saves the other device could have seen.
    ++takenInCount_;
    showTables(std::move(theirs));
    if (takenIn)
        takenIn(report);
    return true;
}

int ItemStore::replayPending(ItemTables& tables, std::vector<std::string>& notes)
{
    int record = 0;
    // Changes replay in the order they were made; record ends as the last outcome's, 0 when that
    // one made nothing, and pending_ itself is left for the save.
    for (const ItemChange& change : pending_) {
        ReplayOutcome outcome = ReplayChange(tables, change);
        record = outcome.record;
        for (std::string& note : outcome.notes)
            notes.push_back(std::move(note));
    }
    return record;
}

void ItemStore::showTables(std::unique_ptr<ItemTables> tables)
{
    observer_->storeAboutToReload();
    // The old tables leave through the parameter and are destroyed when it goes out of scope.
    std::swap(tables_, tables);
    ++generation_;
    reindex();
    observer_->storeReloaded();
}

SwitchedElsewhere ItemStore::switchedElsewhere() const
{
    // A locked store is never treated as switched.
    if (forgotten_)
        return SwitchedElsewhere::No;
    const QString dir = QFileInfo(file_.path()).absolutePath();
    // An unprotected store with a protected file beside it was protected elsewhere; a protected
    // store whose own file is gone while a plain one is there had its protection removed
    // elsewhere.
    if (!isProtected())
        return QFileInfo::exists(ProtectedInfoFilePath(dir)) ? SwitchedElsewhere::Protected : SwitchedElsewhere::No;
    if (!QFileInfo::exists(file_.path()) && QFileInfo::exists(PlainInfoFilePath(dir)))
        return SwitchedElsewhere::Unprotected;
    return SwitchedElsewhere::No;
}

bool ItemStore::refusedWhileSwitched(MessageSink& sink)
{
    switch (switchedElsewhere()) {
    case SwitchedElsewhere::No:
        return false;
    case SwitchedElsewhere::Protected:
        sink.error("This folder was protected by another copy of Quillock (on another device): nothing was "
                   "saved. Enter the entry password to open the protected file; your changes are kept.");
        return true;
    case SwitchedElsewhere::Unprotected:
        sink.error("The protection of this folder was removed by another copy of Quillock (on another "
                   "device): nothing was saved. Enter the entry password to open the folder's file; your "
                   "changes are kept.");
        return true;
    }
    return false;
}

void ItemStore::useFile(const QString& infoFilePath, std::shared_ptr<const ProtectionKey> key)
{
    // A new path gets a new InfoFile without the old one's state, so history is attached again and
    // told to follow the new path.
    if (infoFilePath != file_.path()) {
        file_ = InfoFile(infoFilePath);
        file_.keepVersionsIn(history_.get());
        history_->followFile(infoFilePath);
    }
    file_.protectWith(std::move(key));
    // Using a file is what ends the locked state that forget begins.
    forgotten_ = false;
}

bool ItemStore::saveAs(const QString& infoFilePath, std::shared_ptr<const ProtectionKey> key, MessageSink& sink)
{
    if (refusedWhileForgotten(sink))
        return false;
    // Kept whole so that a failed save can go back to the old file and key.
    const InfoFile before = file_;
    useFile(infoFilePath, std::move(key));
    if (file_.save(*tables_, sink))
        return true;
    file_ = before;
    history_->followFile(file_.path());
    return false;
}

bool ItemStore::refusedWhileForgotten(MessageSink& sink)
{
    if (forgotten_)
        sink.error("Quillock is locked: nothing was saved.");
    return forgotten_;
}

void ItemStore::forget()
{
    observer_->storeAboutToReload();
    tables_->clear(); // wipes: freed memory keeps its bytes
    // Saved changes and write hashes go too, but pending_ is kept, so edits not yet written are
    // replayed by the next load.
    dropSavedChanges();
    ++generation_;
    forgotten_ = true;
    reindex();
    // The key is let go; useFile supplies one again.
    file_.protectWith(nullptr);
    observer_->storeReloaded();
}

void ItemStore::reindex()
{
    // Must run after every change to where records sit: itemCount, recordAt and positionOf read
    // only this index.
    recordsByGroup_ = RecordsByGroup(*tables_);
}

int ItemStore::itemCount(int g) const
{
    // Groups out of range count as empty, so recordAt and positionOf need no check of their own.
    if (g < 0 || g >= int(recordsByGroup_.size()))
        return 0;
    return int(recordsByGroup_[size_t(g)].size());
}

int ItemStore::recordAt(int g, int p) const
{
    // 0 stands for no record, since record numbers start at 1.
    if (p < 0 || p >= itemCount(g))
        return 0;
    return recordsByGroup_[size_t(g)][size_t(p)];
}

bool ItemStore::positionOf(int k, int& g, int& p) const
{
    if (!validRecord(k) || tables_->Details[k].NodeCode < 0)
        return false;
    // NodeCode packs group and position as g * GroupStride + p: a code of 2 * GroupStride + 5
    // gives g 2 and p 5.
    const int32_t code = tables_->Details[k].NodeCode;
    g = code / GroupStride;
    p = code % GroupStride;
    // A code that no longer matches the index is stale, and the item counts as not placed.
    return recordAt(g, p) == k;
}

void ItemStore::tellItemChanged(int k)
{
    int g = 0;
    int p = 0;
    if (positionOf(k, g, p))
        observer_->itemChanged(g, p);
}

StoreOutcome ItemStore::saveChange(int record, ItemChange change, MessageSink& sink)
{
    // Queued before saving. On success rememberWrite moves it to saved_; on failure it stays
    // pending for the next save or load.
    pending_.push_back(std::move(change));
    StoreOutcome outcome;
    outcome.record = record;
    // If another program's file is taken in first, record becomes where the replayed change put
    // the item.
    outcome.saved = saveMerging(sink, &outcome.record);
    return outcome;
}

StoreOutcome ItemStore::addItem(int g, ItemFields fields, MessageSink& sink)
{
    if (g < 0 || g >= tables_->GroupCount)
        return {Refusal::NoSuchGroup};
    // Checks run in order (group, room, then fields), and on the first failure nothing changes.
    if (tables_->DetailCount >= MaxDetails)
        return {Refusal::ItemTableFull};
    const Refusal refusal = CheckItemFields(fields.Title, fields.Login, fields.Password, fields.URL, fields.Dscp);
    if (refusal != Refusal::None)
        return {refusal};
    TDetail record;
    record.Title = std::move(fields.Title);
    record.Login = std::move(fields.Login);
    record.Password = std::move(fields.Password);
    record.URL = std::move(fields.URL);
    record.Dscp = std::move(fields.Dscp);
    record.Group = tables_->Groups[g];
    // New items go last in their group.
    const int p = itemCount(g);
    observer_->itemAboutToBeAdded(g, p);
    const int k = AppendDetail(*tables_, std::move(record), g, p);
    reindex();
    observer_->itemAdded(g, p);
    ItemChange change = changeOf(ItemChange::Verb::AddItem);
    // Copied after the append, so the change holds the item as stored.
    change.after = tables_->Details[k];
    return saveChange(k, std::move(change), sink);
}

StoreOutcome ItemStore::removeItem(int k, MessageSink& sink)
{
    int g = 0;
    int p = 0;
    if (!positionOf(k, g, p))
        return {Refusal::NoSuchItem};
    ItemChange change = changeOf(ItemChange::Verb::RemoveItem);
    // Captured before removal, because the change names the item by its whole content.
    change.before = tables_->Details[k];
    observer_->itemAboutToBeRemoved(g, p);
    RemoveDetail(*tables_, k, g, p);
    reindex();
    observer_->itemRemoved(g, p);
    // No record is left to point at, so 0.
    return saveChange(0, std::move(change), sink);
}

StoreOutcome ItemStore::commitItem(int k, std::string login, std::string password, std::string url,
                                   std::vector<std::string> description, MessageSink& sink)
{
    if (!validRecord(k))
        return {Refusal::NoSuchItem};
    TDetail& record = tables_->Details[k];
    // The title is taken from the record; only the other fields come from the arguments.
    const Refusal refusal = CheckItemFields(record.Title, login, password, url, description);
    if (refusal != Refusal::None)
        return {refusal};
    ItemChange change = changeOf(ItemChange::Verb::ChangeItem);
    change.before = record;
    record.Login = std::move(login);
    record.Password = std::move(password);
    record.URL = std::move(url);
    record.Dscp = std::move(description);
    change.after = record;
    // What the moves left behind in the arguments' own buffers.
    for (std::string* moved : {&login, &password, &url})
        Wipe(*moved);
    tellItemChanged(k);
    return saveChange(k, std::move(change), sink);
}

StoreOutcome ItemStore::setTitle(int k, std::string title, MessageSink& sink)
{
    if (!validRecord(k))
        return {Refusal::NoSuchItem};
    TDetail& record = tables_->Details[k];
    const Refusal refusal = CheckItemFields(title, record.Login, record.Password, record.URL, record.Dscp);
    if (refusal != Refusal::None)
        return {refusal};
    ItemChange change = changeOf(ItemChange::Verb::ChangeItem);
    change.before = record;
    record.Title = std::move(title);
    // As in commitItem, whatever the move left in the argument is wiped.
    Wipe(title);
    change.after = record;
    tellItemChanged(k);
    return saveChange(k, std::move(change), sink);
}

StoreOutcome ItemStore::addGroup(std::string name, MessageSink& sink)
{
    // Refusals in order: table full, name taken, name too long.
    if (tables_->GroupCount >= MaxGroups)
        return {Refusal::GroupTableFull};
    if (GroupNameInUse(*tables_, name))
        return {Refusal::NameInUse};
    const Refusal refusal = CheckGroupName(name);
    if (refusal != Refusal::None)
        return {refusal};
    // The new group goes last, so its index is the old count.
    const int g = tables_->GroupCount;
    ItemChange change = changeOf(ItemChange::Verb::AddGroup);
    // Copied before `name` is moved into the tables.
    change.group = name;
    observer_->groupAboutToBeAdded(g);
    AppendGroup(*tables_, std::move(name));
    reindex();
    observer_->groupAdded(g);
    return saveChange(0, std::move(change), sink);
}

StoreOutcome ItemStore::renameGroup(int g, std::string name, MessageSink& sink)
{
    if (g < 0 || g >= tables_->GroupCount)
        return {Refusal::NoSuchGroup};
    if (GroupNameInUse(*tables_, name, g))
        return {Refusal::NameInUse};
    const Refusal refusal = CheckGroupName(name);
    if (refusal != Refusal::None)
        return {refusal};
    ItemChange change = changeOf(ItemChange::Verb::RenameGroup);
    // The old name is recorded because replay finds the group by it.
    change.group = tables_->Groups[g];
    change.newGroup = name;
    RenameGroup(*tables_, g, name);
    observer_->groupRenamed(g);
    return saveChange(0, std::move(change), sink);
}

StoreOutcome ItemStore::deleteGroup(int g, MessageSink& sink)
{
    if (g < 0 || g >= tables_->GroupCount)
        return {Refusal::NoSuchGroup};
    // These two refusals are the same rules that replay's deleteGroup keeps.
    if (itemCount(g) > 0)
        return {Refusal::GroupHasItems};
    if (tables_->GroupCount == 1)
        return {Refusal::LastGroup};
    ItemChange change = changeOf(ItemChange::Verb::DeleteGroup);
    change.group = tables_->Groups[g];
    observer_->groupAboutToBeRemoved(g);
    RemoveGroup(*tables_, g);
    reindex();
    observer_->groupRemoved(g);
    return saveChange(0, std::move(change), sink);
}

StoreOutcome ItemStore::replaceAll(const ItemTables& from, MessageSink& sink)
{
    // One unstorable record refuses the whole input. The reason goes to the sink, and NoSuchItem,
    // whose message is empty, is returned so nothing is shown twice.
    if (const auto problem = FindUnstorableRecord(from)) {
        sink.error(*problem + " Nothing was changed.");
        return {Refusal::NoSuchItem};
    }
    auto before = std::make_unique<ItemTables>(*tables_);
    ItemChange change = changeOf(ItemChange::Verb::ReplaceAll);
    change.all = std::make_shared<const ItemTables>(from);
    // Both versions travel with the change, so a later replay can make just the differences on
    // other data.
    change.allBefore = std::make_shared<const ItemTables>(*before);
    showTables(std::make_unique<ItemTables>(from));
    StoreOutcome outcome = saveChange(0, std::move(change), sink);
    // Unlike the other verbs, a failed save here undoes the replacement and drops its change
    // instead of keeping it pending.
    if (!outcome.saved) {
        pending_.pop_back();
        showTables(std::move(before));
    }
    return outcome;
}

bool ItemStore::save(MessageSink& sink)
{
    return saveMerging(sink, nullptr);
}

bool ItemStore::saveMerging(MessageSink& sink, int* record)
{
    // While locked, or after the folder's protection was changed elsewhere, nothing is read or
    // written.
    if (refusedWhileForgotten(sink) || refusedWhileSwitched(sink))
        return false;
    // A few rounds: the other program may write again meanwhile. A file
    // that cannot be read in full is kept aside by the save, as ever.
    for (int round = 0; round < 3 && file_.changedOnDisk(); ++round) {
        int last = 0;
        // A failed read ends the rounds, and the save below goes ahead.
        if (!takeInFile(last))
            break;
        if (record)
            *record = last;
    }
    // Only a successful write moves pending changes on through rememberWrite.
    if (!file_.save(*tables_, sink))
        return false;
    rememberWrite();
    return true;
}

namespace {

// Enough for the saves a sync tool can set aside before this copy hears of it.
constexpr size_t kWritesKept = 64;
// saved_ keeps at most this many changes and drops the oldest first.
constexpr size_t kChangesKept = 256;

} // namespace

void ItemStore::rememberWrite()
{
    // Each change is tagged with the intake count at its save. savedTotal_ numbers every change
    // ever saved, so saved_[i] has number savedTotal_ - saved_.size() + i.
    for (ItemChange& change : pending_)
        saved_.push_back({std::move(change), takenInCount_});
    savedTotal_ += pending_.size();
    pending_.clear();
    // changesEnd is one past this save's last change: with savedTotal_ at 10 and 3 pending, the
    // changes are 10, 11 and 12, and changesEnd is 13.
    written_.push_back({file_.contentHash(), savedTotal_, takenInCount_});
    while (written_.size() > kWritesKept)
        written_.pop_front();
    while (saved_.size() > kChangesKept)
        saved_.pop_front();
}

void ItemStore::dropSavedChanges()
{
    // savedTotal_ keeps counting; with saved_ empty, the first number derived from it is
    // savedTotal_ itself.
    saved_.clear();
    written_.clear();
}

bool ItemStore::takeBackOwnCopy(const QString& copyPath, MessageSink& sink)
{
    // There is nothing to match while locked or before this copy has written.
    if (forgotten_ || written_.empty())
        return false;
    const FileReadResult read = ReadRegularFile(copyPath, MaxStoredInfoFileBytes);
    if (!read.ok())
        return false;
    const size_t hash = InfoContentHash(read.bytes);
    // The newest write whose hash matches the copy's bytes is taken.
    const auto write = std::find_if(written_.rbegin(), written_.rend(), [&](const Written& w) { return w.hash == hash; });
    if (write == written_.rend())
        return false;
    // The changes of that save and of the saves before it since other data
    // last came in: what the other device cannot have had.
    std::vector<ItemChange> lost;
    // Example: save A holds changes 0-1 at intake 2, then after a take-in save B holds 2-4 at
    // intake 3. A copy matching B gives changesEnd 5 and intake 3, so 2 to 4 are replayed; a copy
    // matching A gives 0 and 1.
    const size_t first = savedTotal_ - saved_.size();
    for (size_t i = 0; i < saved_.size(); ++i)
        if (first + i < write->changesEnd && saved_[i].takenIn == write->takenIn)
            lost.push_back(saved_[i].change);
    if (lost.empty())
        return false;
    // Checked only once there is something to replay.
    if (switchedElsewhere() != SwitchedElsewhere::No)
        return false;
    int record = 0;
    // The current file is taken in first, so the lost changes are made on the newest data.
    if (file_.changedOnDisk() && !takeInFile(record))
        return false;
    // Replayed on a copy, so nothing is shown when there turns out to be nothing to add.
    auto tables = std::make_unique<ItemTables>(*tables_);
    TakenIn report;
    report.fileName = QFileInfo(copyPath).fileName().toStdString();
    report.fromOwnCopy = true;
    for (const ItemChange& change : lost)
        for (std::string& note : ReplayChange(*tables, change).notes)
            report.notes.push_back(std::move(note));
    countDifference(*tables_, *tables, report);
    if (report.added + report.changed + report.removed + report.groups == 0)
        return false; // already in the file
    showTables(std::move(tables));
    // Placed before any still-pending change, in the order they were made, so this save writes
    // them and any later take-in replays them first.
    pending_.insert(pending_.begin(), lost.begin(), lost.end());
    // On a failed save the changes stay pending for the next save or load.
    save(sink);
    if (takenIn)
        takenIn(report);
    return true;
}
