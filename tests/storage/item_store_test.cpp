// The item store's verbs without a window: what each refuses, that a refusal
// changes nothing on disk, and that groups and items stay where they are
// shown, also with two groups of one name.

#include "storage/item_store.h"

#include "support/recording_sink.h"
#include "storage_fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace storage_test;

namespace {

// Each test gets its own temporary folder holding the info file at InfoFile::FileName. The sink is
// shared by every call within one test.
class Store : public ::testing::Test {
protected:
    // If the temporary folder cannot be made, the test stops here before any file is written.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A store over a file of these plain lines.
    std::unique_ptr<ItemStore> open(const std::vector<std::string>& lines)
    {
        // The file is overwritten on each call, so every loop case starts from the same bytes. The
        // load status is not checked here, and its messages go to the shared sink.
        writeBytes(path(), infoBytes(lines));
        auto store = std::make_unique<ItemStore>(path());
        store->load(sink);
        return store;
    }
    // Reads what is on disk with a separate sink and requires a complete read, so the checks see
    // the saved file, not the store in memory.
    std::unique_ptr<ItemStore> reopen()
    {
        auto store = std::make_unique<ItemStore>(path());
        RecordingSink quiet;
        EXPECT_EQ(store->load(quiet), InfoReadStatus::Complete);
        return store;
    }
    QString path() const { return dir.filePath(InfoFile::FileName); }

    // Mail holds M0 and M1 (records 1 and 2) and Shop is empty. Group 2 and record 3 therefore do
    // not exist.
    static std::vector<std::string> twoGroups()
    {
        std::vector<std::string> lines = header();
        append(lines, {"<Group=Mail>"});
        append(lines, itemLines("M0", "a", "pa", "u"));
        append(lines, itemLines("M1", "b", "pb", ""));
        append(lines, {"</Group>", "<Group=Shop>", "</Group>"});
        return lines;
    }

