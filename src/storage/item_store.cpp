#include "storage/item_store.h"

#include <sodium.h>

ItemStore::ItemStore(const QString& infoFilePath, VersionHistory::Clock clock)
    : tables_(std::make_unique<ItemTables>())
    , history_(std::make_unique<VersionHistory>(infoFilePath, std::move(clock)))
    , file_(infoFilePath)
{
    setObserver(nullptr);
    file_.keepVersionsIn(history_.get());
}

ItemStore::~ItemStore() = default;

namespace {

// Told when no one listens.
ItemStoreObserver noObserver;

} // namespace

void ItemStore::setObserver(ItemStoreObserver* observer)
{
    observer_ = observer ? observer : &noObserver;
}

InfoReadStatus ItemStore::load(MessageSink& sink)
{
    observer_->storeAboutToReload();
    tables_->clear();
    const InfoReadStatus status = file_.load(*tables_, sink);
    reindex();
    observer_->storeReloaded();
    return status;
}

void ItemStore::useFile(const QString& infoFilePath, std::shared_ptr<const ProtectionKey> key)
{
    if (infoFilePath != file_.path()) {
        file_ = InfoFile(infoFilePath);
        file_.keepVersionsIn(history_.get());
        history_->followFile(infoFilePath);
    }
    file_.protectWith(std::move(key));
    forgotten_ = false;
}

bool ItemStore::saveAs(const QString& infoFilePath, std::shared_ptr<const ProtectionKey> key, MessageSink& sink)
{
    if (refusedWhileForgotten(sink))
        return false;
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
    // Overwritten, not only freed: freed memory keeps its bytes.
    auto wipe = [](std::string& text) { sodium_memzero(text.data(), text.size()); };
    for (int k = 1; k <= tables_->DetailCount; ++k) {
        TDetail& d = tables_->Details[k];
        for (std::string* field : {&d.Title, &d.Login, &d.Password, &d.URL})
            wipe(*field);
        for (std::string& line : d.Dscp)
            wipe(line);
    }
    tables_->clear();
    forgotten_ = true;
    reindex();
    file_.protectWith(nullptr);
    observer_->storeReloaded();
}

void ItemStore::reindex()
{
    recordsByGroup_ = RecordsByGroup(*tables_);
}

int ItemStore::itemCount(int g) const
{
    if (g < 0 || g >= int(recordsByGroup_.size()))
        return 0;
    return int(recordsByGroup_[size_t(g)].size());
}

int ItemStore::recordAt(int g, int p) const
{
    if (p < 0 || p >= itemCount(g))
        return 0;
    return recordsByGroup_[size_t(g)][size_t(p)];
}

bool ItemStore::positionOf(int k, int& g, int& p) const
{
    if (!validRecord(k) || tables_->Details[k].NodeCode < 0)
        return false;
    const int32_t code = tables_->Details[k].NodeCode;
    g = code / GroupStride;
    p = code % GroupStride;
    return recordAt(g, p) == k;
}

void ItemStore::tellItemChanged(int k)
{
    int g = 0;
    int p = 0;
    if (positionOf(k, g, p))
        observer_->itemChanged(g, p);
}

StoreOutcome ItemStore::saveChange(int record, MessageSink& sink)
{
    StoreOutcome outcome;
    outcome.record = record;
    outcome.saved = save(sink);
    return outcome;
}

StoreOutcome ItemStore::addItem(int g, ItemFields fields, MessageSink& sink)
{
    if (g < 0 || g >= tables_->GroupCount)
        return {Refusal::NoSuchGroup};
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
    const int p = itemCount(g);
    observer_->itemAboutToBeAdded(g, p);
    const int k = AppendDetail(*tables_, std::move(record), g, p);
    reindex();
    observer_->itemAdded(g, p);
    return saveChange(k, sink);
}

StoreOutcome ItemStore::removeItem(int k, MessageSink& sink)
{
    int g = 0;
    int p = 0;
    if (!positionOf(k, g, p))
        return {Refusal::NoSuchItem};
    observer_->itemAboutToBeRemoved(g, p);
    RemoveDetail(*tables_, k, g, p);
    reindex();
    observer_->itemRemoved(g, p);
    return saveChange(0, sink);
}

StoreOutcome ItemStore::commitItem(int k, std::string login, std::string password, std::string url,
                                   std::vector<std::string> description, MessageSink& sink)
{
    if (!validRecord(k))
        return {Refusal::NoSuchItem};
    TDetail& record = tables_->Details[k];
    const Refusal refusal = CheckItemFields(record.Title, login, password, url, description);
    if (refusal != Refusal::None)
        return {refusal};
    record.Login = std::move(login);
    record.Password = std::move(password);
    record.URL = std::move(url);
    record.Dscp = std::move(description);
    tellItemChanged(k);
    return saveChange(k, sink);
}

StoreOutcome ItemStore::setTitle(int k, std::string title, MessageSink& sink)
{
    if (!validRecord(k))
        return {Refusal::NoSuchItem};
    TDetail& record = tables_->Details[k];
    const Refusal refusal = CheckItemFields(title, record.Login, record.Password, record.URL, record.Dscp);
    if (refusal != Refusal::None)
        return {refusal};
    record.Title = std::move(title);
    tellItemChanged(k);
    return saveChange(k, sink);
}

StoreOutcome ItemStore::addGroup(std::string name, MessageSink& sink)
{
    if (tables_->GroupCount >= MaxGroups)
        return {Refusal::GroupTableFull};
    if (GroupNameInUse(*tables_, name))
        return {Refusal::NameInUse};
    const Refusal refusal = CheckGroupName(name);
    if (refusal != Refusal::None)
        return {refusal};
    const int g = tables_->GroupCount;
    observer_->groupAboutToBeAdded(g);
    AppendGroup(*tables_, std::move(name));
    reindex();
    observer_->groupAdded(g);
    return saveChange(0, sink);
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
    RenameGroup(*tables_, g, name);
    observer_->groupRenamed(g);
    return saveChange(0, sink);
}

StoreOutcome ItemStore::deleteGroup(int g, MessageSink& sink)
{
    if (g < 0 || g >= tables_->GroupCount)
        return {Refusal::NoSuchGroup};
    if (itemCount(g) > 0)
        return {Refusal::GroupHasItems};
    if (tables_->GroupCount == 1)
        return {Refusal::LastGroup};
    observer_->groupAboutToBeRemoved(g);
    RemoveGroup(*tables_, g);
    reindex();
    observer_->groupRemoved(g);
    return saveChange(0, sink);
}

StoreOutcome ItemStore::replaceAll(const ItemTables& from, MessageSink& sink)
{
    if (const auto problem = FindUnstorableRecord(from)) {
        sink.error(*problem + " Nothing was changed.");
        return {Refusal::NoSuchItem};
    }
    auto before = std::make_unique<ItemTables>(*tables_);
    observer_->storeAboutToReload();
    *tables_ = from;
    reindex();
    observer_->storeReloaded();
    StoreOutcome outcome;
    outcome.saved = save(sink);
    if (!outcome.saved) {
        observer_->storeAboutToReload();
        *tables_ = *before;
        reindex();
        observer_->storeReloaded();
    }
    return outcome;
}

bool ItemStore::save(MessageSink& sink)
{
    if (refusedWhileForgotten(sink))
        return false;
    return file_.save(*tables_, sink);
}
