/*
 * Feeds ParseInfoFile with bytes built in memory, each line scrambled by infoBytes or
 * ScrambleString, and checks the status, the informed messages and what the tables hold
 * afterwards. describeAll gives each group as "group NAME" and each item as
 * group|title|login|password|url|description lines, followed by "@" and a place number. In these
 * expectations @0 and @1 are the first two items of the first group, and @10000 is the first of
 * the second. Reading problems go to informed messages only; parse checks that no error is ever
 * reported.
 */
#include "storage/info_file.h"

#include "support/recording_sink.h"
#include "storage_fixtures.h"

#include <gtest/gtest.h>

using namespace storage_test;

namespace {

const std::string kTruncated = "The info file is incomplete: it ends inside a group. "
                               "The groups and items before that point were read.";
const std::string kTooManyItems =
    "The info file holds more than 2500 items. Reading stopped at that limit.";
const std::string kTooManyGroups =
    "The info file holds more than 500 groups. Reading stopped at that limit.";

// Holds one parse result; the tables start fresh for every parse.
struct Parsed {
    InfoReadStatus status;
    std::unique_ptr<ItemTables> tables = newTables();
    RecordingSink sink;
};

std::unique_ptr<Parsed> parse(const std::string& bytes)
{
    auto p = std::make_unique<Parsed>();
    p->status = ParseInfoFile(bytes, *p->tables, p->sink);
    EXPECT_TRUE(p->sink.errors.empty());
    return p;
}

// Joins several line lists into one, in order.
std::vector<std::string> lines(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto& part : parts)
        append(out, part);
    return out;
}

// Names make a status mismatch readable in the failure output. "?" covers a value outside the
// listed ones.
const char* statusName(InfoReadStatus s)
{
    switch (s) {
    case InfoReadStatus::Complete: return "Complete";
    case InfoReadStatus::Dropped: return "Dropped";
    case InfoReadStatus::Missing: return "Missing";
    case InfoReadStatus::OpenFailed: return "OpenFailed";
    case InfoReadStatus::BadHeader: return "BadHeader";
    case InfoReadStatus::BadVersion: return "BadVersion";
    case InfoReadStatus::BadGroup: return "BadGroup";
    case InfoReadStatus::Truncated: return "Truncated";
    case InfoReadStatus::TooLarge: return "TooLarge";
    }
    return "?";
}

