#include "storage/wiped.h"

#include "storage/item_tables.h"

#include <QString>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Every byte of the string's buffer, its free room beyond the text included.
bool bufferIsZero(const std::string& text)
{
    const char* at = text.data();
    return std::all_of(at, at + text.capacity(), [](char c) { return c == 0; });
}

TEST(Wipe, OverwritesTheWholeBufferNotOnlyTheText)
{
    struct Case {
        const char* name;
        std::string text;
        size_t keep; // what is left of the text before the wipe
    };
    Case cases[] = {
        {"short, in the string itself", "pw-short-15char", 15},
        {"long, on the heap", "a-password-of-forty-characters-or-so-xx", 39},
        // What a shrink or a clear leaves beyond the text's end.
        {"shrunk", "a-password-of-forty-characters-or-so-xx", 3},
        {"cleared", "pw-short-15char", 0},
    };
    for (Case& c : cases) {
        c.text.resize(c.keep);
        Wipe(c.text);
        EXPECT_TRUE(c.text.empty()) << c.name;
        EXPECT_TRUE(bufferIsZero(c.text)) << c.name;
    }
}

TEST(Wipe, AMovedSecretLeavesNothingWhereItWas)
{
    // A short string moves by copying its bytes: the source keeps them.
    std::string shortSource = "pw-short-15char";
    WipedString fromShort(std::move(shortSource));
    EXPECT_EQ(fromShort.text, "pw-short-15char");
    EXPECT_TRUE(bufferIsZero(shortSource));

    WipedString first(std::string("pw-short-15char"));
    WipedString second(std::move(first));
    EXPECT_EQ(second.text, "pw-short-15char");
    EXPECT_TRUE(bufferIsZero(first.text));

    WipedString third;
    third = std::move(second);
    EXPECT_EQ(third.text, "pw-short-15char");
    EXPECT_TRUE(bufferIsZero(second.text));
}

TEST(Wipe, ARecordIsWipedWhereverItLeftItsBytes)
{
    ItemTables tables;
    AppendGroup(tables, "Web");
    for (const char* title : {"first", "second"}) {
        TDetail record;
        record.Title = title;
        record.Password = "pw-short-15char";
        record.Dscp = {"a line", "another"};
        AppendDetail(tables, std::move(record), 0, tables.DetailCount);
    }
    // The second record moves up into the first's place and leaves its
    // own place behind the table's end.
    RemoveDetail(tables, 1, 0, 0);
    ASSERT_EQ(tables.DetailCount, 1);
    EXPECT_TRUE(bufferIsZero(tables.Details[2].Password));
    EXPECT_TRUE(bufferIsZero(tables.Details[2].Title));

    tables.clear();
    for (const TDetail& place : tables.Details)
        ASSERT_TRUE(bufferIsZero(place.Password) && bufferIsZero(place.Title) && place.Dscp.empty());
}

TEST(Wipe, AQStringSharedWithAnotherCopyIsOnlyLetGo)
{
    // The other copy may still be shown or used: never changed under it.
    QString kept = QStringLiteral("pw-shared-text").repeated(2);
    QString copy = kept;
    Wipe(copy);
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(kept, QStringLiteral("pw-shared-text").repeated(2));

    // Text in the program's read-only data has no buffer of its own.
    QString literal = QStringLiteral("in read-only data");
    Wipe(literal);
    EXPECT_TRUE(literal.isEmpty());
}

} // namespace
