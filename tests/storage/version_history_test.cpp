// Earlier versions of the info file: each save keeps the bytes it replaces,
// the history stays bounded by its rule, and a version that cannot be kept
// never stops or spoils a save.

#include "storage/folder_protection.h"
#include "storage/info_copies.h"
#include "storage/item_store.h"
#include "storage/protected_file.h"
#include "storage/settings_file.h"
#include "storage/version_history.h"

#include "file_size_limit.h"
#include "support/recording_sink.h"
#include "storage_fixtures.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace storage_test;

namespace {

constexpr qint64 kHour = qint64(60) * 60 * 1000;
constexpr qint64 kDay = VersionHistory::DayMs;
// 2025-03-10 12:00:00 UTC
constexpr qint64 kNoon = qint64(1741608000) * 1000;

class Versions : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name = QString::fromLatin1(InfoFile::FileName)) const { return dir.filePath(name); }
    QString versionsPath(const QString& name = QString()) const
    {
        const QString folder = dir.filePath(VersionHistory::FolderName);
        return name.isEmpty() ? folder : QDir(folder).filePath(name);
    }
    QStringList versionNames() const
    {
        return QDir(versionsPath()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    std::unique_ptr<ItemStore> openStore()
    {
        auto store = std::make_unique<ItemStore>(path(), [this] { return now; });
        EXPECT_EQ(store->load(sink), InfoReadStatus::Complete);
        return store;
    }
    static int modeOf(const QString& where)
    {
        struct stat st {};
        ::stat(QFile::encodeName(where).constData(), &st);
        return int(st.st_mode & 07777);
    }

    QTemporaryDir dir;
    RecordingSink sink;
    qint64 now = kNoon;
};

TEST_F(Versions, EachSaveKeepsTheBytesItReplacesPrivately)
{
    writeBytes(path(), StartingInfoFile());
    auto store = openStore();
    ASSERT_TRUE(store->addGroup("Bank", sink));
    const std::string afterFirst = readBytes(path());
    now += 1000;
    ASSERT_TRUE(store->addItem(3, {"Card", "me", "1234", "", {}}, sink));

    ASSERT_EQ(versionNames(), (QStringList{VersionHistory::versionName(kNoon), VersionHistory::versionName(kNoon + 1000)}));
    EXPECT_EQ(readBytes(versionsPath(versionNames()[0])), StartingInfoFile());
    EXPECT_EQ(readBytes(versionsPath(versionNames()[1])), afterFirst);
    EXPECT_EQ(modeOf(versionsPath()), 0700);
    for (const QString& name : versionNames())
        EXPECT_EQ(modeOf(versionsPath(name)), 0600) << name.toStdString();
    EXPECT_TRUE(sink.informed.empty());
    EXPECT_TRUE(sink.errors.empty());

    // A save that replaces nothing (the same bytes) keeps nothing; two saves
    // in one millisecond keep two versions.
    ASSERT_TRUE(store->save(sink));
    EXPECT_EQ(versionNames().size(), 2);
    ASSERT_TRUE(store->addGroup("A", sink));
    ASSERT_TRUE(store->addGroup("B", sink));
    EXPECT_EQ(versionNames().size(), 4);
    EXPECT_TRUE(versionNames().contains(VersionHistory::versionName(kNoon + 1001)));
}

// An owner-only file of this user (as the program writes it) is kept as
// the version by its own inode, which the rename leaves whole; a file
// rewritten in place, or one that is not owner-only, is copied.
TEST_F(Versions, AFileReplacedByARenameIsKeptWithoutACopy)
{
    auto inode = [](const QString& where) {
        struct stat st {};
        ::stat(QFile::encodeName(where).constData(), &st);
        return st.st_ino;
    };
    writeBytes(path(), StartingInfoFile());
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0600), 0);
    const auto first = inode(path());
    auto store = openStore();
    ASSERT_TRUE(store->addGroup("Bank", sink));
    const std::string afterFirst = readBytes(path());
    const auto second = inode(path());
    now += 1000;
    ASSERT_TRUE(store->addGroup("Shop", sink));

    ASSERT_EQ(versionNames(), (QStringList{VersionHistory::versionName(kNoon), VersionHistory::versionName(kNoon + 1000)}));
    EXPECT_EQ(readBytes(versionsPath(versionNames()[0])), StartingInfoFile());
    EXPECT_EQ(readBytes(versionsPath(versionNames()[1])), afterFirst);
    EXPECT_EQ(inode(versionsPath(versionNames()[0])), first);
    EXPECT_EQ(inode(versionsPath(versionNames()[1])), second);
    for (const QString& name : versionNames())
        EXPECT_EQ(modeOf(versionsPath(name)), 0600) << name.toStdString();
    EXPECT_NE(inode(path()), second);
    EXPECT_TRUE(sink.informed.empty());

    // Rewritten in place, the old inode does not stay as it was: a copy.
    VersionHistory history(path(), [this] { return now + 5000; });
    const std::string before = readBytes(path());
    WriteOptions options;
    history.keepOnWrite("new bytes", sink, options);
    ASSERT_TRUE(options.beforeReplace && options.afterReplace);
    options.beforeReplace(path(), false);
    writeBytes(path(), "new bytes");
    options.afterReplace();
    const QString kept = versionsPath(VersionHistory::versionName(now + 5000));
    EXPECT_EQ(readBytes(kept), before);
    EXPECT_NE(inode(kept), inode(path()));
    EXPECT_EQ(modeOf(kept), 0600);
    // Nothing to keep when the file already holds the new bytes.
    WriteOptions same;
    history.keepOnWrite("new bytes", sink, same);
    EXPECT_FALSE(same.beforeReplace);
    // A caller that knows the bytes differ spares the read; a copy then
    // reads the file at the last moment, before the rewrite.
    VersionHistory later(path(), [this] { return now + 6000; });
    WriteOptions known;
    later.keepOnWrite("newer bytes", sink, known, true);
    ASSERT_TRUE(known.beforeReplace && known.afterReplace);
    writeBytes(path(), "what stands there at the write");
    known.beforeReplace(path(), false);
    writeBytes(path(), "newer bytes");
    known.afterReplace();
    EXPECT_EQ(readBytes(versionsPath(VersionHistory::versionName(now + 6000))), "what stands there at the write");
    EXPECT_TRUE(sink.informed.empty());
}