TEST(InfoFileReader, StatusMessagesAndWhatSurvives)
{
    const auto good = itemLines("t", "l", "p", "u", {"d"});
    struct Case {
        const char* name;
        std::string bytes;
        InfoReadStatus status;
        std::vector<std::string> messages;
        std::vector<std::string> kept; // describeAll of the tables
    };
    // The header must match exactly apart from letter case, so a trailing blank or an unscrambled
    // header fails. The version must be exactly "100", and the last line may lack its line end. On
    // BadGroup or Truncated the groups and items read before the stop are kept.
    const Case cases[] = {
        {"empty file", "", InfoReadStatus::BadHeader, {"InfoFile damaged while checking"}, {}},
        {"foreign header", infoBytes({"Cofferly Info", "100"}), InfoReadStatus::BadHeader,
         {"InfoFile damaged while checking"}, {}},
        {"header with a trailing blank", infoBytes({"Cofferly Info File ", "100"}),
         InfoReadStatus::BadHeader, {"InfoFile damaged while checking"}, {}},
        {"unscrambled header", "Cofferly Info File\r\n100\r\n", InfoReadStatus::BadHeader,
         {"InfoFile damaged while checking"}, {}},
        {"header only", infoBytes({"Cofferly Info File"}), InfoReadStatus::BadVersion,
         {"Version Error"}, {}},
        {"other version", infoBytes({"Cofferly Info File", "101"}), InfoReadStatus::BadVersion,
         {"Version Error"}, {}},
        {"version with a blank", infoBytes({"Cofferly Info File", "100 "}),
         InfoReadStatus::BadVersion, {"Version Error"}, {}},
        {"header and version only", infoBytes(header()), InfoReadStatus::Complete, {}, {}},
        {"header in capitals, no final line end",
         ScrambleString(FileScramblerKey(), "COFFERLY INFO FILE") + "\r\n"
             + ScrambleString(FileScramblerKey(), "100"),
         InfoReadStatus::Complete, {}, {}},
        {"empty line after the last group",
         infoBytes(lines({header(), {"<Group=A>", "</Group>", ""}})), InfoReadStatus::BadGroup,
         {"Cannot read group"}, {"group A"}},
        {"group line without its tag",
         infoBytes(lines({header(), {"<Group=A>"}, good, {"</Group>", "Group=B>", "</Group>"}})),
         InfoReadStatus::BadGroup, {"Cannot read group"}, {"group A", "A|t|l|p|u|d @0"}},
        {"an item without title, login or password is dropped",
         infoBytes(lines({header(),
                          {"<Group=A>"},
                          itemLines("", "l", "p", "u", {"gone"}),
                          itemLines("t1", "", "p", "u"),
                          itemLines("t2", "l", "", "u"),
                          itemLines("t3", "l", "p", "", {"kept"}),
                          {"</Group>"}})),
         InfoReadStatus::Dropped,
         {"skip record withoud title", "skip record withoud login",
          "skip record withoud password"},
         {"group A", "A|t3|l|p||kept @0"}},
        {"file ends inside a description",
         infoBytes(lines({header(), {"<Group=A>"}, good, {"</Group>", "<Group=B>"}, good,
                          {"<Title=x>", "<Login=y>", "<Password=z>", "<URL=>", "<Dscp>", "half"}})),
         InfoReadStatus::Truncated, {kTruncated},
         {"group A", "group B", "A|t|l|p|u|d @0", "B|t|l|p|u|d @10000"}},
        {"file ends before the group end",
         infoBytes(lines({header(), {"<Group=A>"}, good})), InfoReadStatus::Truncated,
         {kTruncated}, {"group A", "A|t|l|p|u|d @0"}},
        {"file ends after a group start", infoBytes(lines({header(), {"<Group=A>"}})),
         InfoReadStatus::Truncated, {kTruncated}, {"group A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = parse(c.bytes);
        EXPECT_STREQ(statusName(p->status), statusName(c.status));
        EXPECT_EQ(p->sink.informed, c.messages);
        EXPECT_EQ(describeAll(*p->tables), c.kept);
    }
}

TEST(InfoFileReader, TagsIgnoreTheCaseOfAsciiLettersOnly)
{
    // Tag names and the header match whatever the case of their ASCII letters, but values keep
    // their own case.
    const std::string bytes = infoBytes({"cOFFERLY iNFO fILE", "100", "<GROUP=Mail Box>",
                                         "<TITLE=Web>", "<login=Me>", "<PaSsWoRd=Pw>",
                                         "<url=HTTP://X>", "<DSCP>", "Line ONE", "</dScP>",
                                         "</GROUP>"});
    const auto p = parse(bytes);
    EXPECT_EQ(p->status, InfoReadStatus::Complete);
    EXPECT_EQ(describeAll(*p->tables),
              (std::vector<std::string>{"group Mail Box", "Mail Box|Web|Me|Pw|HTTP://X|Line ONE @0"}));

    // A capital I with a dot above is no ASCII letter: the tag does not match,
    // so the item has no title.
    const auto q = parse(infoBytes(lines(
        {header(), {"<Group=A>", "<T\xC4\xB0TLE=x>", "<Login=l>", "<Password=p>", "<URL=>",
                    "<Dscp>", "</Dscp>", "</Group>"}})));
    EXPECT_EQ(q->sink.informed, std::vector<std::string>{"skip record withoud title"});
}

TEST(InfoFileReader, ValuesArePositional)
{
    struct Case {
        std::string line; // the group start line, then the same value as a URL line
        std::string value;
    };
    // A value is whatever follows the tag, minus its last character. "X>" gives "X", and "X" gives
    // the empty value.
    const Case cases[] = {
        {"X>", "X"},
        {"X", ""},              // the last character goes, whatever it is
        {"Mail", "Mai"},        // no closing ">"
        {">", ""},              // nothing between tag and ">": the empty name
        {"", ""},               // no longer than the tag
        {"a>b>", "a>b"},
        {"x=y<z>>", "x=y<z>"},
        {" blank >", " blank "},
        {"caf\xC3\xA9>", "caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto p = parse(infoBytes(lines({header(),
                                              {"<Group=" + c.line, "<Title=T>", "<Login=L>",
                                               "<Password=P>", "<URL=" + c.line, "<Dscp>",
                                               "</Dscp>", "</Group>"}})));
        ASSERT_EQ(p->status, InfoReadStatus::Complete);
        // The same value comes back as the group's name, the item's URL and the item's group.
        EXPECT_EQ(p->tables->Groups[0], c.value);
        ASSERT_EQ(p->tables->DetailCount, 1);
        EXPECT_EQ(p->tables->Details[1].URL, c.value);
        EXPECT_EQ(p->tables->Details[1].Group, c.value);
    }

    // Each tag has its own length.
    const auto p = parse(infoBytes(lines({header(), {"<Group=G>"},
                                          {"<Title=Title", "<Login=Login", "<Password=Password",
                                           "<URL=URL", "<Dscp>", "</Dscp>"},
                                          {"</Group>"}})));
    EXPECT_EQ(describeAll(*p->tables),
              (std::vector<std::string>{"group G", "G|Titl|Logi|Passwor|UR @0"}));
}