    QTemporaryDir dir;
    RecordingSink sink;
};

TEST_F(Store, EachRefusalSaysWhyAndLeavesTheFileAsItWas)
{
    // One byte over the per-field limit.
    const std::string big(MaxFieldBytes + 1, 'x');
    struct Case {
        const char* what;
        std::function<StoreOutcome(ItemStore&, MessageSink&)> verb;
        Refusal refusal;
    };
    // The URL and description default to empty, so only the named fields differ between cases.
    auto fields = [](std::string t, std::string l, std::string p, std::string u = "",
                     std::vector<std::string> d = {}) {
        return ItemFields{std::move(t), std::move(l), std::move(p), std::move(u), std::move(d)};
    };
    const Case cases[] = {
        {"add without title", [&](ItemStore& s, MessageSink& m) { return s.addItem(0, fields("", "l", "p"), m); },
         Refusal::EmptyField},
        {"add without login", [&](ItemStore& s, MessageSink& m) { return s.addItem(0, fields("t", "", "p"), m); },
         Refusal::EmptyField},
        {"add without password", [&](ItemStore& s, MessageSink& m) { return s.addItem(1, fields("t", "l", ""), m); },
         Refusal::EmptyField},
        {"add with the description's end line",
         [&](ItemStore& s, MessageSink& m) { return s.addItem(0, fields("t", "l", "p", "", {"ok", "</DsCp>"}), m); },
         Refusal::UnstorableDescriptionLine},
        {"add with a huge title", [&](ItemStore& s, MessageSink& m) { return s.addItem(0, fields(big, "l", "p"), m); },
         Refusal::FieldTooLong},
        {"add with a huge description",
         [&](ItemStore& s, MessageSink& m) {
             // Three lines of MaxFieldBytes/2 bytes total one and a half times the limit, though
             // each line is under it.
             return s.addItem(0, fields("t", "l", "p", "", std::vector<std::string>(3, std::string(MaxFieldBytes / 2, 'd'))), m);
         },
         Refusal::FieldTooLong},
        {"add to no group", [&](ItemStore& s, MessageSink& m) { return s.addItem(2, fields("t", "l", "p"), m); },
         Refusal::NoSuchGroup},
        {"commit an empty login", [&](ItemStore& s, MessageSink& m) { return s.commitItem(1, "", "p", "", {}, m); },
         Refusal::EmptyField},
        {"commit a huge URL", [&](ItemStore& s, MessageSink& m) { return s.commitItem(1, "l", "p", big, {}, m); },
         Refusal::FieldTooLong},
        {"commit the description's end line",
         [&](ItemStore& s, MessageSink& m) { return s.commitItem(2, "l", "p", "", {"</dscp>"}, m); },
         Refusal::UnstorableDescriptionLine},
        {"empty title", [&](ItemStore& s, MessageSink& m) { return s.setTitle(1, "", m); }, Refusal::EmptyField},
        {"group name in use", [&](ItemStore& s, MessageSink& m) { return s.addGroup("Shop", m); }, Refusal::NameInUse},
        {"rename onto another group", [&](ItemStore& s, MessageSink& m) { return s.renameGroup(1, "Mail", m); },
         Refusal::NameInUse},
        {"huge group name", [&](ItemStore& s, MessageSink& m) { return s.addGroup(big, m); }, Refusal::FieldTooLong},
        {"delete a group with items", [&](ItemStore& s, MessageSink& m) { return s.deleteGroup(0, m); },
         Refusal::GroupHasItems},
        {"remove no item", [&](ItemStore& s, MessageSink& m) { return s.removeItem(3, m); }, Refusal::NoSuchItem},
    };
    // These are the exact bytes open writes. Equal bytes after a refusal show the file was not
    // rewritten.
    const std::string before = infoBytes(twoGroups());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto store = open(twoGroups());
        const StoreOutcome outcome = c.verb(*store, sink);
        EXPECT_EQ(outcome.refusal, c.refusal);
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(readBytes(path()), before);
        // Refusals come back in the outcome, not as errors in the sink, which is shared by all the
        // cases.
        EXPECT_TRUE(sink.errors.empty());
    }
    // The texts a person reads, word for word.
    EXPECT_STREQ(RefusalMessage(Refusal::EmptyField), "Title and Login Name and Password should not be empty!");
    EXPECT_STREQ(RefusalMessage(Refusal::GroupHasItems), "This Group still has info itmes, delete the items first.");
    EXPECT_STREQ(RefusalMessage(Refusal::LastGroup), "Cannot delete the last group");
    EXPECT_STREQ(RefusalMessage(Refusal::GroupTableFull), "Group number exceeds limit");
}

// A verb whose save fails says so: the change is made in the tables (the
// session keeps it) but not saved, and the person is told why.
TEST_F(Store, AVerbWhoseSaveFailsReportsItUnsaved)
{
    using Verb = std::function<StoreOutcome(ItemStore&, MessageSink&)>;
    // Each verb would succeed on twoGroups: record 1 exists and group 1, Shop, is empty, so
    // deleting it is allowed.
    const std::pair<const char*, Verb> verbs[] = {
        {"add an item", [](ItemStore& s, MessageSink& m) { return s.addItem(0, {"T", "l", "p", "", {}}, m); }},
        {"commit an item", [](ItemStore& s, MessageSink& m) { return s.commitItem(1, "l2", "p2", "", {}, m); }},
        {"retitle an item", [](ItemStore& s, MessageSink& m) { return s.setTitle(1, "New", m); }},
        {"remove an item", [](ItemStore& s, MessageSink& m) { return s.removeItem(1, m); }},
        {"add a group", [](ItemStore& s, MessageSink& m) { return s.addGroup("New", m); }},
        {"rename a group", [](ItemStore& s, MessageSink& m) { return s.renameGroup(1, "New", m); }},
        {"delete a group", [](ItemStore& s, MessageSink& m) { return s.deleteGroup(1, m); }},
    };
    for (const auto& [what, verb] : verbs) {
        SCOPED_TRACE(what);
        QTemporaryDir here;
        // The file sits in a subfolder so the folder can be removed while the temporary folder
        // itself stays.
        const QString folder = here.filePath("data");
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString info = QDir(folder).filePath(InfoFile::FileName);
        writeBytes(info, infoBytes(twoGroups()));
        ItemStore store(info);
        RecordingSink messages;
        ASSERT_EQ(store.load(messages), InfoReadStatus::Complete);
        // The folder goes away under the running copy: no save can land.
        ASSERT_TRUE(QDir(folder).removeRecursively());

        const StoreOutcome outcome = verb(store, messages);
        // The outcome counts as success because the change was accepted in the tables, while saved
        // reports that the write failed.
        EXPECT_TRUE(outcome) << outcome.message();
        EXPECT_FALSE(outcome.saved);
        // Failing if both message lists are empty requires at least one message in either list.
        EXPECT_FALSE(messages.informed.empty() && messages.errors.empty()) << "the failure was not told";
    }
}

