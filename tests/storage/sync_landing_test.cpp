// A data folder kept in step with another device by a sync tool, while the
// store is open on it: what the other device's saves bring is taken in, and
// no save here removes or reverts what this run did not touch.

#include "storage/folder_protection.h"
#include "storage/item_store.h"
#include "storage/protected_file.h"

#include "support/recording_sink.h"
#include "storage_fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <utime.h>

using namespace storage_test;

namespace {

std::vector<std::string> startingLines()
{
    std::vector<std::string> lines = header();
    append(lines, {"<Group=Mail>"});
    append(lines, itemLines("M0", "a", "pa", "u"));
    append(lines, itemLines("M1", "b", "pb", ""));
    append(lines, {"</Group>", "<Group=Shop>"});
    append(lines, itemLines("S0", "c", "pc", ""));
    append(lines, {"</Group>"});
    return lines;
}

// Every item of a store as "group/title/login/password", sorted.
std::set<std::string> itemsOf(const ItemStore& store)
{
    std::set<std::string> items;
    for (int g = 0; g < store.groupCount(); ++g)
        for (int p = 0; p < store.itemCount(g); ++p) {
            const TDetail& d = store.record(store.recordAt(g, p));
            items.insert(store.groupName(g) + "/" + d.Title + "/" + d.Login + "/" + d.Password);
        }
    return items;
}

int recordOf(const ItemStore& store, const std::string& title)
{
    for (int g = 0; g < store.groupCount(); ++g)
        for (int p = 0; p < store.itemCount(g); ++p)
            if (store.record(store.recordAt(g, p)).Title == title)
                return store.recordAt(g, p);
    return 0;
}

int groupOf(const ItemStore& store, const std::string& name)
{
    for (int g = 0; g < store.groupCount(); ++g)
        if (store.groupName(g) == name)
            return g;
    return -1;
}

// How a sync tool puts a file in place.
enum class Landing {
    Renamed,      // a temporary file renamed over it (Syncthing, Nextcloud)
    InPlaceSameTime, // rewritten in place, its modification time put back (rsync --inplace -t)
};

void land(const QString& to, const std::string& bytes, Landing how)
{
    const QByteArray name = QFile::encodeName(to);
    if (how == Landing::Renamed) {
        const QString temporary = QFileInfo(to).dir().filePath(".syncthing.Info.cfb.tmp");
        writeBytes(temporary, bytes);
        ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), name.constData()), 0);
        return;
    }
    struct stat before {};
    ASSERT_EQ(::stat(name.constData(), &before), 0);
    writeBytes(to, bytes);
    struct utimbuf times {before.st_atime, before.st_mtime};
    ASSERT_EQ(::utime(name.constData(), &times), 0);
}

// The other device: the same data in a folder of its own, with a store of
// its own; its saves land in the folder under test as a sync tool puts them.
class OtherDevice {
public:
    explicit OtherDevice(const QString& from)
    {
        writeBytes(folder.filePath(InfoFile::FileName), readBytes(from));
        store = std::make_unique<ItemStore>(folder.filePath(InfoFile::FileName));
        RecordingSink quiet;
        store->load(quiet);
    }
    std::string file() const { return readBytes(folder.filePath(InfoFile::FileName)); }

    QTemporaryDir folder;
    std::unique_ptr<ItemStore> store;
    RecordingSink sink;
};

class SyncLanding : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        writeBytes(path(), infoBytes(startingLines()));
        here = std::make_unique<ItemStore>(path());
        here->takenIn = [this](const TakenIn& in) { told.push_back(in.describe()); };
        ASSERT_EQ(here->load(sink), InfoReadStatus::Complete);
        other = std::make_unique<OtherDevice>(path());
    }
    QString path(const char* name = InfoFile::FileName) const { return dir.filePath(name); }
    std::set<std::string> onDisk() const
    {
        ItemStore reader(path());
        RecordingSink quiet;
        reader.load(quiet);
        return itemsOf(reader);
    }
    QStringList folderFiles() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    RecordingSink sink;
    std::unique_ptr<ItemStore> here;
    std::unique_ptr<OtherDevice> other;
    std::vector<std::string> told;
};

ItemFields fields(const std::string& title, const std::string& password = "p")
{
    return {title, "me", password, "", {}};
}