TEST_F(Versions, NamesCarryTheirTimeAndNothingElseReadsAsAVersion)
{
    EXPECT_EQ(VersionHistory::versionName(kNoon + 7), "Info-20250310-120000-007.cfb");
    EXPECT_EQ(VersionHistory::versionTime("Info-20250310-120000-007.cfb"), kNoon + 7);
    for (const char* other : {"Info.cfb", "Info-20250310-120000-007.cfb.1", "info-20250310-120000-007.cfb",
                              "Info-20251310-120000-007.cfb", "Info-2025031a-120000-007.cfb",
                              "Info-20250310-120000-007.cfb.quillock-tmp-abcdef", "Info (1).cfb"})
        EXPECT_FALSE(VersionHistory::versionTime(other).has_value()) << other;
}

// The rule: every version of the last day up to the limit, then the newest
// of each day for a month; the newest of all always stays.
TEST_F(Versions, ThePruningRuleOverAFakeClock)
{
    struct Case {
        const char* what;
        std::vector<qint64> times;
        std::vector<qint64> pruned;
    };
    std::vector<qint64> manyToday;
    for (int i = 0; i < VersionHistory::MaxVersionsOfLastDay + 5; ++i)
        manyToday.push_back(kNoon - i * 60000);
    const std::vector<qint64> fiveOldestToday(manyToday.end() - 5, manyToday.end());

    const qint64 day3 = (kNoon / kDay - 3) * kDay; // midnight, three days ago
    const Case cases[] = {
        {"nothing", {}, {}},
        {"a few today", {kNoon, kNoon - kHour, kNoon - 23 * kHour}, {}},
        {"more than the limit today", manyToday, fiveOldestToday},
        {"three on an earlier day keep its newest",
         {kNoon, day3 + kHour, day3 + 2 * kHour, day3 + 20 * kHour},
         {day3 + 2 * kHour, day3 + kHour}},
        {"one a day for a month, then none",
         {kNoon, kNoon - 29 * kDay, kNoon - 31 * kDay, kNoon - 90 * kDay},
         {kNoon - 31 * kDay, kNoon - 90 * kDay}},
        {"the newest stays however old", {kNoon - 90 * kDay, kNoon - 91 * kDay}, {kNoon - 91 * kDay}},
        {"a clock set back keeps what looks future", {kNoon + kDay, kNoon}, {}},
    };
    for (const Case& c : cases) {
        std::vector<qint64> pruned = VersionHistory::versionsToPrune(c.times, kNoon);
        std::vector<qint64> expected = c.pruned;
        std::sort(pruned.begin(), pruned.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(pruned, expected) << c.what;
    }
}

// On disk: a month of daily saves, and then a busy day, leave the history
// the rule says, and nothing but versions is ever removed.
TEST_F(Versions, PruningRemovesOnlyVersionsAndOnlyAfterANewOneIsKept)
{
    writeBytes(path(), StartingInfoFile());
    ASSERT_TRUE(QDir().mkpath(versionsPath()));
    writeBytes(versionsPath("notes.txt"), "mine");
    writeBytes(versionsPath("Info.sync-conflict-20250101-101010-ABCDEF1.cfb"), "a removed copy");
    auto store = openStore();
    const qint64 start = kNoon - 40 * kDay;
    for (int day = 0; day < 40; ++day) {
        now = start + day * kDay;
        ASSERT_TRUE(store->addGroup("day " + std::to_string(day), sink));
        ASSERT_TRUE(store->deleteGroup(store->groupCount() - 1, sink));
    }
    // Two a day were kept, and the older of each day pruned at a later day's save.
    now = kNoon + kHour;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(store->addGroup("today " + std::to_string(i), sink));
    QStringList names = versionNames();
    EXPECT_TRUE(names.contains("notes.txt"));
    EXPECT_TRUE(names.contains("Info.sync-conflict-20250101-101010-ABCDEF1.cfb"));
    int versions = 0;
    for (const QString& name : names)
        versions += VersionHistory::versionTime(name) ? 1 : 0;
    // Today's three, and the newest of each of the 29 days before.
    EXPECT_EQ(versions, 3 + 29) << names.join(' ').toStdString();
    EXPECT_TRUE(sink.informed.empty());
}

TEST_F(Versions, AVersionThatCannotBeKeptIsToldOnceAndTheSaveGoesOn)
{
    writeBytes(path(), StartingInfoFile());
    writeBytes(versionsPath(), "a file where the folder would be");
    auto store = openStore();
    ASSERT_TRUE(store->addGroup("A", sink));
    ASSERT_TRUE(store->addGroup("B", sink));
    EXPECT_EQ(sink.informed, std::vector<std::string>{
                                 "An earlier version of the info file could not be kept in the folder \"versions\": "
                                 "\"versions\" is not a folder.\n\nSaving goes on without it."});
    EXPECT_TRUE(sink.errors.empty());
    auto again = openStore();
    EXPECT_EQ(again->groupCount(), 5);
}

// A versions folder that a copy tool made readable by others is made
// owner-only again, but only when it is this user's own real folder: a link
// and the folder of another user are left as they are.
TEST_F(Versions, AFolderMadeWiderIsMadeOwnerOnlyWhenItIsOurOwn)
{
    const QString elsewhere = path("elsewhere");
    struct Case {
        const char* what;
        std::function<void()> make;
        QString looked; // where the mode is read
        int before;
        int after;
        bool rootOnly;
    };
    const std::vector<Case> cases = {
        {"our own folder 0755", [&] { QDir().mkpath(versionsPath()); }, versionsPath(), 0755, 0700, false},
        {"our own folder 0770", [&] { QDir().mkpath(versionsPath()); }, versionsPath(), 0770, 0700, false},
        {"our own folder 0700", [&] { QDir().mkpath(versionsPath()); }, versionsPath(), 0700, 0700, false},
        {"a link to a folder 0755",
         [&] {
             QDir().mkpath(elsewhere);
             ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(),
                                 QFile::encodeName(versionsPath()).constData()),
                       0);
         },
         elsewhere, 0755, 0755, false},
        {"another user's folder 0755",
         [&] {
             QDir().mkpath(versionsPath());
             ASSERT_EQ(::chown(QFile::encodeName(versionsPath()).constData(), 65534, 65534), 0);
         },
         versionsPath(), 0755, 0755, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.rootOnly && ::geteuid() != 0)
            continue; // only root can give a folder to another user
        QFile::remove(versionsPath()); // a link of the case before
        QDir(versionsPath()).removeRecursively();
        QDir(elsewhere).removeRecursively();
        writeBytes(path(), StartingInfoFile());
        c.make();
        ASSERT_EQ(::chmod(QFile::encodeName(c.looked).constData(), mode_t(c.before)), 0);

        auto store = openStore();
        now += 1000;
        store->addGroup("G" + std::to_string(now), sink);
        EXPECT_EQ(modeOf(c.looked), c.after);
        if (c.looked == versionsPath()) { // the folder was used all the same
            EXPECT_EQ(versionNames().size(), 1) << versionNames().join(' ').toStdString();
        }
    }
}