TEST_F(Store, TheLimitsOfTheTablesAreRefused)
{
    std::vector<std::string> lines = header();
    // Each group gets five items. The assertion below proceeds only if this fills both the group
    // and the item tables at once.
    for (int g = 0; g < MaxGroups; ++g) {
        append(lines, {"<Group=g" + std::to_string(g) + ">"});
        for (int i = 0; i < 5; ++i)
            append(lines, itemLines("t", "l", "p", ""));
        append(lines, {"</Group>"});
    }
    auto store = open(lines);
    ASSERT_EQ(store->tables().DetailCount, MaxDetails);
    EXPECT_EQ(store->addGroup("one more", sink).refusal, Refusal::GroupTableFull);
    EXPECT_EQ(store->addItem(0, {"t", "l", "p", "", {}}, sink).refusal, Refusal::ItemTableFull);

    // This group has no items, so the only reason left to refuse deleting it is that it is the
    // last group.
    auto single = open({"Cofferly Info File", "100", "<Group=only>", "</Group>"});
    EXPECT_EQ(single->deleteGroup(0, sink).refusal, Refusal::LastGroup);
}

// A scrambled line never holds CR or LF, so a value with a line break reads
// back exactly: the save keeps it, and a change elsewhere is not refused.
TEST_F(Store, ValuesReadWithLineBreaksAreWrittenBackAsRead)
{
    std::vector<std::string> lines = header();
    // The group name ends in a CR, and the first item holds line breaks in every field and in a
    // description line.
    append(lines, {"<Group=Mail\r>"});
    append(lines, itemLines("two\nlines", "lo\r\ngin", "pass\rword", "http://x\n", {"a\nb", "c"}));
    append(lines, itemLines("plain", "l", "p", ""));
    append(lines, {"</Group>"});
    auto store = open(lines);
    ASSERT_EQ(store->tables().DetailCount, 2);

    // Only record 2 is changed. Saving still writes record 1 and must neither refuse it nor alter
    // it.
    const StoreOutcome outcome = store->commitItem(2, "new login", "p", "", {}, sink);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome.saved);
    EXPECT_TRUE(sink.errors.empty());
    auto again = reopen();
    EXPECT_EQ(describe(again->record(1)), describe(store->record(1)));
    EXPECT_EQ(again->record(1).Dscp, (std::vector<std::string>{"a\nb", "c"}));
    EXPECT_EQ(again->groupName(0), "Mail\r");
    EXPECT_EQ(again->record(2).Login, "new login");
}

