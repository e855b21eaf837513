#pragma once

#include "storage/info_file.h"
#include "storage/item_rules.h"
#include "storage/item_tables.h"
#include "storage/message_sink.h"
#include "storage/version_history.h"

#include <QString>
#include <memory>
#include <string>
#include <vector>

// The fields of an item that a person types.
struct ItemFields {
    std::string Title;
    std::string Login;
    std::string Password;
    std::string URL;
    std::vector<std::string> Dscp;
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
    // earlier version taken back whole). The current data is kept as a
    // version by the save; when the save fails, the current data stays.
    StoreOutcome replaceAll(const ItemTables& from, MessageSink& sink);

    // Rewrites the info file from the tables.
    bool save(MessageSink& sink);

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
    // until the file is opened again (useFile, load).
    void forget();

    VersionHistory& versions() { return *history_; }
    const QString& infoFilePath() const { return file_.path(); }

private:
    // Saves what a verb changed; the outcome names the record it made or changed.
    StoreOutcome saveChange(int record, MessageSink& sink);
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
};