// Each row: what the other device does, what this one does after the other
// device's file landed, and what the file and the shown data hold then.
TEST_F(SyncLanding, EachSaveMakesItsChangeOnWhatTheOtherDeviceSaved)
{
    struct Case {
        const char* what;
        std::function<void(ItemStore&, MessageSink&)> there;
        std::function<void(ItemStore&, MessageSink&)> hereAfter;
        std::set<std::string> expected;
        const char* toldPart; // in what the store told, "" for nothing
    };
    const auto add = [](const char* group, const char* title) {
        return [=](ItemStore& s, MessageSink& m) { s.addItem(groupOf(s, group), fields(title), m); };
    };
    const auto change = [](const char* title, const char* password) {
        return [=](ItemStore& s, MessageSink& m) {
            const TDetail& d = s.record(recordOf(s, title));
            s.commitItem(recordOf(s, title), d.Login, password, d.URL, d.Dscp, m);
        };
    };
    const auto remove = [](const char* title) {
        return [=](ItemStore& s, MessageSink& m) { s.removeItem(recordOf(s, title), m); };
    };
    const std::set<std::string> base = {"Mail/M0/a/pa", "Mail/M1/b/pb", "Shop/S0/c/pc"};
    auto with = [&](std::set<std::string> items, std::initializer_list<const char*> more,
                    std::initializer_list<const char*> less = {}) {
        for (const char* i : less)
            items.erase(i);
        for (const char* i : more)
            items.insert(i);
        return items;
    };
    const Case cases[] = {
        {"an item added on each side", add("Shop", "Theirs"), add("Mail", "Mine"),
         with(base, {"Shop/Theirs/me/p", "Mail/Mine/me/p"}), "1 item added"},
        {"an item deleted there, another changed here", remove("M1"), change("M0", "new"),
         with(base, {"Mail/M0/a/new"}, {"Mail/M1/b/pb", "Mail/M0/a/pa"}), "1 item removed"},
        {"an item changed there, another deleted here", change("M0", "theirs"), remove("S0"),
         with(base, {"Mail/M0/a/theirs"}, {"Mail/M0/a/pa", "Shop/S0/c/pc"}), "1 item changed"},
        {"the same item changed on both sides: both kept", change("M0", "theirs"), change("M0", "mine"),
         with(base, {"Mail/M0/a/mine", "Mail/M0/a/theirs"}, {"Mail/M0/a/pa"}), "both versions are kept"},
        {"an item deleted there and changed here: kept with the change", remove("M0"), change("M0", "mine"),
         with(base, {"Mail/M0/a/mine"}, {"Mail/M0/a/pa"}), "it is kept with your change"},
        {"an item changed there and deleted here: kept with their change", change("M1", "theirs"), remove("M1"),
         with(base, {"Mail/M1/b/theirs"}, {"Mail/M1/b/pb"}), "so it was not deleted"},
        {"the same item added on both sides: one", add("Shop", "Same"), add("Shop", "Same"),
         with(base, {"Shop/Same/me/p"}), ""},
        {"a group renamed there, an item added to it here", [](ItemStore& s, MessageSink& m) {
             s.renameGroup(groupOf(s, "Shop"), "Store", m);
         },
         add("Shop", "Mine"), with(base, {"Store/S0/c/pc", "Shop/Mine/me/p"}, {"Shop/S0/c/pc"}), ""},
        // A version taken back whole, or an import, is the changes it stands for.
        {"an item added there, an earlier version taken back here", add("Shop", "Theirs"),
         [](ItemStore& s, MessageSink& m) {
             ItemTables earlier = s.tables();
             RemoveDetail(earlier, recordOf(s, "M1"), 0, 1);
             earlier.Details[recordOf(s, "M0")].Password = "old";
             s.replaceAll(earlier, m);
         },
         with(base, {"Shop/Theirs/me/p", "Mail/M0/a/old"}, {"Mail/M0/a/pa", "Mail/M1/b/pb"}), "1 item added"},
    };
    for (const Landing how : {Landing::Renamed, Landing::InPlaceSameTime}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (how == Landing::Renamed ? ", renamed over" : ", rewritten in place"));
            SetUp();
            c.there(*other->store, other->sink);
            land(path(), other->file(), how);
            c.hereAfter(*here, sink);
            EXPECT_EQ(onDisk(), c.expected);
            EXPECT_EQ(itemsOf(*here), c.expected) << "the window shows another state than the file";
            EXPECT_FALSE(QFileInfo::exists(path("Info.cfb.changed"))) << "a file read in full is merged";
            EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();
            if (*c.toldPart) {
                ASSERT_EQ(told.size(), 1u);
                EXPECT_NE(told[0].find(c.toldPart), std::string::npos) << told[0];
            }
            told.clear();
        }
    }
}

TEST_F(SyncLanding, AnOpenStoreTakesInWhatLandsWithoutWritingAndOnlyOnce)
{
    here->addItem(0, fields("Mine"), sink);
    OtherDevice later(path());
    later.store->addItem(1, fields("Theirs"), later.sink);
    later.store->addItem(1, fields("Theirs too"), later.sink);
    later.store->removeItem(recordOf(*later.store, "M1"), later.sink);
    const std::string landed = later.file();
    land(path(), landed, Landing::Renamed);

    const int generation = here->generation();
    ASSERT_TRUE(here->changedOnDisk());
    EXPECT_TRUE(here->takeIn());
    EXPECT_NE(here->generation(), generation);
    EXPECT_EQ(readBytes(path()), landed) << "taking in writes nothing";
    EXPECT_EQ(itemsOf(*here), onDisk());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Info.cfb was changed by another program: 2 items added, 1 removed.");
    EXPECT_FALSE(here->changedOnDisk());
    EXPECT_FALSE(here->takeIn()) << "the same file twice";
    EXPECT_EQ(told.size(), 1u);
}

