// Copies of the info file found by their names, read with the file's own
// reader, and compared with the current data item by item.

#include "storage/info_copies.h"
#include "storage/tables_diff.h"
#include "storage/version_history.h"

#include "support/recording_sink.h"
#include "storage_fixtures.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace storage_test;

namespace {

struct Row {
    const char* name;
    std::optional<CopyKind> kind;
    const char* described;
    const char* time; // local time the name gives, "" for none
};

// Takes the array by reference so N is deduced and any table of rows can be passed. Each name is
// classified, then its kind, description and time are checked against the row.
template <size_t N>
void check(const Row (&rows)[N])
{
    for (const Row& row : rows) {
        // The row's name goes into every failure message, so a failing row can be found among the
        // dozens in a table.
        SCOPED_TRACE(row.name);
        const auto copy = ClassifyCopyName(QString::fromUtf8(row.name));
        // An ASSERT returns from check itself, so a mismatch here skips all later rows. It also
        // keeps *row.kind below from being read when the row expects no kind.
        ASSERT_EQ(copy.has_value(), row.kind.has_value());
        // A name that is rightly rejected has no kind, description or time to compare.
        if (!copy)
            continue;
        EXPECT_EQ(copy->kind, *row.kind);
        EXPECT_EQ(DescribeCopy(*copy), row.described);
        // Names that carry no time leave timeFromName false and give "", so a row's "" asserts
        // exactly that. Otherwise the time is shown to the second in the machine's zone:
        // "20240131-235959" gives "2024-01-31 23:59:59".
        const std::string time = copy->timeFromName
            ? QDateTime::fromMSecsSinceEpoch(copy->time).toString("yyyy-MM-dd HH:mm:ss").toStdString()
            : "";
        EXPECT_EQ(time, row.time);
    }
}

// Covers each naming with its accepted variants, then names that must be rejected. A date-only
// name gives a time of midnight. The description shows minutes, or only the day, even where the
// name carries seconds.
TEST(CopyNames, EachToolsNamingIsRecognisedExactly)
{
    // Numbered suffixes such as ".12" or "(1)" are accepted, while ".x", "(x)" or anything after
    // the extension rejects the name.
    const Row rows[] = {
        {"Info.cfb.damaged", CopyKind::Damaged, "kept as damaged", ""},
        {"Info.cfb.damaged.12", CopyKind::Damaged, "kept as damaged", ""},
        {"Info.cfb.changed", CopyKind::Changed, "changed elsewhere", ""},
        {"Info.cfb.changed.1", CopyKind::Changed, "changed elsewhere", ""},
        // Syncthing's device in the name is the one whose version won, so
        // no device is named.
        {"Info.sync-conflict-20240131-235959-ABCDEF7.cfb", CopyKind::SyncConflict,
         "Syncthing conflict copy of 2024-01-31 23:59", "2024-01-31 23:59:59"},
        {"Info.sync-conflict-20240131-235959-ABCDEF7.qlock", CopyKind::SyncConflict,
         "Syncthing conflict copy of 2024-01-31 23:59", "2024-01-31 23:59:59"},
        // Syncthing's copies of what another device kept aside.
        {"Info.cfb.sync-conflict-20240131-235959-ABCDEF7.changed", CopyKind::SyncConflict,
         "Syncthing conflict copy of 2024-01-31 23:59", "2024-01-31 23:59:59"},
        {"Info.cfb.changed.sync-conflict-20240131-235959-ABCDEF7.2", CopyKind::SyncConflict,
         "Syncthing conflict copy of 2024-01-31 23:59", "2024-01-31 23:59:59"},
        {"Info.qlock.sync-conflict-20240131-235959-ABCDEF7.damaged", CopyKind::SyncConflict,
         "Syncthing conflict copy of 2024-01-31 23:59", "2024-01-31 23:59:59"},
        {"Info (conflicted copy 2024-02-03 101112).cfb", CopyKind::ConflictedCopy,
         "Nextcloud conflict copy of 2024-02-03 10:11", "2024-02-03 10:11:12"},
        {"Info (Ann's conflicted copy 2024-02-04).cfb", CopyKind::NamedConflict,
         "Dropbox conflict copy from Ann of 2024-02-04", "2024-02-04 00:00:00"},
        {"Info (Ann Lee\u2019s conflicted copy 2024-02-04 (1)).cfb", CopyKind::NamedConflict,
         "Dropbox conflict copy from Ann Lee of 2024-02-04", "2024-02-04 00:00:00"},
        {"Info (conflict_on_2026-12-17).cfb", CopyKind::UnisonConflict, "unison conflict copy of 2026-12-17",
         "2026-12-17 00:00:00"},
        {"Info (conflict_1_on_2026-12-17).qlock", CopyKind::UnisonConflict, "unison conflict copy of 2026-12-17",
         "2026-12-17 00:00:00"},
        {"Info (1).cfb", CopyKind::Duplicate, "duplicate", ""},
        {"Info (23).cfb", CopyKind::Duplicate, "duplicate", ""},
        // Not copies: the file itself, other cases, other files, near misses.
        {"Info.cfb", std::nullopt, "", ""},
        {"info.cfb.damaged", std::nullopt, "", ""},
        {"Info.cfb.damaged.x", std::nullopt, "", ""},
        {"Info.cfb.quillock-tmp-abcdef", std::nullopt, "", ""},
        {"user.dat", std::nullopt, "", ""},
        {"Info.sync-conflict-2024013-235959-ABCDEF7.cfb", std::nullopt, "", ""},
        {"Info.sync-conflict-20240131-235959-.cfb", std::nullopt, "", ""},
        {"Other.sync-conflict-20240131-235959-ABCDEF7.cfb", std::nullopt, "", ""},
        {"Info.cfb.sync-conflict-20240131-235959-ABCDEF7.txt", std::nullopt, "", ""},
        {"Info (conflict_on_2026-12).cfb", std::nullopt, "", ""},
        {"Info (conflicted copy 2024-02-03).cfb", std::nullopt, "", ""},
        {"Info (x).cfb", std::nullopt, "", ""},
        {"Info (1).cfb.bak", std::nullopt, "", ""},
        {"Info-20250310-120000-007.cfb", std::nullopt, "", ""},
    };
    check(rows);
}

// The names are told apart by hand: the edges where such a reading goes wrong.
TEST(CopyNames, NearMissesOfEachNamingAreToldApart)
{
    // Probes the edges of each pattern: digit counts, missing parts, letter case, text before and
    // after, the apostrophe, the person's name, digits of other scripts and a date that does not
    // exist. A few accepted rows show where a pattern is looser than it looks, such as a trailing
    // word inside the unison brackets or a numbered suffix after a kept-aside name.
    const Row rows[] = {
        // How many digits.
        {"Info.cfb.damaged.0", CopyKind::Damaged, "kept as damaged", ""},
        {"Info.qlock.changed.007", CopyKind::Changed, "changed elsewhere", ""},
        {"Info.sync-conflict-202401311-235959-ABCDEF7.cfb", std::nullopt, "", ""},
        {"Info.sync-conflict-20240131-23595-ABCDEF7.cfb", std::nullopt, "", ""},
        {"Info.sync-conflict-20240131-2359590-ABCDEF7.cfb", std::nullopt, "", ""},
        {"Info (conflicted copy 2024-02-03 10111).cfb", std::nullopt, "", ""},
        {"Info (conflicted copy 2024-02-03 1011121).cfb", std::nullopt, "", ""},
        {"Info (conflicted copy 2024-2-03 101112).cfb", std::nullopt, "", ""},
        {"Info (Ann's conflicted copy 2024-02-041).cfb", std::nullopt, "", ""},
        {"Info (conflict_on_20261-12-17).cfb", std::nullopt, "", ""},
        {"Info (conflict_12_on_2026-12-17).cfb", CopyKind::UnisonConflict, "unison conflict copy of 2026-12-17",
         "2026-12-17 00:00:00"},
        // Missing parts.
        {"Info.cfb.damaged.", std::nullopt, "", ""},
        {"Info.damaged", std::nullopt, "", ""},
        {"Info.cfb.", std::nullopt, "", ""},
        {"Info.sync-conflict-20240131-235959.cfb", std::nullopt, "", ""},
        {"Info.sync-conflict-20240131-235959-ABCDEF7", std::nullopt, "", ""},
        {"Info.sync-conflict-20240131-235959-ABCDEF7.", std::nullopt, "", ""},
        {"Info.damaged.sync-conflict-20240131-235959-ABCDEF7.cfb", std::nullopt, "", ""},
        {"Info.cfb.damaged.sync-conflict-20240131-235959-ABCDEF7.12", CopyKind::SyncConflict,
         "Syncthing conflict copy of 2024-01-31 23:59", "2024-01-31 23:59:59"},
        {"Info (conflicted copy 2024-02-03 101112.cfb", std::nullopt, "", ""},
        {"Info ('s conflicted copy 2024-02-04).cfb", std::nullopt, "", ""},
        {"Info (Ann's conflicted copy 2024-02-04 ()).cfb", std::nullopt, "", ""},
        {"Info (Ann's conflicted copy 2024-02-04 (1).cfb", std::nullopt, "", ""},
        {"Info (Ann's conflicted copy).cfb", std::nullopt, "", ""},
        {"Info ().cfb", std::nullopt, "", ""},
        {"Info (conflict__on_2026-12-17).cfb", std::nullopt, "", ""},
        {"Info (conflict_on_).cfb", std::nullopt, "", ""},
        {"Info (1).", std::nullopt, "", ""},
        // Case.
        {"Info.CFB.damaged", std::nullopt, "", ""},
        {"Info.cfb.Damaged", std::nullopt, "", ""},
        {"INFO (1).cfb", std::nullopt, "", ""},
        {"Info.sync-conflict-20240131-235959-abcdef7.cfb", std::nullopt, "", ""},
        {"Info (Conflicted copy 2024-02-03 101112).cfb", std::nullopt, "", ""},
        {"Info (Ann's Conflicted Copy 2024-02-04).cfb", std::nullopt, "", ""},
        // Trailing and leading text, a line break included.
        {"Info.cfb.damaged.12x", std::nullopt, "", ""},
        {"Info.cfb.damaged\n", std::nullopt, "", ""},
        {" Info (1).cfb", std::nullopt, "", ""},
        {"Info (1).cfb ", std::nullopt, "", ""},
        {"Info.sync-conflict-20240131-235959-ABCDEF7.cfb.x", std::nullopt, "", ""},
        {"Info (conflicted copy 2024-02-03 101112).cfb.", std::nullopt, "", ""},
        {"Info (conflict_on_2026-12-17 after).cfb", CopyKind::UnisonConflict, "unison conflict copy of 2026-12-17",
         "2026-12-17 00:00:00"},
        {"Info (conflict_on_2026-12-17 (2)).cfb", std::nullopt, "", ""},
        // The apostrophe: straight or typographic, no other.
        {"Info (Ann\u2018s conflicted copy 2024-02-04).cfb", std::nullopt, "", ""},
        {"Info (Ann`s conflicted copy 2024-02-04).cfb", std::nullopt, "", ""},
        {"Info (Anns conflicted copy 2024-02-04).cfb", std::nullopt, "", ""},
        // The person's name may hold anything, even the naming itself: it is
        // all but the end.
        {"Info (Zo\u00eb (laptop)'s conflicted copy 2024-02-04).qlock", CopyKind::NamedConflict,
         "Dropbox conflict copy from Zo\u00eb (laptop) of 2024-02-04", "2024-02-04 00:00:00"},
        {"Info (A's conflicted copy 2023-01-01)'s conflicted copy 2024-02-04 (2)).cfb", CopyKind::NamedConflict,
         "Dropbox conflict copy from A's conflicted copy 2023-01-01) of 2024-02-04", "2024-02-04 00:00:00"},
        // Digits of other scripts are no digits.
        {"Info (\u0661).cfb", std::nullopt, "", ""},
        {"Info.cfb.damaged.\uff11", std::nullopt, "", ""},
        {"Info.sync-conflict-2024013\u0661-235959-ABCDEF7.cfb", std::nullopt, "", ""},
        // A date the name gives that is no date: the copy, without a time.
        {"Info (conflict_on_2026-13-45).cfb", CopyKind::UnisonConflict, "unison conflict copy", ""},
    };
    check(rows);
}

// Builds a folder with the current file, two copies beside it, an unrelated file, a link named
// like a duplicate, and a versions subfolder holding one version, a half-written temporary and a
// duplicate-named file. Exactly four entries must come back, sorted by time.
TEST(CopyNames, TheFoldersAreListedNewestFirstWithoutLinksOrTemporaries)
{
    QTemporaryDir dir;
    const QString versions = dir.filePath(VersionHistory::FolderName);
    ASSERT_TRUE(QDir().mkpath(versions));
    writeBytes(dir.filePath("Info.cfb"), "current");
    writeBytes(dir.filePath("Info.sync-conflict-20240131-235959-ABCDEF7.cfb"), "x");
    writeBytes(dir.filePath("Info.cfb.changed"), "x");
    writeBytes(dir.filePath("notes.txt"), "x");
    // By its name this link would be classified as a duplicate. It must appear neither in the four
    // entries nor in the count of two beside the file.
    ASSERT_EQ(::symlink("/etc/passwd", QFile::encodeName(dir.filePath("Info (2).cfb")).constData()), 0);
    // A time in 2030 is later than the files written now, which is why this version must sort
    // first.
    const qint64 t = QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    writeBytes(QDir(versions).filePath(VersionHistory::versionName(t)), "v");
    // A name ending in the temporary suffix is treated like the temporary row in the first table
    // and left out.
    writeBytes(QDir(versions).filePath(VersionHistory::versionName(t) + ".quillock-tmp-abcdef"), "half");
    // Inside the versions folder a duplicate-named file is reported as a removed copy, not as a
    // duplicate.
    writeBytes(QDir(versions).filePath("Info (1).cfb"), "removed");

    QStringList names;
    // DescribeCopyKind gives the kind alone without the date, as the expected Syncthing entry
    // shows.
    for (const InfoCopy& copy : FindInfoCopies(dir.path()))
        names << copy.fileName + "=" + QString::fromStdString(DescribeCopyKind(copy));
    // The version of 2030 first; the sync conflict of 2024 last; the two
    // with the time of today between them.
    ASSERT_EQ(names.size(), 4) << names.join(", ").toStdString();
    EXPECT_EQ(names[0], VersionHistory::versionName(t) + "=saved version");
    // Indices 1 and 2 are checked without order, because both files were written at nearly the
    // same moment.
    EXPECT_TRUE(names.mid(1, 2).contains("Info.cfb.changed=changed elsewhere"));
    EXPECT_TRUE(names.mid(1, 2).contains("Info (1).cfb=removed copy"));
    EXPECT_EQ(names[3], "Info.sync-conflict-20240131-235959-ABCDEF7.cfb=Syncthing conflict copy");

    // Only the changed copy and the sync conflict count as beside the file. The current file, the
    // text file and the link do not.
    EXPECT_EQ(FindCopiesBesideInfoFile(dir.path()).size(), 2u);
}

// A copy whose end is cut off still yields the items before the cut. It is marked incomplete and
// one problem is recorded.
TEST(ReadingACopy, ADamagedCopyGivesWhatCouldBeReadAndSaysSo)
{
    QTemporaryDir dir;
    std::vector<std::string> lines = header();
    append(lines, {"<Group=Mail>"});
    append(lines, itemLines("Kept", "me", "pw", ""));
    append(lines, {"</Group>", "<Group=Cut>"});
    append(lines, itemLines("Lost", "me", "pw", ""));
    // Dropping the last five bytes cuts into the final item, so only the item in the first group
    // survives. The same bytes are built twice, once for the cut and once for its length.
    writeBytes(dir.filePath("Info (1).cfb"), infoBytes(lines).substr(0, infoBytes(lines).size() - 5));
    const ReadCopy read = ReadInfoCopy(dir.filePath("Info (1).cfb"));
    EXPECT_FALSE(read.complete());
    EXPECT_EQ(read.status, InfoReadStatus::Truncated);
    // The one record read sits at index 1 of Details.
    EXPECT_EQ(read.tables->DetailCount, 1);
    EXPECT_EQ(read.tables->Details[1].Title, "Kept");
    ASSERT_EQ(read.problems.size(), 1u);

    // A FIFO with no writer would block an ordinary open for reading. ReadInfoCopy must instead
    // return at once with OpenFailed.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("Info (2).cfb")).constData(), 0600), 0);
    const ReadCopy fifo = ReadInfoCopy(dir.filePath("Info (2).cfb")); // answers at once
    EXPECT_EQ(fifo.status, InfoReadStatus::OpenFailed);
    // The tables are dereferenced even after a failed open, so the result carries an empty table
    // set rather than none.
    EXPECT_EQ(fifo.tables->DetailCount, 0);
    EXPECT_EQ(fifo.problems.size(), 1u);
}

// The tables of a file of these groups: each "group" line is a group's name,
// each other line "title|login|password|url|dscp" an item of the last group.
std::unique_ptr<ItemTables> tablesOf(const std::vector<std::string>& lines)
{
    auto tables = newTables();
    for (const std::string& line : lines) {
        // rfind from position 0 only matches at the start, so this is a prefix test. substr(6)
        // then drops the six characters of "group ".
        if (line.rfind("group ", 0) == 0) {
            AppendGroup(*tables, line.substr(6));
            continue;
        }
        std::vector<std::string> f;
        size_t start = 0;
        // Splits on each bar. "x|l|p" gives "x" and "l" here, and the text after the last bar is
        // added below.
        for (size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
            f.push_back(line.substr(start, bar - start));
        f.push_back(line.substr(start));
        // Pads missing fields with empty strings and drops any beyond five, so "x|l|p" gives an
        // empty url and dscp.
        f.resize(5);
        // Each item goes into the group added most recently.
        addToGroup(*tables, tables->GroupCount - 1,
                   item(f[0], f[1], f[2], f[3], f[4].empty() ? std::vector<std::string>{} : std::vector<std::string>{f[4]}));
    }
    return tables;
}

// "+title" only there, "-title" only here, "~title:fields" changed; groups
// "+G" only there, "-G" only here, "G" in both.
std::vector<std::string> describeDiff(const TablesDifference& diff, const ItemTables& there, const ItemTables& here)
{
    std::vector<std::string> out;
    for (const GroupDifference& g : diff.groups) {
        // A group found on both sides gets no sign, so an unchanged line reads just "A".
        out.push_back((g.side == DiffSide::OnlyThere ? "+" : g.side == DiffSide::OnlyHere ? "-" : "") + g.name);
        for (const ItemDifference& i : g.items) {
            if (i.side == DiffSide::OnlyThere) {
                // Items only there are looked up in the there tables by thereRecord, and items
                // only here in the here tables by hereRecord.
                out.push_back("  +" + there.Details[i.thereRecord].Title + "/" + there.Details[i.thereRecord].Login);
            } else if (i.side == DiffSide::OnlyHere) {
                out.push_back("  -" + here.Details[i.hereRecord].Title + "/" + here.Details[i.hereRecord].Login);
            } else {
                std::string fields;
                if (i.fields & LoginField)
                    fields += " login";
                if (i.fields & PasswordField)
                    fields += " password";
                if (i.fields & URLField)
                    fields += " url";
                if (i.fields & DscpField)
                    fields += " dscp";
                out.push_back("  ~" + here.Details[i.hereRecord].Title + ":" + fields);
            }
        }
    }
    return out;
}

// Groups match by name and items by title, then by login among items that share a title, and
// otherwise in order. A changed title or group name therefore shows as one removal plus one
// addition.
TEST(TablesDiff, ItemsAndGroupsMatchedByNameTitleAndLogin)
{
    struct Case {
        const char* what;
        std::vector<std::string> there, here, expected;
        // The expected value of differingItems(), which counts items and not group lines.
        int items;
    };
    // In the renamed-group and letter-case rows, the group only here is listed before the group
    // only there. The code-page row uses bytes that are never decoded, so only an exact byte
    // change counts.
    const Case cases[] = {
        {"the same", {"group A", "x|l|p|u|d"}, {"group A", "x|l|p|u|d"}, {}, 0},
        {"added here", {"group A", "x|l|p"}, {"group A", "x|l|p", "y|l|p"}, {"A", "  -y/l"}, 1},
        {"removed here", {"group A", "x|l|p", "y|l|p"}, {"group A", "y|l|p"}, {"A", "  +x/l"}, 1},
        {"changed fields", {"group A", "x|l|p|u|d"}, {"group A", "x|l|q|u|e"}, {"A", "  ~x: password dscp"}, 1},
        {"login changed: matched by title", {"group A", "x|old|p"}, {"group A", "x|new|p"}, {"A", "  ~x: login"}, 1},
        {"title changed: no identity", {"group A", "x|l|p"}, {"group A", "z|l|p"}, {"A", "  -z/l", "  +x/l"}, 2},
        {"renamed group", {"group A", "x|l|p", "group B"}, {"group C", "x|l|p", "group B"},
         {"-C", "  -x/l", "+A", "  +x/l"}, 2},
        {"empty group only there", {"group A", "group B"}, {"group A"}, {"+B"}, 0},
        {"duplicate titles told apart by login",
         {"group A", "x|ann|1", "x|bob|2"}, {"group A", "x|bob|2", "x|ann|9"}, {"A", "  ~x: password"}, 1},
        {"duplicate titles and logins in order",
         {"group A", "x|l|1", "x|l|2"}, {"group A", "x|l|1", "x|l|3"}, {"A", "  ~x: password"}, 1},
        {"one of three duplicates gone", {"group A", "x|l|1", "x|l|1", "x|l|1"}, {"group A", "x|l|1", "x|l|1"},
         {"A", "  +x/l"}, 1},
        {"two groups of one name, in order",
         {"group A", "x|l|1", "group A", "y|l|1"}, {"group A", "x|l|1", "group A", "y|l|2"}, {"A", "  ~y: password"}, 1},
        {"code page text compared as bytes",
         {"group \xc4\xe3\xba\xc3", "\xd5\xca\xba\xc5|l|p"}, {"group \xc4\xe3\xba\xc3", "\xd5\xca\xba\xc5|l|P"},
         {"\xc4\xe3\xba\xc3", "  ~\xd5\xca\xba\xc5: password"}, 1},
        {"letter case counts", {"group A", "x|l|p"}, {"group a", "x|l|p"}, {"-a", "  -x/l", "+A", "  +x/l"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto there = tablesOf(c.there);
        const auto here = tablesOf(c.here);
        // The file being read is passed as there and the current data as here, so "+" marks what
        // only the copy holds.
        const TablesDifference diff = CompareTables(*there, *here);
        EXPECT_EQ(describeDiff(diff, *there, *here), c.expected);
        // In the renamed-group case four lines are expected but only two items, one on each side.
        EXPECT_EQ(diff.differingItems(), c.items);
    }
}

} // namespace
