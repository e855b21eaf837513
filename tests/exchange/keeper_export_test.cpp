/*
 * Checks the export of the item tables into two password-keeper formats, KeePass XML and KeePassXC
 * CSV. A shared sample of groups and items is formatted, read back through the import path
 * (ReadImportFile, then MapImportedFile) and compared with the source tables by CompareTables.
 * Further tests cover how group names joined by " / " become nested XML groups. They also cover
 * which items each format leaves out rather than alter, each listed with a reason.
 */
#include "exchange/import_file.h"
#include "exchange/import_mapping.h"
#include "exchange/keeper_export.h"
#include "storage/tables_diff.h"

#include <gtest/gtest.h>

namespace {

// The values test escaping: a quote and a comma in one password for CSV, and markup characters in
// another for XML. They also include an empty and an indented description line, non-ASCII bytes in
// a title, and a group "Empty" with no items.
std::unique_ptr<ItemTables> sample()
{
    auto t = std::make_unique<ItemTables>();
    AppendGroup(*t, "Internet / Mail");
    AppendGroup(*t, "Bank");
    AppendGroup(*t, "Internet");
    AppendGroup(*t, "Empty");
    AppendDetail(*t, {"Post", "alice", "p\"w,1", "https://m.test", "Internet / Mail", {"one", "", "  three"}}, 0, 0);
    AppendDetail(*t, {"Konto \xC3\xA4", "bob", "<pw&>", "", "Bank", {}}, 1, 0);
    AppendDetail(*t, {"Forum", "carol", "x", "https://f.test", "Internet", {"Tags: a"}}, 2, 0);
    return t;
}

class KeeperRoundTrip : public ::testing::TestWithParam<KeeperFormat> {};

// Everything the tables hold comes back through the other keeper's format,
// except groups without items, which CSV cannot carry.
TEST_P(KeeperRoundTrip, ImportOfTheExportGivesTheSameItems)
{
    const auto tables = sample();
    const KeeperExport exported = FormatForKeeper(GetParam(), *tables, Utf8StoredTextDecoder());
    EXPECT_EQ(exported.items, 3);
    EXPECT_TRUE(exported.leftOut.isEmpty());
    const ImportedFile file = ReadImportFile(exported.bytes);
    ASSERT_TRUE(file.ok()) << file.error.toStdString();
    const ImportMapping back = MapImportedFile(file, Utf8StoredText());
    EXPECT_EQ(back.refusedItems, 0);
    // Any remaining difference may only be the empty group, with no item differences; with no
    // difference at all the loop runs zero times and the test still passes.
    const TablesDifference diff = CompareTables(*back.tables, *tables);
    for (const GroupDifference& g : diff.groups) {
        EXPECT_EQ(g.name, "Empty");
        EXPECT_TRUE(g.items.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, KeeperRoundTrip,
                         ::testing::Values(KeeperFormat::KeePassXml, KeeperFormat::KeePassXcCsv));

TEST(KeeperExport, GroupPathsBecomeNestedGroupsAgain)
{
    EXPECT_EQ(GroupPathOf(QStringLiteral("Internet / Mail")), (QStringList{"Internet", "Mail"}));
    // Only the exact separator " / " splits a name: a bare slash keeps one name, and a path whose
    // first part would be blank stays whole.
    EXPECT_EQ(GroupPathOf(QStringLiteral("A/B")), QStringList{"A/B"});
    EXPECT_EQ(GroupPathOf(QStringLiteral(" / x")), QStringList{" / x"});
    const auto tables = sample();
    const std::string xml = FormatForKeeper(KeeperFormat::KeePassXml, *tables, Utf8StoredTextDecoder()).bytes;
    const size_t internet = xml.find("<Name>Internet</Name>");
    const size_t mail = xml.find("<Name>Mail</Name>");
    ASSERT_NE(internet, std::string::npos);
    ASSERT_NE(mail, std::string::npos);
    // A second search past the first match finds nothing, so the group "Internet" and the path
    // "Internet / Mail" share one Internet element.
    EXPECT_EQ(xml.find("<Name>Internet</Name>", internet + 1), std::string::npos) << "one Internet group";
    EXPECT_NE(xml.find("<Name>Empty</Name>"), std::string::npos);
}

TEST(KeeperExport, ItemsThatCannotGoOutUnchangedStayOutAndAreListed)
{
    auto t = std::make_unique<ItemTables>();
    AppendGroup(*t, "G");
    AppendDetail(*t, {"Bell", "u", std::string("p\x07", 2), "", "G", {}}, 0, 0);
    AppendDetail(*t, {"Latin1", "u", "caf\xE9", "", "G", {}}, 0, 1);
    AppendDetail(*t, {"Fine", "u", "p", "", "G", {}}, 0, 2);
    const KeeperExport xml = FormatForKeeper(KeeperFormat::KeePassXml, *t, Utf8StoredTextDecoder());
    EXPECT_EQ(xml.items, 1);
    ASSERT_EQ(xml.leftOut.size(), 2);
    // Left-out entries come in table order, each as group name, " / ", title and a reason.
    EXPECT_TRUE(xml.leftOut[0].startsWith(QStringLiteral("G / Bell: it holds a control character")));
    EXPECT_TRUE(xml.leftOut[1].startsWith(QStringLiteral("G / Latin1: it holds bytes")));
    // CSV carries the control character, but no "/" in a group name.
    EXPECT_EQ(FormatForKeeper(KeeperFormat::KeePassXcCsv, *t, Utf8StoredTextDecoder()).items, 2);
    // Worked count: CSV takes Bell and Fine but still leaves out Latin1, giving 2. The new Slash
    // item keeps CSV at 2, while XML goes from Fine alone to Fine and Slash.
    AppendGroup(*t, "Web/Mail");
    AppendDetail(*t, {"Slash", "u", "p", "", "Web/Mail", {}}, 1, 0);
    const KeeperExport csv = FormatForKeeper(KeeperFormat::KeePassXcCsv, *t, Utf8StoredTextDecoder());
    EXPECT_EQ(csv.items, 2);
    EXPECT_TRUE(csv.leftOut.last().startsWith(QStringLiteral("Web/Mail / Slash: its group name holds")));
    EXPECT_EQ(FormatForKeeper(KeeperFormat::KeePassXml, *t, Utf8StoredTextDecoder()).items, 2);
}

} // namespace