TEST(InfoFileReader, EveryKindOfLineEndReadsTheSame)
{
    const auto plain = lines({header(), {"<Group=A>"}, itemLines("t", "l", "p", "u", {"", "x"}),
                              {"</Group>", "<Group=B>", "</Group>"}});
    // CRLF gives the reference result, and LF, CR and a mix of all three must read the same.
    const auto expected = parse(infoBytes(plain, "\r\n"));
    ASSERT_EQ(expected->status, InfoReadStatus::Complete);
    ASSERT_EQ(expected->tables->DetailCount, 1);

    // Mixed ends as well: each line gets the end at its index.
    std::string mixed;
    const std::string ends[] = {"\r\n", "\n", "\r"};
    for (size_t i = 0; i < plain.size(); ++i)
        mixed += ScrambleString(FileScramblerKey(), plain[i]) + ends[i % 3];
    for (const std::string& bytes : {infoBytes(plain, "\n"), infoBytes(plain, "\r"), mixed}) {
        const auto p = parse(bytes);
        EXPECT_EQ(p->status, InfoReadStatus::Complete);
        EXPECT_EQ(describeAll(*p->tables), describeAll(*expected->tables));
    }

    // "\n\r" is two line ends: an empty line stands between them.
    const auto p = parse(ScrambleString(FileScramblerKey(), "Cofferly Info File") + "\n\r"
                         + ScrambleString(FileScramblerKey(), "100") + "\r\n");
    EXPECT_EQ(p->status, InfoReadStatus::BadVersion);
}

TEST(InfoFileReader, ItemsAfterADroppedItemGetConsecutivePlaces)
{
    // The dropped item's description line "<Title=fake>" stays inside its description and does not
    // start an item.
    const auto p = parse(infoBytes(lines({header(),
                                          {"<Group=A>"},
                                          itemLines("a1", "l", "p", ""),
                                          itemLines("", "l", "p", "", {"<Title=fake>"}),
                                          itemLines("a2", "l", "p", ""),
                                          {"</Group>", "<Group=B>"},
                                          itemLines("b1", "", "p", ""),
                                          itemLines("b2", "l", "p", "", {"d"}),
                                          {"</Group>"}})));
    EXPECT_EQ(p->status, InfoReadStatus::Dropped);
    EXPECT_EQ(p->sink.informed,
              (std::vector<std::string>{"skip record withoud title", "skip record withoud login"}));
    // Kept items get places one after another: the second kept item of A is @1 even though a
    // dropped item stood between them.
    EXPECT_EQ(describeAll(*p->tables),
              (std::vector<std::string>{"group A", "group B", "A|a1|l|p| @0", "A|a2|l|p| @1",
                                        "B|b2|l|p||d @10000"}));
    // Record numbers also run on with no gap: A holds records 1 and 2, and B holds record 3.
    EXPECT_EQ(RecordsByGroup(*p->tables), (std::vector<std::vector<int>>{{1, 2}, {3}}));
}

TEST(InfoFileReader, DescriptionsKeepTheirLinesAsTheyStand)
{
    // Description lines are kept verbatim, including tag-like text, a NUL and high bytes. "</dscp>
    // not alone" does not close the block because it holds more than the end tag.
    const std::vector<std::string> dscp = {"", "  indented", "<Dscp>", "</Group>", "<Title=x>",
                                           "</dscp> not alone", std::string("nul\0byte", 8),
                                           "\xFF\x80\x07"};
    const auto p = parse(infoBytes(lines({header(), {"<Group=A>"},
                                          itemLines("t", "l", "p", "u", dscp),
                                          itemLines("empty", "l", "p", "u", {}), {"</Group>"}})));
    EXPECT_EQ(p->status, InfoReadStatus::Complete);
    ASSERT_EQ(p->tables->DetailCount, 2);
    EXPECT_EQ(p->tables->Details[1].Dscp, dscp);
    EXPECT_TRUE(p->tables->Details[2].Dscp.empty());
}

