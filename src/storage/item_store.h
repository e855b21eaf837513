#pragma once

#include "storage/info_file.h"
#include "storage/item_changes.h"
#include "storage/item_rules.h"
#include "storage/item_tables.h"
#include "storage/message_sink.h"
#include "storage/version_history.h"

#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The fields of an item that a person types; wiped when they go.
struct ItemFields {
    std::string Title;
    std::string Login;
    std::string Password;
    std::string URL;
    std::vector<std::string> Dscp;

    ItemFields() = default;
    ItemFields(ItemFields&&) = default;
    ItemFields& operator=(ItemFields&&) = default;
    ~ItemFields();
};

// What a verb of the store did: refused (and why), or changed the data and
// saved it. Save problems have been told to the sink already.
struct StoreOutcome {
    Refusal refusal = Refusal::None;
    int record = 0;     // the record the verb made or changed
    bool saved = false; // the info file holds the change
    explicit operator bool() const { return refusal == Refusal::None; }
    const char* message() const { return RefusalMessage(refusal); }
};

// What came in from another program (a sync tool bringing another
// device's saves) and was shown in place of the data this copy held.
struct TakenIn {
    std::string fileName; // "Info.cfb", "Info.qlock"
    int added = 0, changed = 0, removed = 0; // items
    int groups = 0;                          // groups added or removed
    // What this run's own unsaved changes had to do otherwise on that data.
    std::vector<std::string> notes;
    // This run's own saves, set aside by a sync tool, made again.
    bool fromOwnCopy = false;
    // "Info.cfb was changed by another program: 2 items added, 1 changed, 1 removed."
    std::string describe() const;
};

// The folder was switched to or from protected files by another copy
// (another device): this copy's file is not the folder's file any more.
enum class SwitchedElsewhere { No, Protected, Unprotected };

// Hears of every change the store's verbs make, before and after, so that
// a view over the store can keep its rows in step. Positions are those of
// the moment of the call: before a change in the "about to" calls, after it
// in the others.
class ItemStoreObserver {
public:
    virtual ~ItemStoreObserver() = default;
    virtual void storeAboutToReload() {}
    virtual void storeReloaded() {}
    virtual void groupAboutToBeAdded(int /*g*/) {}
    virtual void groupAdded(int /*g*/) {}
    virtual void groupAboutToBeRemoved(int /*g*/) {}
    virtual void groupRemoved(int /*g*/) {}
    virtual void groupRenamed(int /*g*/) {}
    virtual void itemAboutToBeAdded(int /*g*/, int /*p*/) {}
    virtual void itemAdded(int /*g*/, int /*p*/) {}
    virtual void itemAboutToBeRemoved(int /*g*/, int /*p*/) {}
    virtual void itemRemoved(int /*g*/, int /*p*/) {}
    virtual void itemChanged(int /*g*/, int /*p*/) {}
};

// The one owner of the stored data: the item tables and the info file.
// Windows read through it and change the data only through its verbs; each
// verb checks what the file can keep, changes the tables, and saves.
//
// Groups and items are addressed by position: group g (from 0) is the g-th
// group of the file and the tree; item p of a group is its p-th child.
class ItemStore {
public:
    // Earlier versions of the file are kept beside it (VersionHistory),
    // their times taken from `clock`.
    explicit ItemStore(const QString& infoFilePath, VersionHistory::Clock clock = {});
    ~ItemStore();

    // One observer at a time; nullptr for none.
    void setObserver(ItemStoreObserver* observer);

    // Reads the info file into empty tables.
    InfoReadStatus load(MessageSink& sink);

    const ItemTables& tables() const { return *tables_; }
    int groupCount() const { return tables_->GroupCount; }
    const std::string& groupName(int g) const { return tables_->Groups[g]; }
    int itemCount(int g) const;
    // The record of item p in group g, or 0 when there is none.
    int recordAt(int g, int p) const;
    // Where record k stands: its group and place there; false when nowhere.
    bool positionOf(int k, int& g, int& p) const;
    const TDetail& record(int k) const { return tables_->Details[k]; }
    bool validRecord(int k) const { return k >= 1 && k <= tables_->DetailCount; }

    // Appends an item as the last of group g.
    StoreOutcome addItem(int g, ItemFields fields, MessageSink& sink);
    StoreOutcome removeItem(int k, MessageSink& sink);
    // Stores what modify mode edits; the title stays.
    StoreOutcome commitItem(int k, std::string login, std::string password, std::string url,
                            std::vector<std::string> description, MessageSink& sink);
    StoreOutcome setTitle(int k, std::string title, MessageSink& sink);
    // Appends a group at the end.
    StoreOutcome addGroup(std::string name, MessageSink& sink);
    StoreOutcome renameGroup(int g, std::string name, MessageSink& sink);
    StoreOutcome deleteGroup(int g, MessageSink& sink);

