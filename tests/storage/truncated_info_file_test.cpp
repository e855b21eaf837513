// Cuts a valid info file at every byte and reads each piece: the reader
// must stop at the end, keep exactly the complete groups and items before
// the cut, and say what went wrong in one message.

#include "storage/info_file.h"

#include "support/recording_sink.h"
#include "storage_fixtures.h"

#include <gtest/gtest.h>

using namespace storage_test;

namespace {

enum class Role { Header, Version, GroupStart, GroupEnd, ItemField, DscpOpen, DscpLine, DscpClose };

struct Line {
    std::string plain;
    Role role;
    int item = 0; // 1-based record of the full read, for item lines
    size_t start = 0, end = 0; // bytes of the stored line, without its line end
};

class Fixture {
public:
    Fixture()
    {
        add("Cofferly Info File", Role::Header);
        add("100", Role::Version);
        group("Web Mail", {{"Mail", "me@example.org", "pa\xDF>w", "https://mail.example.org/",
                            {"first", "", "caf\xC3\xA9 \xFF"}},
                           {"Forum", "me", "x", "", {}}});
        group("Empty", {});
        group("caf\xE9", {{"\xE9t\xE9", "\x80", "\xFF\xFF", "u", {"one line"}}});
        group("", {{"Last", "l", "p", "", {"a", "b"}}});
        size_t pos = 0;
        for (auto& l : lines) {
            const std::string stored = ScrambleString(FileScramblerKey(), l.plain);
            l.start = pos;
            l.end = pos + stored.size();
            bytes += stored + "\r\n";
            pos = bytes.size();
        }
    }

    std::vector<Line> lines;
    std::string bytes;

private:
    struct Item {
        std::string title, login, password, url;
        std::vector<std::string> dscp;
    };

    void add(std::string plain, Role role, int item = 0)
    {
        lines.push_back({std::move(plain), role, item});
    }

    void group(const std::string& name, const std::vector<Item>& items)
    {
        add("<Group=" + name + ">", Role::GroupStart);
        for (const auto& it : items) {
            ++items_;
            add("<Title=" + it.title + ">", Role::ItemField, items_);
            add("<Login=" + it.login + ">", Role::ItemField, items_);
            add("<Password=" + it.password + ">", Role::ItemField, items_);
            add("<URL=" + it.url + ">", Role::ItemField, items_);
            add("<Dscp>", Role::DscpOpen, items_);
            for (const auto& d : it.dscp)
                add(d, Role::DscpLine, items_);
            add("</Dscp>", Role::DscpClose, items_);
        }
        add("</Group>", Role::GroupEnd);
    }

    int items_ = 0;
};

struct Expected {
    InfoReadStatus status = InfoReadStatus::Complete;
    std::vector<std::string> messages;
    int groups = 0;
    std::string lastGroupName; // of a group whose start line was cut
    bool lastGroupCut = false;
    int items = 0;
    bool lastItemLostDescription = false;
};

// What the reader must make of the first n bytes of the fixture.
Expected expectedFor(const Fixture& f, size_t n)
{
    const std::string truncated = "The info file is incomplete: it ends inside a group. "
                                  "The groups and items before that point were read.";
    Expected e;
    if (n < f.lines[0].end) {
        e.status = InfoReadStatus::BadHeader;
        e.messages = {"InfoFile damaged while checking"};
        return e;
    }
    if (n < f.lines[1].end) {
        e.status = InfoReadStatus::BadVersion;
        e.messages = {"Version Error"};
        return e;
    }

    const Line* lastWhole = nullptr;
    const Line* cut = nullptr; // the line the cut falls into, when some of it is there
    for (const auto& l : f.lines) {
        if (l.end <= n) {
            lastWhole = &l;
            if (l.role == Role::GroupStart)
                ++e.groups;
            if (l.role == Role::DscpClose)
                e.items = l.item;
        } else {
            if (n > l.start)
                cut = &l;
            break;
        }
    }

    if (!cut) {
        if (lastWhole->role == Role::Version || lastWhole->role == Role::GroupEnd)
            return e;
    } else if (cut->role == Role::GroupStart) {
        const std::string plain =
            UnscrambleString(FileScramblerKey(), std::string_view(f.bytes).substr(cut->start, n - cut->start));
        if (plain.size() < 7) {
            e.status = InfoReadStatus::BadGroup;
            e.messages = {"Cannot read group"};
            return e;
        }
        // A group line without its closing ">" is part of the incomplete
        // tail, not a group.
        if (plain.back() == '>') {
            ++e.groups;
            e.lastGroupCut = true;
            e.lastGroupName = plain.substr(7, plain.size() - 8);
        }
    } else if (cut->role == Role::DscpOpen) {
        // A cut "<Dscp>" line is no description block: it closes the item,
        // which keeps its fields but not its description.
        e.items = cut->item;
        e.lastItemLostDescription = true;
    }
    e.status = InfoReadStatus::Truncated;
    e.messages = {truncated};
    return e;
}

TEST(TruncatedInfoFile, EveryPrefixReadsWhatIsCompleteAndSaysWhy)
{
    const Fixture f;
    auto full = newTables();
    {
        RecordingSink sink;
        ASSERT_EQ(ParseInfoFile(f.bytes, *full, sink), InfoReadStatus::Complete);
        ASSERT_EQ(full->GroupCount, 4);
        ASSERT_EQ(full->DetailCount, 4);
    }

    auto tables = newTables();
    int truncatedCuts = 0, completeCuts = 0;
    for (size_t n = 0; n <= f.bytes.size(); ++n) {
        SCOPED_TRACE("cut after " + std::to_string(n) + " of " + std::to_string(f.bytes.size())
                     + " bytes");
        const Expected e = expectedFor(f, n);
        // A buffer of exactly n bytes, so that any read past the end is caught.
        const std::unique_ptr<char[]> piece(new char[n]);
        std::copy_n(f.bytes.data(), n, piece.get());

        tables->clear();
        RecordingSink sink;
        const InfoReadStatus status = ParseInfoFile(std::string_view(piece.get(), n), *tables, sink);
        ASSERT_EQ(static_cast<int>(status), static_cast<int>(e.status));
        ASSERT_EQ(sink.informed, e.messages);
        EXPECT_TRUE(sink.errors.empty());
        truncatedCuts += status == InfoReadStatus::Truncated;
        completeCuts += status == InfoReadStatus::Complete;
        if (e.status == InfoReadStatus::BadHeader || e.status == InfoReadStatus::BadVersion)
            continue;

        ASSERT_EQ(tables->GroupCount, e.groups);
        for (int g = 0; g < e.groups; ++g) {
            const bool cutHere = e.lastGroupCut && g == e.groups - 1;
            EXPECT_EQ(tables->Groups[g], cutHere ? e.lastGroupName : full->Groups[g]) << g;
        }
        ASSERT_EQ(tables->DetailCount, e.items);
        for (int i = 1; i <= e.items; ++i) {
            TDetail want = full->Details[i];
            if (e.lastItemLostDescription && i == e.items)
                want.Dscp.clear();
            EXPECT_EQ(describe(tables->Details[i]), describe(want)) << i;
            EXPECT_EQ(tables->Details[i].NodeCode, want.NodeCode) << i;
        }
    }
    // Both outcomes were reached many times, so the oracle above was used.
    EXPECT_GT(truncatedCuts, 100);
    EXPECT_GT(completeCuts, 5);
}

} // namespace