TEST(InfoFileReader, AnItemWithoutDescriptionBlockTakesTheNextLineAsItsLast)
{
    const std::vector<std::string> noDscp = {"<Title=t1>", "<Login=l>", "<Password=p>", "<URL=u>"};
    struct Case {
        const char* name;
        std::vector<std::string> group;
        std::vector<std::string> messages;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        // The line after the URL closes the item, whatever it holds.
        {"a line of its own", lines({noDscp, {"<Comment>"}, itemLines("t2", "l", "p", "u")}), {},
         {"A|t1|l|p|u @0", "A|t2|l|p|u @1"}},
        // So the next item starts one line late and has no title.
        {"the next item right after", lines({noDscp, itemLines("t2", "l", "p", "u")}),
         {"skip record withoud title"}, {"A|t1|l|p|u @0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = parse(infoBytes(lines({header(), {"<Group=A>"}, c.group,
                                              {"</Group>", "<Group=B>"},
                                              itemLines("b", "l", "p", "u"), {"</Group>"}})));
        // One dropped item turns the status to Dropped. The items in group B, read after it, still
        // come back.
        EXPECT_EQ(p->status, c.messages.empty() ? InfoReadStatus::Complete : InfoReadStatus::Dropped);
        EXPECT_EQ(p->sink.informed, c.messages);
        std::vector<std::string> kept = {"group A", "group B"};
        append(kept, c.kept);
        kept.push_back("B|b|l|p|u @10000");
        EXPECT_EQ(describeAll(*p->tables), kept);
    }
}

TEST(InfoFileReader, StopsAtTheItemLimit)
{
    // Three totals: exactly at the limit, and one and forty over it.
    for (const int items : {MaxDetails, MaxDetails + 1, MaxDetails + 40}) {
        SCOPED_TRACE(items);
        std::vector<std::string> plain = header();
        // Two groups, the second taking the item over the limit, then one more.
        append(plain, {"<Group=A>"});
        for (int i = 0; i < items; ++i) {
            // Group B begins at item 2000, so the item that crosses the limit falls in B.
            if (i == 2000)
                append(plain, {"</Group>", "<Group=B>"});
            append(plain, itemLines("t" + std::to_string(i), "l", "p", ""));
        }
        append(plain, {"</Group>", "<Group=C>", "</Group>"});
        const auto p = parse(infoBytes(plain));
        const bool over = items > MaxDetails;
        EXPECT_EQ(p->status, over ? InfoReadStatus::TooLarge : InfoReadStatus::Complete);
        EXPECT_EQ(p->sink.informed,
                  over ? std::vector<std::string>{kTooManyItems} : std::vector<std::string>{});
        EXPECT_EQ(p->tables->DetailCount, MaxDetails);
        // Past the limit, reading stops before group C, so only two groups come back.
        EXPECT_EQ(p->tables->GroupCount, over ? 2 : 3);
        // The items of the group that hit the limit are reachable.
        EXPECT_EQ(p->tables->Details[MaxDetails].Title, "t" + std::to_string(MaxDetails - 1));
        // The last kept item is overall item MaxDetails - 1, which is item MaxDetails - 1 - 2000
        // within group B.
        EXPECT_EQ(p->tables->Details[MaxDetails].NodeCode, NodeCode(1, MaxDetails - 2001));
        EXPECT_EQ(p->tables->Details[MaxDetails].Group, "B");
    }
}

TEST(InfoFileReader, StopsAtTheGroupLimit)
{
    for (const int groups : {MaxGroups, MaxGroups + 1}) {
        SCOPED_TRACE(groups);
        std::vector<std::string> plain = header();
        // Each group holds one item, so the item count follows the group count.
        for (int g = 0; g < groups; ++g) {
            append(plain, {"<Group=g" + std::to_string(g) + ">"});
            append(plain, itemLines("t" + std::to_string(g), "l", "p", ""));
            append(plain, {"</Group>"});
        }
        const auto p = parse(infoBytes(plain));
        const bool over = groups > MaxGroups;
        EXPECT_EQ(p->status, over ? InfoReadStatus::TooLarge : InfoReadStatus::Complete);
        EXPECT_EQ(p->sink.informed,
                  over ? std::vector<std::string>{kTooManyGroups} : std::vector<std::string>{});
        // Past the limit the extra group and its item are not read, so both counts stop at
        // MaxGroups.
        EXPECT_EQ(p->tables->GroupCount, MaxGroups);
        EXPECT_EQ(p->tables->DetailCount, MaxGroups);
        EXPECT_EQ(p->tables->Groups[MaxGroups - 1], "g499");
        // The last group's only item, code NodeCode(MaxGroups - 1, 0), is record number MaxGroups.
        EXPECT_EQ(FindDetailByCode(*p->tables, NodeCode(MaxGroups - 1, 0)), MaxGroups);
    }
}

} // namespace