    // Puts every group and item of `from` in place of the current ones (an
    // earlier version taken back whole, an import). The current data is kept
    // as a version by the save; when the save fails, the current data stays.
    // When another program changed the file meanwhile, what `from` changes
    // is made on that file item by item.
    StoreOutcome replaceAll(const ItemTables& from, MessageSink& sink);

    // Rewrites the info file from the tables. When another program changed
    // the file since this copy read or wrote it, its data is read first and
    // the changes of this run not yet in the file are made on it again, so
    // that a save never removes or reverts what this run did not touch.
    bool save(MessageSink& sink);

    // The info file on disk is not what this copy last read or wrote.
    bool changedOnDisk() { return !forgotten_ && file_.changedOnDisk(); }
    // Reads what another program wrote and shows it (the observer reloads),
    // with this run's unsaved changes made on it; told through `takenIn`.
    // A file that cannot be read in full is left for the next save to keep
    // aside; false then, and when nothing changed.
    bool takeIn();
    std::function<void(const TakenIn&)> takenIn;

    // A copy a sync tool set aside (its conflict copy) that holds exactly
    // what this run saved: the changes of that save were pushed out of the
    // file by another device's. They are made again on the current data
    // and saved; told through `takenIn`. False for any other copy.
    bool takeBackOwnCopy(const QString& copyPath, MessageSink& sink);

    // Saves are refused while the folder's file is another one than this
    // copy's: a plain file is never written into a protected folder.
    SwitchedElsewhere switchedElsewhere() const;
    // Counts the times the whole data was put in place of what was shown
    // (a reload, another program's data taken in): records named before
    // may stand elsewhere since.
    int generation() const { return generation_; }
    // Changes made in this run that the file does not hold yet.
    bool hasUnsavedChanges() const { return !pending_.empty(); }

    // The file is opened and sealed with `key` from now on, at `infoFilePath`
    // (nullptr: the plain format). For a load that follows.
    void useFile(const QString& infoFilePath, std::shared_ptr<const ProtectionKey> key);
    // Writes the tables to `infoFilePath`, sealed with `key` (nullptr:
    // plain), and keeps that file from now on; on failure everything stays
    // as it was.
    bool saveAs(const QString& infoFilePath, std::shared_ptr<const ProtectionKey> key, MessageSink& sink);
    // The key the file is sealed with; nullptr for a plain file.
    const std::shared_ptr<const ProtectionKey>& key() const { return file_.protection(); }
    bool isProtected() const { return key() != nullptr; }
    // forget() ran, and the file has not been opened again since.
    bool isForgotten() const { return forgotten_; }
    // Drops every item and the key: nothing of the data stays in memory
    // until the file is opened again (useFile, load). Changes the file
    // could not keep yet stay, and are made on the data the load reads.
    void forget();

    VersionHistory& versions() { return *history_; }
    // The copies of the file this run kept aside itself, each told by its save.
    const std::vector<QString>& keptAside() const { return file_.keptAside(); }
    const QString& infoFilePath() const { return file_.path(); }

private:
    // Saves what a verb changed; the outcome names the record it made or
    // changed (in the data of another program when the save took it in).
    StoreOutcome saveChange(int record, ItemChange change, MessageSink& sink);
    // Puts `tables` in place of the current ones, with the observer told.
    void showTables(std::unique_ptr<ItemTables> tables);
    // Makes the unsaved changes on `tables`; the record of the last one.
    int replayPending(ItemTables& tables, std::vector<std::string>& notes);
    bool refusedWhileSwitched(MessageSink& sink);
    bool saveMerging(MessageSink& sink, int* record);
    bool takeInFile(int& record);
    void tellItemChanged(int k);
    bool refusedWhileForgotten(MessageSink& sink);
    // Records by group and place, rebuilt after every change of the tables.
    void reindex();

    std::unique_ptr<ItemTables> tables_;
    std::vector<std::vector<int>> recordsByGroup_;
    std::unique_ptr<VersionHistory> history_;
    InfoFile file_;
    ItemStoreObserver* observer_;
    // The data was dropped: nothing may be saved until the file is opened again.
    bool forgotten_ = false;
    // The verbs of this run the file does not hold yet, oldest first.
    std::vector<ItemChange> pending_;
    int generation_ = 0;
    // The changes this run saved lately, and the files its saves wrote: a
    // sync tool may set such a file aside for another device's, and the
    // changes are then made again. Each knows how many times another
    // program's data had come in before it.
    struct SavedChange {
        ItemChange change;
        int takenIn = 0;
    };
    struct Written {
        size_t hash = 0;
        size_t changesEnd = 0; // changes saved up to it, counted over the run
        int takenIn = 0;
    };
    std::deque<SavedChange> saved_;
    size_t savedTotal_ = 0;
    std::deque<Written> written_;
    int takenInCount_ = 0;
    void rememberWrite();
    void dropSavedChanges();
};