// A full disk while the version is written: the save still lands, or fails
// exactly as it would without versions; no half file anywhere.
TEST_F(Versions, AFullDiskWhileKeepingAVersion)
{
    auto bigTables = newTables();
    AppendGroup(*bigTables, "G");
    for (int i = 0; i < 200; ++i)
        addToGroup(*bigTables, 0, item("title " + std::to_string(i), "l", "p", "", {"some text"}));
    const std::string big = FormatInfoFile(*bigTables);
    ASSERT_GT(big.size(), 8192u);

    auto smallTables = newTables();
    AppendGroup(*smallTables, "G");
    addToGroup(*smallTables, 0, item("only"));
    const std::string small = FormatInfoFile(*smallTables);

    // The old file is too big to keep, the new one small enough to save.
    writeBytes(path(), big);
    auto store = openStore();
    StoreOutcome outcome;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        outcome = store->replaceAll(*smallTables, sink);
    }
    EXPECT_TRUE(outcome.saved);
    ASSERT_EQ(sink.informed.size(), 1u);
    EXPECT_NE(sink.informed[0].find(std::strerror(EFBIG)), std::string::npos) << sink.informed[0];
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_EQ(readBytes(path()), small);
    EXPECT_TRUE(versionNames().isEmpty()) << versionNames().join(' ').toStdString();

    // Both too big: the save fails as before, the old file whole; the
    // failed version is not told a second time.
    sink.informed.clear();
    now += 1000;
    ASSERT_TRUE(store->replaceAll(*bigTables, sink).saved); // room: kept and saved
    auto bigger = std::make_unique<ItemTables>(*bigTables);
    addToGroup(*bigger, 0, item("one more"));
    now += 1000;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        outcome = store->replaceAll(*bigger, sink);
    }
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(readBytes(path()), big);
    EXPECT_EQ(store->tables().DetailCount, bigTables->DetailCount); // the data stays as saved
    EXPECT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.informed.empty());
    ASSERT_EQ(versionNames(), QStringList{VersionHistory::versionName(kNoon + 1000)});
    EXPECT_EQ(readBytes(versionsPath(versionNames()[0])), small);
}