// A file another program left half written, or not ours at all: never
// merged, kept aside by the next save as before.
TEST_F(SyncLanding, AFileThatDoesNotReadInFullIsKeptAsideNotTakenIn)
{
    std::string half = other->file();
    half.resize(half.size() / 2);
    land(path(), half, Landing::Renamed);
    EXPECT_FALSE(here->takeIn());
    EXPECT_EQ(itemsOf(*here).size(), 3u);
    EXPECT_TRUE(here->addItem(0, fields("Mine"), sink).saved);
    EXPECT_EQ(readBytes(path("Info.cfb.changed")), half);
    EXPECT_EQ(onDisk().count("Mail/Mine/me/p"), 1u);
}

// Another device switched the folder on: its protected file arrived, and
// the plain one went. This copy writes no plain file there, keeps the
// change, and makes it on the protected file once that is opened.
TEST_F(SyncLanding, NoPlainFileIsWrittenIntoAFolderProtectedElsewhere)
{
    const std::shared_ptr<const ProtectionKey> key = ProtectionKey::make("entry", ProtectionCost{1, 8}).key;
    ASSERT_TRUE(key);
    ASSERT_TRUE(other->store->saveAs(other->folder.filePath(ProtectedInfoFileName), key, other->sink));
    land(dir.filePath(ProtectedInfoFileName), readBytes(other->folder.filePath(ProtectedInfoFileName)),
         Landing::Renamed);
    ASSERT_TRUE(QFile::remove(path()));

    EXPECT_EQ(here->switchedElsewhere(), SwitchedElsewhere::Protected);
    const StoreOutcome outcome = here->addItem(0, fields("Mine", "my secret"), sink);
    EXPECT_FALSE(outcome.saved);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_NE(sink.errors[0].find("protected by another copy"), std::string::npos) << sink.errors[0];
    EXPECT_FALSE(QFileInfo::exists(path())) << "a plain file in a protected folder";
    EXPECT_TRUE(here->hasUnsavedChanges());

    // The entry password opens the protected file: the change is made on it.
    here->forget();
    here->useFile(dir.filePath(ProtectedInfoFileName), key);
    here->load(sink);
    EXPECT_FALSE(here->hasUnsavedChanges());
    EXPECT_FALSE(QFileInfo::exists(path()));
    ItemStore reader(dir.filePath(ProtectedInfoFileName));
    reader.useFile(dir.filePath(ProtectedInfoFileName), key);
    RecordingSink quiet;
    ASSERT_EQ(reader.load(quiet), InfoReadStatus::Complete);
    EXPECT_EQ(itemsOf(reader).count("Mail/Mine/me/my secret"), 1u);
}

// Both devices saved at once: the sync tool kept the other device's file
// and set this one's aside as a conflict copy. This run's changes in that
// copy are made again on the other device's data; a copy of anything else
// is only a copy.
TEST_F(SyncLanding, ThisRunsSaveSetAsideByTheSyncToolIsMadeAgain)
{
    here->addItem(0, fields("Mine"), sink);
    here->addItem(1, fields("Mine too"), sink);
    other->store->addItem(1, fields("Theirs"), other->sink);
    const QString conflict = path("Info.sync-conflict-20261217-101010-ABCDEF7.cfb");
    ASSERT_TRUE(QFile::rename(path(), conflict));
    land(path(), other->file(), Landing::Renamed);

    EXPECT_TRUE(here->takeBackOwnCopy(conflict, sink));
    const std::set<std::string> all = {"Mail/M0/a/pa", "Mail/M1/b/pb", "Shop/S0/c/pc", "Mail/Mine/me/p",
                                       "Shop/Mine too/me/p", "Shop/Theirs/me/p"};
    EXPECT_EQ(onDisk(), all);
    EXPECT_EQ(itemsOf(*here), all);
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told.back().find("Your changes that a sync tool set aside"), std::string::npos) << told.back();
    EXPECT_FALSE(here->takeBackOwnCopy(conflict, sink)) << "made again twice";

    const QString theirs = path("Info.sync-conflict-20261217-101011-ABCDEF7.cfb");
    writeBytes(theirs, other->file());
    EXPECT_FALSE(here->takeBackOwnCopy(theirs, sink));
    EXPECT_EQ(onDisk(), all);
}

} // namespace
