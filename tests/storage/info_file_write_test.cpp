/*
 * Tests for the info-file writer. They build item tables in memory with the fixture helpers,
 * format them with FormatInfoFile and parse the bytes back through ParseInfoFile to compare. The
 * reread helper is the shared check that any written file parses completely and without a message.
 * Other tests fix the exact lines of the starting file and of an edited file, and show that
 * records come back grouped by position even when two groups share a name. The last tests list
 * what FindUnstorableRecord and IsStorableDescriptionLine refuse.
 */
#include "storage/info_file.h"

#include "support/recording_sink.h"
#include "storage_fixtures.h"

#include <gtest/gtest.h>

using namespace storage_test;

namespace {

// Reads bytes that must read without any message.
std::unique_ptr<ItemTables> reread(const std::string& bytes)
{
    auto tables = newTables();
    RecordingSink sink;
    // Both checks are EXPECT rather than ASSERT, so the tables are still returned on failure and
    // the caller's own comparisons also report what came back.
    EXPECT_EQ(ParseInfoFile(bytes, *tables, sink), InfoReadStatus::Complete);
    EXPECT_TRUE(sink.informed.empty()) << sink.informed.front();
    return tables;
}

TEST(InfoFileWriter, StartingFileIsTheEightLines)
{
    const std::string bytes = StartingInfoFile();
    // plainLines splits the bytes into lines without their ends, so this compares content only;
    // the next check covers the line ends.
    EXPECT_EQ(plainLines(bytes),
              (std::vector<std::string>{"Cofferly Info File", "100", "<Group=Web Mail>", "</Group>",
                                        "<Group=eShop>", "</Group>", "<Group=Forum>", "</Group>"}));
    EXPECT_EQ(bytes, infoBytes(plainLines(bytes), "\r\n")); // CR LF after every line, nothing else
    const auto tables = reread(bytes);
    // The eight lines hold three groups with no items, so the reread tables have three groups and
    // no records.
    EXPECT_EQ(describeAll(*tables),
              (std::vector<std::string>{"group Web Mail", "group eShop", "group Forum"}));
}

TEST(InfoFileWriter, WhatIsWrittenReadsBackTheSame)
{
    auto tables = newTables();
    // The names include an empty one and one with the markup characters '<', '>', '&' and '='. The
    // writer must carry these through unchanged so that the groups compare equal after the reread.
    for (const char* g : {"Web Mail", "", "Empty", "caf\xC3\xA9 <&> =", "Last"})
        AppendGroup(*tables, g);
    // Values hold markup characters, description lines shaped like tags, bytes that are not valid
    // UTF-8 and an embedded NUL. The NUL is kept because the std::string is built with an explicit
    // length of 4.
    const TDetail items[] = {
        item("Mail", "me@example.org", "s3cr=t>", "https://mail.example.org/?a=1&b=<2>",
             {"first line", "", "  indented  ", "<Dscp>", "</Group>", "<Title=not a title>"}),
        item("No group name", "x", "y"),
        item("\xE9t\xE9", "\x80\xFF", std::string("nul\0", 4), "\x07", {"\xFF", "\t tab"}),
        item(">", "<", "=", ">", {"</Dscp>x", "x</Dscp>", " </Dscp>"}),
    };
    // Records are numbered 1 to 5 in the order added: records 1 and 4 go to group 0, 2 to group 1,
    // 3 to group 3 and 5 to group 4. Group 2 gets none.
    addToGroup(*tables, 0, items[0]);
    addToGroup(*tables, 1, items[1]);
    addToGroup(*tables, 3, items[2]);
    addToGroup(*tables, 0, items[3]);
    addToGroup(*tables, 4, items[0]);
    // The writer is only tested on tables it would agree to store.
    ASSERT_EQ(FindUnstorableRecord(*tables), std::nullopt);

    const std::string bytes = FormatInfoFile(*tables);
    const auto back = reread(bytes);
    // The reader numbers records group by group; the fourth record was
    // added to the first group, so it comes back second.
    for (int g = 0; g < tables->GroupCount; ++g)
        EXPECT_EQ(back->Groups[g], tables->Groups[g]);
    EXPECT_EQ(back->GroupCount, tables->GroupCount);
    std::vector<std::string> records;
    for (int i = 1; i <= back->DetailCount; ++i)
        records.push_back(describe(back->Details[i]));
    // Read group by group, the order is 1, 4, 2, 3, 5, so reread record 2 must describe original
    // record 4.
    EXPECT_EQ(records, (std::vector<std::string>{
                           describe(tables->Details[1]), describe(tables->Details[4]),
                           describe(tables->Details[2]), describe(tables->Details[3]),
                           describe(tables->Details[5])}));
    // Each inner list holds the reread record numbers of one group, by group position. The empty
    // group gives an empty list.
    EXPECT_EQ(RecordsByGroup(*back), (std::vector<std::vector<int>>{{1, 2}, {3}, {}, {4}, {5}}));
    // And a second round changes nothing.
    EXPECT_EQ(FormatInfoFile(*back), bytes);
}

TEST(InfoFileWriter, AnItemAddedToTheFirstGroupIsWrittenInsideIt)
{
    // Two groups with one item each are read from a file, so the records stand in file order
    // before the edit.
    auto tables = reread(infoBytes({"Cofferly Info File", "100", "<Group=A>", "<Title=a1>",
                                    "<Login=l>", "<Password=p>", "<URL=>", "<Dscp>", "</Dscp>",
                                    "</Group>", "<Group=B>", "<Title=b1>", "<Login=l>",
                                    "<Password=p>", "<URL=>", "<Dscp>", "</Dscp>", "</Group>"}));
    ASSERT_EQ(tables->DetailCount, 2);
    // The new item is record 3, but it must be written after a1 inside group A, not at the end of
    // the file after group B.
    addToGroup(*tables, 0, item("a2", "l2", "p2", "u2", {"d2"}));
    EXPECT_EQ(plainLines(FormatInfoFile(*tables)),
              (std::vector<std::string>{
                  "Cofferly Info File", "100", "<Group=A>",
                  "<Title=a1>", "<Login=l>", "<Password=p>", "<URL=>", "<Dscp>", "</Dscp>",
                  "<Title=a2>", "<Login=l2>", "<Password=p2>", "<URL=u2>", "<Dscp>", "d2", "</Dscp>",
                  "</Group>", "<Group=B>",
                  "<Title=b1>", "<Login=l>", "<Password=p>", "<URL=>", "<Dscp>", "</Dscp>",
                  "</Group>"}));
}

TEST(InfoFileWriter, GroupsOfOneNameNeverDuplicateItems)
{
    auto tables = newTables();
    // Groups 0 and 2 share the name Twin.
    for (const char* g : {"Twin", "Other", "Twin"})
        AppendGroup(*tables, g);
    addToGroup(*tables, 0, item("first"));
    addToGroup(*tables, 2, item("second"));
    // In add order the records are first (group 0), second (group 2) and other (group 1). The
    // reader renumbers them by file position, giving first, other, second.
    addToGroup(*tables, 1, item("other"));

    const auto back = reread(FormatInfoFile(*tables));
    EXPECT_EQ(back->GroupCount, 3);
    std::vector<std::string> titles;
    for (int i = 1; i <= back->DetailCount; ++i)
        titles.push_back(back->Details[i].Group + "/" + back->Details[i].Title);
    // Each item under its own group, by position: the window and the file agree.
    EXPECT_EQ(titles, (std::vector<std::string>{"Twin/first", "Other/other", "Twin/second"}));
    // One record per group means the reader did not gather both Twin items under the first Twin.
    EXPECT_EQ(RecordsByGroup(*back), (std::vector<std::vector<int>>{{1}, {2}, {3}}));
}

TEST(InfoFileWriter, RefusesWhatWouldReadBackDifferently)
{
    // Each case starts from tables that FindUnstorableRecord accepts and spoils a single field.
    struct Case {
        const char* name;
        void (*spoil)(ItemTables&);
    };
    // Record 1 is "one" in group A and record 2 is "two" in group B, as added in the loop below.
    const Case cases[] = {
        {"closing description tag", [](ItemTables& t) { t.Details[2].Dscp = {"ok", "</DSCP>"}; }},
        {"closing tag, lower case", [](ItemTables& t) { t.Details[1].Dscp = {"</dscp>"}; }},
        {"closing tag, as written", [](ItemTables& t) { t.Details[1].Dscp = {"</Dscp>"}; }},
        {"empty title", [](ItemTables& t) { t.Details[2].Title.clear(); }},
        {"empty login", [](ItemTables& t) { t.Details[1].Login.clear(); }},
        {"empty password", [](ItemTables& t) { t.Details[2].Password.clear(); }},
        {"title longer than 1 MiB", [](ItemTables& t) { t.Details[1].Title.assign(MaxFieldBytes + 1, 't'); }},
        {"description longer than 1 MiB",
         [](ItemTables& t) { t.Details[1].Dscp.assign(2, std::string(MaxFieldBytes / 2 + 1, 'd')); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tables = newTables();
        AppendGroup(*tables, "A");
        AppendGroup(*tables, "B");
        addToGroup(*tables, 0, item("one", "l", "p", "", {"d"}));
        addToGroup(*tables, 1, item("two", "l", "p", "", {"d"}));
        ASSERT_EQ(FindUnstorableRecord(*tables), std::nullopt);
        c.spoil(*tables);
        const auto problem = FindUnstorableRecord(*tables);
        ASSERT_TRUE(problem.has_value());
        // A refusal carries a non-empty text, not just a flag.
        EXPECT_FALSE(problem->empty());
    }

    struct Line {
        std::string text;
        bool storable;
    };
    // Only the exact closing description tag is refused, in any letter case. With a blank before
    // or after it, without its '>', with other bytes in place of its letters, or as another tag, a
    // line is storable, and so is a line holding CR or LF.
    const Line descriptionLines[] = {
        {"", true},           {"</Dscp> ", true},  {" </Dscp>", true},   {"</Dscp", true},
        {"<Dscp>", true},     {"</Group>", true},  {"</dScP>", false},   {"</DSCP>", false},
        {"a\rb", true},       {"\n", true},        {"</d\xC5\xBF" "cp>", true},
    };
    for (const auto& l : descriptionLines)
        EXPECT_EQ(IsStorableDescriptionLine(l.text), l.storable) << l.text;
}

// A scrambled line never holds CR or LF, so values with line breaks are
// written and read back exactly.
TEST(InfoFileWriter, LineBreaksInValuesReadBackExactly)
{
    auto tables = newTables();
    AppendGroup(*tables, "A\r\nB");
    // The login ends in a lone CR, the password is just CR LF, and the description has a line with
    // LF inside and a line that is only CR.
    addToGroup(*tables, 0, item("a\nb", "l\r", "\r\n", "http://x\n", {"a\nb", "\r"}));
    ASSERT_EQ(FindUnstorableRecord(*tables), std::nullopt);
    const auto back = reread(FormatInfoFile(*tables));
    EXPECT_EQ(describeAll(*back), describeAll(*tables));
}

TEST(InfoFileWriter, EmptyUrlAndEmptyDescriptionAreStorable)
{
    auto tables = newTables();
    AppendGroup(*tables, "");
    // This record has an empty group name, an empty URL and no description lines. All three pass,
    // unlike the empty title, login and password refused above.
    addToGroup(*tables, 0, item("t", "l", "p", "", {}));
    EXPECT_EQ(FindUnstorableRecord(*tables), std::nullopt);
    const auto back = reread(FormatInfoFile(*tables));
    EXPECT_EQ(describeAll(*back), describeAll(*tables));
}

} // namespace