// A copy the person is done with moves into the versions folder, never
// onto a file already there.
TEST_F(Versions, ARemovedCopyMovesIntoTheFolderUnderAFreeName)
{
    VersionHistory history(path());
    writeBytes(path("Info (1).cfb"), "first");
    KeptAside moved = history.moveIn(path("Info (1).cfb"));
    ASSERT_TRUE(moved.ok()) << moved.reason.toStdString();
    EXPECT_EQ(moved.path, versionsPath("Info (1).cfb"));
    writeBytes(path("Info (1).cfb"), "second");
    moved = history.moveIn(path("Info (1).cfb"));
    ASSERT_TRUE(moved.ok()) << moved.reason.toStdString();
    EXPECT_EQ(moved.path, versionsPath("Info (1).cfb.1"));
    EXPECT_EQ(readBytes(versionsPath("Info (1).cfb")), "first");
    EXPECT_EQ(readBytes(versionsPath("Info (1).cfb.1")), "second");
    EXPECT_FALSE(QFileInfo::exists(path("Info (1).cfb")));
}

} // namespace

namespace {

// Old versions that the rule removes at the next version kept.
QStringList writeMonthOldVersions(const QString& folder, qint64 now)
{
    QStringList names;
    QDir().mkpath(folder);
    for (int days : {40, 41, 42}) {
        names << VersionHistory::versionName(now - days * kDay);
        writeBytes(QDir(folder).filePath(names.back()), "old version");
    }
    names.sort();
    return names;
}

} // namespace