// Two groups of one name (a file made elsewhere): each keeps its own items
// in the file, and renaming one leaves the other's items where they are.
TEST_F(Store, GroupsOfOneNameKeepTheirOwnItems)
{
    std::vector<std::string> lines = header();
    append(lines, {"<Group=Same>"});
    append(lines, itemLines("first A", "l", "p", ""));
    append(lines, {"</Group>", "<Group=Same>"});
    append(lines, itemLines("second A", "l", "p", ""));
    append(lines, itemLines("second B", "l", "p", ""));
    append(lines, {"</Group>"});
    // Both groups are named Same: group 0 holds one item and group 1 holds two.
    auto store = open(lines);

    // The item is added by group position, so it must land in the second Same, not the first.
    ASSERT_TRUE(store->addItem(1, {"second C", "l", "p", "", {}}, sink));
    // Lists the titles of group g in shown order, mapping each position to its record through
    // recordAt.
    auto titlesOf = [](const ItemStore& s, int g) {
        std::vector<std::string> titles;
        for (int p = 0; p < s.itemCount(g); ++p)
            titles.push_back(s.record(s.recordAt(g, p)).Title);
        return titles;
    };
    auto again = reopen();
    EXPECT_EQ(titlesOf(*again, 0), std::vector<std::string>{"first A"});
    EXPECT_EQ(titlesOf(*again, 1), (std::vector<std::string>{"second A", "second B", "second C"}));

    ASSERT_TRUE(again->renameGroup(1, "Other", sink));
    auto third = reopen();
    EXPECT_EQ(third->groupName(0), "Same");
    EXPECT_EQ(titlesOf(*third, 0), std::vector<std::string>{"first A"});
    EXPECT_EQ(third->groupName(1), "Other");
    EXPECT_EQ(titlesOf(*third, 1), (std::vector<std::string>{"second A", "second B", "second C"}));
    // Renaming a group also updates the Group field of the records in it.
    EXPECT_EQ(third->record(third->recordAt(1, 0)).Group, "Other");

    // Deleting the emptied first group by position leaves the second alone.
    ASSERT_TRUE(third->removeItem(third->recordAt(0, 0), sink));
    ASSERT_TRUE(third->deleteGroup(0, sink));
    auto fourth = reopen();
    ASSERT_EQ(fourth->groupCount(), 1);
    EXPECT_EQ(titlesOf(*fourth, 0), (std::vector<std::string>{"second A", "second B", "second C"}));
}

TEST_F(Store, VerbsChangeTheTablesAndTheFileTogether)
{
    auto store = open(twoGroups());
    const StoreOutcome added = store->addItem(1, {"S0", "l", "p", "u", {"d"}}, sink);
    ASSERT_TRUE(added);
    // added.record is the new record's number, and it stands at position 0 of Shop, which was
    // empty.
    EXPECT_EQ(store->recordAt(1, 0), added.record);
    ASSERT_TRUE(store->setTitle(added.record, "S0 renamed", sink));
    // Removing M0 makes M1 the first item of group 0, as checked after the reopen.
    ASSERT_TRUE(store->removeItem(store->recordAt(0, 0), sink));
    ASSERT_TRUE(store->addGroup("New", sink));
    ASSERT_TRUE(store->renameGroup(0, "Mail 2", sink));
    EXPECT_TRUE(sink.errors.empty());

    auto again = reopen();
    EXPECT_EQ(describeAll(again->tables()), describeAll(store->tables()));
    EXPECT_EQ(again->record(again->recordAt(0, 0)).Title, "M1");
    EXPECT_EQ(again->record(again->recordAt(1, 0)).Title, "S0 renamed");
}


// What a view over the store hears, with the item count of the group as it
// stood at each call: an "about to" call must come before the change.
class RecordingObserver : public ItemStoreObserver {
public:
    // Keeps a reference to the store to read counts during each call. The store is detached before
    // the observer goes out of scope.
    explicit RecordingObserver(const ItemStore& store) : store_(store) {}
    std::vector<std::string> heard;

private:
    // Logs "what g[/p] groups=N items=M", reading the counts when called. An "about to" call
    // therefore shows the counts from before the change.
    void hear(const std::string& what, int g, int p = -1)
    {
        std::string line = what + " " + std::to_string(g);
        if (p >= 0)
            line += "/" + std::to_string(p);
        heard.push_back(line + " groups=" + std::to_string(store_.groupCount())
                        + " items=" + std::to_string(store_.itemCount(g)));
    }
    void storeAboutToReload() override { heard.push_back("reload?"); }
    void storeReloaded() override { heard.push_back("reloaded groups=" + std::to_string(store_.groupCount())); }
    void groupAboutToBeAdded(int g) override { hear("group+?", g); }
    void groupAdded(int g) override { hear("group+", g); }
    void groupAboutToBeRemoved(int g) override { hear("group-?", g); }
    void groupRemoved(int g) override { hear("group-", g); }
    void groupRenamed(int g) override { hear("group~", g); }
    void itemAboutToBeAdded(int g, int p) override { hear("item+?", g, p); }
    void itemAdded(int g, int p) override { hear("item+", g, p); }
    void itemAboutToBeRemoved(int g, int p) override { hear("item-?", g, p); }
    void itemRemoved(int g, int p) override { hear("item-", g, p); }
    void itemChanged(int g, int p) override { hear("item~", g, p); }

