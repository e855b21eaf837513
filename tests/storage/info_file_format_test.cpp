/*
 * Checks the info-file writer against a plain reference: each line is first joined whole and then
 * scrambled one character at a time with referenceScramble. The first two tests drive
 * ScrambledLines directly, giving its output the exact room the sizes predict, and check how it
 * stops when the room runs short. The others compare FormatInfoFile with referenceFormat for
 * chosen and random tables, then read the bytes back with ParseInfoFile. Each random generator has
 * a fixed seed, so every failure can be repeated.
 */
#include "storage/info_file.h"
#include "storage/scrambler.h"
#include "storage/scrambler_append.h"

#include "storage_fixtures.h"
#include "support/recording_sink.h"
#include "support/reference_scrambler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// The writer scrambles a line's pieces straight into the file image; these
// set it against the rules written out plainly: every line joined first,
// then scrambled one character at a time.
namespace format_test {

using storage_test::addToGroup;
using storage_test::item;
using storage_test::newTables;

// Text of one kind: what people type, 8-bit text, or anything at all.
enum class Kind { Ascii, RareHigh, HalfHigh, AllHigh, Controls, Any };
// Lists the kinds so a test can pick one at random by index.
const Kind kKinds[] = {Kind::Ascii, Kind::RareHigh, Kind::HalfHigh, Kind::AllHigh, Kind::Controls, Kind::Any};

// Every character draws roll, high (128 to 255) and printable (32 to 126) whether its kind uses
// them or not. Controls takes a code below 32 for rolls under 30, DEL for rolls 30 to 34 and a
// printable character otherwise. Any may give every byte, NUL included.
std::string randomText(std::mt19937& random, size_t length, Kind kind)
{
    std::string text(length, '\0');
    for (auto& c : text) {
        const unsigned roll = random() % 100;
        const char high = static_cast<char>(128 + random() % 128);
        const char printable = static_cast<char>(32 + random() % 95);
        switch (kind) {
        case Kind::Ascii: c = printable; break;
        case Kind::RareHigh: c = roll < 2 ? high : printable; break;
        case Kind::HalfHigh: c = roll < 50 ? high : printable; break;
        case Kind::AllHigh: c = high; break;
        case Kind::Controls: c = roll < 30 ? static_cast<char>(random() % 32) : roll < 35 ? '\x7F' : printable; break;
        case Kind::Any: c = static_cast<char>(random() % 256); break;
        }
    }
    return text;
}

// Lengths at the edges of the writer's blocks (a whole number of key
// lengths up to 64 bytes) and of its key positions, and a few others.
size_t randomLength(std::mt19937& random)
{
    static const size_t edges[] = {0, 1, 2, 5, 6, 7, 11, 12, 13, 59, 60, 61, 63, 64, 65, 66, 119, 120, 121, 127, 128, 129};
    // Two draws in three pick from the edge lengths; the rest are uniform from 0 to 399.
    return random() % 3 ? edges[random() % std::size(edges)] : random() % 400;
}

// Keys of the kind a build allows (six characters of codes 32 to 127), and,
// since the writer takes any key, a few others.
std::vector<std::string> testKeys(std::mt19937& random)
{
    // Fixed keys of lengths from one to 200, including blanks, DEL and high or control bytes, to
    // show the writer matches the reference for any key. Four random printable six-character keys
    // are added to them.
    std::vector<std::string> keys = {std::string(FileScramblerKey()), "qd5182", "      ", std::string(6, '\x7F'),
                                     " ~!\x7F" "A0", "}|{zyx", "!", "qd5182x", std::string(64, 'k'),
                                     std::string(65, '~'), std::string(200, 'Q'), "\xE9\x80\xFF\x01\x1F"};
    for (int n = 0; n < 4; ++n)
        keys.push_back(randomText(random, 6, Kind::Ascii));
    return keys;
}

// For every test key, 150 rounds each build one to three lines of up to four pieces, with each
// piece of random length and kind.
TEST(ScrambledLines, PiecesReadAsTheirWholeLineScrambled)
{
    std::mt19937 random(27);
    for (const std::string& key : testKeys(random)) {
        for (int round = 0; round < 150; ++round) {
            // A few lines of a few pieces; some lines start with a piece
            // scrambled beforehand, as a tag is, and some pieces are one
            // character put as such.
            struct Line {
                std::vector<std::string> pieces;
                bool firstScrambledAhead;
            };
            std::vector<Line> lines(1 + random() % 3);
            std::string expected;
            size_t room = 0;
            for (Line& line : lines) {
                line.firstScrambledAhead = random() % 2;
                std::string whole;
                for (size_t n = random() % 5; n > 0; --n) {
                    line.pieces.push_back(randomText(random, randomLength(random), kKinds[random() % std::size(kKinds)]));
                    whole += line.pieces.back();
                }
                // The expected bytes come from scrambling each line whole, so any difference in
                // how the writer carries its key position from one piece to the next shows up
                // here.
                expected += referenceScramble(key, whole) + "\r\n";
                room += ScrambledSize(whole) + 2;
            }
            SCOPED_TRACE("key of " + std::to_string(key.size()) + ", round " + std::to_string(round));
            // ScrambledSize of a line plus two for its line end must add up to the reference
            // output, because callers size the buffer this way.
            ASSERT_EQ(room, expected.size()); // the size the writer's caller counts on

            std::string out(room, '\0');
            ScrambledLines writer(key, out.data(), out.data() + out.size());
            for (const Line& line : lines) {
                for (size_t i = 0; i < line.pieces.size(); ++i) {
                    const std::string& piece = line.pieces[i];
                    // Only a line's first piece is passed scrambled ahead, so its scrambling
                    // starts at the same point as the whole line's. putScrambled takes the plain
                    // length as its second argument.
                    if (i == 0 && line.firstScrambledAhead)
                        writer.putScrambled(ScrambleString(key, piece), piece.size());
                    else if (piece.size() == 1 && i % 2)
                        writer.putChar(piece[0]);
                    else
                        writer.put(piece);
                }
                writer.endLine();
            }
            // The writer must fill the room exactly and match the reference byte for byte.
            ASSERT_EQ(writer.written(), room);
            ASSERT_EQ(out, expected);
        }
    }
}

TEST(ScrambledLines, StopsWhereTheRoomEnds)
{
    struct Case {
        const char* name;
        std::string text;
        size_t room;
        bool fits;
    };
    // Worked sizes: 100 plain letters take 100 bytes plus 2 for the line end, so 102 fits.
    // "abc\xE9" needs 7, so the high byte's escape takes two bytes, and 4 is too little for it.
    // "abc" fits in 4 but its line end does not.
    const Case cases[] = {
        {"ascii, the line end just fits", std::string(100, 'a'), 102, true},
        {"ascii one byte short", std::string(100, 'a'), 99, false},
        {"a high byte's escape", "abc\xE9", 4, false},
        {"a high byte, the line end just fits", "abc\xE9", 7, true},
        {"no room for the line end", "abc", 4, false},
        {"no room at all", "a", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string guard(8, '#');
        std::string buffer(c.room, '\0');
        // Eight guard bytes after the end pointer show that the writer never writes past its room.
        buffer += guard; // the memory after the room, which must stay as it is
        ScrambledLines writer(FileScramblerKey(), buffer.data(), buffer.data() + c.room);
        writer.put(c.text);
        writer.endLine();
        EXPECT_EQ(writer.overran(), !c.fits);
        const size_t written = writer.written();
        EXPECT_LE(written, c.room);
        if (c.fits) {
            EXPECT_EQ(buffer.substr(0, written), referenceScramble(FileScramblerKey(), c.text) + "\r\n");
        } else {
            // Nothing more once the room ran out, not even what would fit.
            writer.putChar('x');
            writer.putScrambled("", 0);
            writer.endLine();
            EXPECT_EQ(writer.written(), written);
        }
        EXPECT_EQ(buffer.substr(c.room), guard);
    }
}

// The file as the rules put it, every line joined and then scrambled
// plainly: records under their group by node code, a record without a code
// under the first group of its name. Also gives the records in the order
// written.
std::string referenceFormat(const ItemTables& tables, std::vector<int>* written)
{
    std::vector<std::string> lines = {"Cofferly Info File", "100"};
    for (int g = 0; g < tables.GroupCount; ++g) {
        lines.push_back("<Group=" + tables.Groups[g] + ">");
        std::vector<int> coded;
        std::vector<int> uncoded;
        for (int i = 1; i <= tables.DetailCount; ++i) {
            const TDetail& d = tables.Details[i];
            if (d.NodeCode >= 0 && d.NodeCode / GroupStride == g)
                coded.push_back(i);
            // The search stops at GroupCount, and a name held by twin groups finds the first. A
            // name that is absent gives an index of GroupCount, which no g equals.
            const auto first = std::find(tables.Groups.begin(), tables.Groups.begin() + tables.GroupCount, d.Group);
            if (d.NodeCode < 0 && first - tables.Groups.begin() == g)
                uncoded.push_back(i);
        }
        std::stable_sort(coded.begin(), coded.end(),
                         [&](int a, int b) { return tables.Details[a].NodeCode < tables.Details[b].NodeCode; });
        coded.insert(coded.end(), uncoded.begin(), uncoded.end());
        for (const int i : coded) {
            const TDetail& d = tables.Details[i];
            for (const std::string& line : storage_test::itemLines(d.Title, d.Login, d.Password, d.URL, d.Dscp))
                lines.push_back(line);
            written->push_back(i);
        }
        lines.push_back("</Group>");
    }
    std::string out;
    for (const auto& line : lines)
        out += referenceScramble(FileScramblerKey(), line) + "\r\n";
    return out;
}

// Formatted as the rules say, and read back to the same groups and items.
void expectFormattedAsTheRulesSay(const ItemTables& tables)
{
    // A precondition: every record must be storable, or FormatInfoFile would not be expected to
    // match the reference.
    ASSERT_EQ(FindUnstorableRecord(tables), std::nullopt);
    std::vector<int> written;
    const std::string bytes = FormatInfoFile(tables);
    ASSERT_EQ(bytes, referenceFormat(tables, &written));

    auto back = newTables();
    RecordingSink sink;
    ASSERT_EQ(ParseInfoFile(bytes, *back, sink), InfoReadStatus::Complete);
    // The streamed message runs only if the check fails, when informed holds at least one entry,
    // so front() is never called on an empty vector.
    EXPECT_TRUE(sink.informed.empty()) << sink.informed.front();
    ASSERT_EQ(back->GroupCount, tables.GroupCount);
    for (int g = 0; g < tables.GroupCount; ++g)
        EXPECT_EQ(back->Groups[g], tables.Groups[g]) << "group " << g;
    // The read-back count equals the records written, so a record with no matching group does not
    // come back.
    ASSERT_EQ(back->DetailCount, static_cast<int>(written.size()));
    for (int k = 1; k <= back->DetailCount; ++k) {
        // Record k read back matches the k-th record written, since the reader numbers records in
        // file order.
        const TDetail& was = tables.Details[written[static_cast<size_t>(k - 1)]];
        const TDetail& read = back->Details[k];
        SCOPED_TRACE("record " + std::to_string(k));
        EXPECT_EQ(read.Title, was.Title);
        EXPECT_EQ(read.Login, was.Login);
        EXPECT_EQ(read.Password, was.Password);
        EXPECT_EQ(read.URL, was.URL);
        EXPECT_EQ(read.Dscp, was.Dscp);
        EXPECT_EQ(read.Group, was.Group);
    }
}

TEST(InfoFileFormat, ChosenTablesAreWrittenAsTheRulesSay)
{
    struct Case {
        const char* name;
        void (*fill)(ItemTables&);
    };
    const Case cases[] = {
        {"no groups", [](ItemTables&) {}},
        {"empty groups", [](ItemTables& t) {
             for (const char* g : {"", "Web Mail", "\xE9t\xE9"})
                 AppendGroup(t, g);
         }},
        {"ascii item", [](ItemTables& t) {
             AppendGroup(t, "Mail");
             addToGroup(t, 0, item("Mail", "me@example.org", "s3cr=t>", "https://x.org/?a=<1>", {"one", "", "two"}));
         }},
        {"high bytes everywhere", [](ItemTables& t) {
             AppendGroup(t, "caf\xC3\xA9");
             addToGroup(t, 0, item("\xE9t\xE9", "\x80\xFF", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "\xC3\xA9",
                                   {"\xFF", "a\x80" "bcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"}));
         }},
        {"control characters and escapes", [](ItemTables& t) {
             // The length is given explicitly so the embedded NUL stays part of the group name.
             AppendGroup(t, std::string("\x07\0\x1F", 3));
             addToGroup(t, 0, item(std::string("nul\0", 4), "\x07", "\r\n", "\t", {"a\rb", "\n", "\x7F", "\x1A"}));
         }},
        {"lines that look like tags", [](ItemTables& t) {
             AppendGroup(t, "</Group>");
             addToGroup(t, 0, item(">", "<", "=", ">", {"<Dscp>", "</Group>", "<Title=x>", "</Dscp>x", " </Dscp>"}));
         }},
        {"twin groups and items without a code", [](ItemTables& t) {
             for (const char* g : {"Twin", "Other", "Twin"})
                 AppendGroup(t, g);
             // Item codes are set by group index, so the item added to group 2 sits under the
             // second "Twin". The item added to group 0 sits under the first "Twin".
             addToGroup(t, 2, item("second twin"));
             addToGroup(t, 0, item("first twin"));
             // Without a code and named "Twin", this item is written after the coded items of the
             // first "Twin".
             TDetail loose = item("no code, first twin");
             loose.Group = "Twin";
             t.Details[++t.DetailCount] = loose;
             // Its group name matches no group, so it is not written, and the read-back count
             // excludes it.
             TDetail lost = item("no code, no such group");
             lost.Group = "Nowhere";
             t.Details[++t.DetailCount] = lost;
         }},
        {"fields at the size limit", [](ItemTables& t) {
             std::mt19937 random(1);
             AppendGroup(t, randomText(random, MaxFieldBytes, Kind::RareHigh));
             TDetail d = item(randomText(random, MaxFieldBytes, Kind::HalfHigh), randomText(random, MaxFieldBytes, Kind::Ascii),
                              randomText(random, MaxFieldBytes, Kind::Any), randomText(random, MaxFieldBytes - 1, Kind::Controls));
             // Lines and their line ends make up the whole limit.
             d.Dscp = {randomText(random, MaxFieldBytes / 2 - 2, Kind::Ascii),
                       randomText(random, MaxFieldBytes / 2 - 2, Kind::AllHigh)};
             addToGroup(t, 0, d);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tables = newTables();
        c.fill(*tables);
        expectFormattedAsTheRulesSay(*tables);
    }
}

TEST(InfoFileFormat, RandomTablesAreWrittenAsTheRulesSay)
{
    std::mt19937 random(4096);
    // Gives text of random kind whose length is at least least, so a field that must not be empty
    // gets one character or more.
    auto text = [&](size_t least) {
        return randomText(random, std::max(least, randomLength(random)), kKinds[random() % std::size(kKinds)]);
    };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto tables = newTables();
        const int groups = static_cast<int>(random() % 7);
        for (int g = 0; g < groups; ++g)
            AppendGroup(*tables, random() % 5 ? text(0) : tables->Groups[random() % (g + 1)]);
        // Up to 39 items, added only when a group exists to hold them.
        for (int n = static_cast<int>(random() % 40); groups > 0 && n > 0; --n) {
            // Title, login and password get at least one character because the reader drops an
            // item missing any of them; the URL may be empty.
            TDetail d = item(text(1), text(1), text(1), text(0));
            for (size_t lines = random() % 5; lines > 0; --lines) {
                std::string line = text(0);
                // Only lines the writer can store are kept, so the random tables pass the
                // storability precondition.
                if (IsStorableDescriptionLine(line))
                    d.Dscp.push_back(std::move(line));
            }
            const int g = static_cast<int>(random() % groups);
            // Nine items in ten get a code through addToGroup.
            if (random() % 10) {
                addToGroup(*tables, g, std::move(d));
            } else {
                // Not yet given a code: written under the first group of its name.
                d.Group = tables->Groups[g];
                tables->Details[++tables->DetailCount] = std::move(d);
            }
        }
        expectFormattedAsTheRulesSay(*tables);
    }
}

} // namespace format_test