// The history shrinks only once the new version is kept: a version that
// could not be kept leaves every older one where it was.
TEST_F(Versions, NothingIsPrunedWhenTheNewVersionCouldNotBeKept)
{
    auto bigTables = newTables();
    AppendGroup(*bigTables, "G");
    for (int i = 0; i < 200; ++i)
        addToGroup(*bigTables, 0, item("title " + std::to_string(i), "l", "p", "", {"some text"}));
    writeBytes(path(), FormatInfoFile(*bigTables));
    const QStringList old = writeMonthOldVersions(versionsPath(), now);
    auto store = openStore();
    auto smallTables = newTables();
    AppendGroup(*smallTables, "G");
    {
        FileSizeLimit limit(4096); // the old file is too big to keep
        ASSERT_TRUE(limit.ok());
        ASSERT_TRUE(store->replaceAll(*smallTables, sink).saved);
    }
    ASSERT_EQ(sink.informed.size(), 1u) << "the version was kept after all";
    EXPECT_EQ(versionNames(), old);

    // Kept, the rule applies: a month is over for all three.
    now += 1000;
    ASSERT_TRUE(store->addGroup("kept", sink));
    EXPECT_EQ(versionNames(), QStringList{VersionHistory::versionName(now)}) << versionNames().join(' ').toStdString();
}

// A versions folder that is a link leads elsewhere: nothing is kept,
// listed, sealed or pruned through it, and the save tells why.
TEST_F(Versions, AVersionsFolderThatIsALinkIsNotFollowed)
{
    const QString elsewhere = path("elsewhere");
    const QStringList old = writeMonthOldVersions(elsewhere, now);
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(versionsPath()).constData()), 0);
    writeBytes(path(), StartingInfoFile());
    EXPECT_TRUE(FindInfoCopies(dir.path()).empty()) << "listed through the link";

    auto store = openStore();
    ASSERT_TRUE(store->addGroup("A", sink));
    EXPECT_EQ(sink.informed, std::vector<std::string>{
                                 "An earlier version of the info file could not be kept in the folder \"versions\": "
                                 "\"versions\" is a link to another place, which Quillock does not follow.\n\n"
                                 "Saving goes on without it."});
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files, QDir::Name), old) << "kept or pruned through the link";

    RecordingSink quiet;
    EXPECT_TRUE(WriteEntryPassword("pw", quiet, dir.path()));
    std::shared_ptr<const ProtectionKey> key = ProtectionKey::make("pw", ProtectionCost{1, 8}).key;
    ASSERT_TRUE(key);
    ASSERT_TRUE(ProtectFolder(*store, dir.path(), key, quiet));
    for (const QString& name : old)
        EXPECT_EQ(readBytes(QDir(elsewhere).filePath(name)), "old version") << "sealed through the link";
    EXPECT_TRUE(QFileInfo(versionsPath()).isSymLink());
}