    const ItemStore& store_;
};

TEST_F(Store, AnObserverHearsEachChangeBeforeAndAfterItIsMade)
{
    struct Case {
        const char* what;
        std::function<StoreOutcome(ItemStore&, MessageSink&)> verb;
        std::vector<std::string> heard;
    };
    // Adding to Shop logs items=0 then items=1. Removing Mail's first item logs items=2 then
    // items=1. Retitle and commit give a single change call with no "about to". Adding a group
    // shows that itemCount of a position not yet holding a group gives 0.
    const Case cases[] = {
        {"add an item", [](ItemStore& s, MessageSink& m) { return s.addItem(1, {"S0", "l", "p", "", {}}, m); },
         {"item+? 1/0 groups=2 items=0", "item+ 1/0 groups=2 items=1"}},
        {"remove the first item",
         [](ItemStore& s, MessageSink& m) { return s.removeItem(s.recordAt(0, 0), m); },
         {"item-? 0/0 groups=2 items=2", "item- 0/0 groups=2 items=1"}},
        {"retitle", [](ItemStore& s, MessageSink& m) { return s.setTitle(s.recordAt(0, 1), "M1b", m); },
         {"item~ 0/1 groups=2 items=2"}},
        {"commit",
         [](ItemStore& s, MessageSink& m) { return s.commitItem(s.recordAt(0, 0), "x", "y", "", {}, m); },
         {"item~ 0/0 groups=2 items=2"}},
        {"add a group", [](ItemStore& s, MessageSink& m) { return s.addGroup("Bank", m); },
         {"group+? 2 groups=2 items=0", "group+ 2 groups=3 items=0"}},
        {"rename a group", [](ItemStore& s, MessageSink& m) { return s.renameGroup(0, "Post", m); },
         {"group~ 0 groups=2 items=2"}},
        {"delete an empty group", [](ItemStore& s, MessageSink& m) { return s.deleteGroup(1, m); },
         {"group-? 1 groups=2 items=0", "group- 1 groups=1 items=0"}},
        // Refused: nothing changes, nothing is heard.
        {"a group that holds items", [](ItemStore& s, MessageSink& m) { return s.deleteGroup(0, m); }, {}},
        {"a name in use", [](ItemStore& s, MessageSink& m) { return s.addGroup("Shop", m); }, {}},
        {"an empty title", [](ItemStore& s, MessageSink& m) { return s.setTitle(s.recordAt(0, 0), "", m); }, {}},
        {"a record that is gone", [](ItemStore& s, MessageSink& m) { return s.removeItem(3, m); }, {}},
    };
    // Each case opens a fresh store from the same bytes, so earlier cases do not shift record
    // numbers or counts.
    for (const Case& c : cases) {
        auto store = open(twoGroups());
        RecordingObserver observer(*store);
        store->setObserver(&observer);
        c.verb(*store, sink);
        EXPECT_EQ(observer.heard, c.heard) << c.what;
        // Detached before the observer is destroyed at the end of the iteration, so the store
        // never calls into it after that.
        store->setObserver(nullptr);
    }

    auto store = open(twoGroups());
    RecordingObserver observer(*store);
    store->setObserver(&observer);
    // Loading again announces only a reload before and after, with no calls per group or per item.
    store->load(sink);
    EXPECT_EQ(observer.heard, (std::vector<std::string>{"reload?", "reloaded groups=2"}));
}

} // namespace
