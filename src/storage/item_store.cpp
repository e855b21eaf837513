#include "storage/item_store.h"

ItemStore::ItemStore(const QString& infoFilePath)
    : tables_(std::make_unique<ItemTables>())
    , file_(infoFilePath)
{
}

ItemStore::~ItemStore() = default;

InfoReadStatus ItemStore::load(MessageSink& sink)
{
    tables_->clear();
    return file_.load(*tables_, sink);
}

int ItemStore::itemCount(int g) const
{
    int count = 0;
    for (int i = 1; i <= tables_->DetailCount; ++i) {
        const int32_t code = tables_->Details[i].NodeCode;
        if (code >= 0 && code / GroupStride == g)
            ++count;
    }
    return count;
}

int ItemStore::recordAt(int g, int p) const
{
    if (g < 0 || g >= tables_->GroupCount || p < 0 || p >= GroupStride)
        return 0;
    return FindDetailByCode(*tables_, NodeCode(g, p));
}

StoreOutcome ItemStore::changed(int record, MessageSink& sink)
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
    const int k = AppendDetail(*tables_, std::move(record), g, itemCount(g));
    if (k == 0)
        return {Refusal::ItemTableFull};
    return changed(k, sink);
}

StoreOutcome ItemStore::removeItem(int k, MessageSink& sink)
{
    if (!validRecord(k) || tables_->Details[k].NodeCode < 0)
        return {Refusal::NoSuchItem};
    const int32_t code = tables_->Details[k].NodeCode;
    RemoveDetail(*tables_, k, code / GroupStride, code % GroupStride);
    return changed(0, sink);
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
    return changed(k, sink);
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
    return changed(k, sink);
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
    AppendGroup(*tables_, std::move(name));
    return changed(0, sink);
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
    return changed(0, sink);
}

StoreOutcome ItemStore::deleteGroup(int g, MessageSink& sink)
{
    if (g < 0 || g >= tables_->GroupCount)
        return {Refusal::NoSuchGroup};
    if (itemCount(g) > 0)
        return {Refusal::GroupHasItems};
    if (tables_->GroupCount == 1)
        return {Refusal::LastGroup};
    RemoveGroup(*tables_, g);
    return changed(0, sink);
}

bool ItemStore::save(MessageSink& sink)
{
    return file_.save(*tables_, sink);
}
