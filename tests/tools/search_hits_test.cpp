/*
 * Checks FindSearchHits, TextMatches and KeywordIsBlank against a small ItemTables built in SetUp.
 * FindSearchHits takes the tables, a field index as an int, the keyword and a rule giving each
 * character's byte length, and returns the numbers of the matching items in ascending order. The
 * cases pin down matching inside a field where case and blanks count, one hit per item however
 * many description lines match, no search of password or group, and, under a double-byte rule, no
 * match that starts on a character's second byte.
 */
#include "tools/search_hits.h"

#include <gtest/gtest.h>

namespace {

// Password and group have defaults, so most rows give only the searched fields.
TDetail item(std::string title, std::string login, std::string url, std::vector<std::string> dscp,
             std::string password = "pw", std::string group = "Mail")
{
    TDetail d;
    d.Title = std::move(title);
    d.Login = std::move(login);
    d.Password = std::move(password);
    d.URL = std::move(url);
    d.Group = std::move(group);
    d.Dscp = std::move(dscp);
    return d;
}

class SearchHits : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The third item alone has its own password and group, so a search that reached either
        // field would add item 3 to a hit list.
        const TDetail items[] = {
            item("Mail box", "anna", "https://mail.example", {"first", "second", "third has key"}),
            item("mailer", "Anna", "", {}),
            item("The mail", "bob", "mail.example", {"key", "key again"}, "secretword", "Banks"),
            item("Bank", "", "https://bank.example", {"no"}),
        };
        // The pre-increment fills Details from index 1, so DetailCount ends at 4 and the expected
        // hits below are these indices.
        for (const TDetail& d : items)
            tables.Details[++tables.DetailCount] = d;
    }
    ItemTables tables;
};

TEST_F(SearchHits, PartMatchCaseSensitiveKeywordAsTyped)
{
    struct Case {
        SearchField field;
        std::string keyword;
        std::vector<int> hits;
    };
    // Title "mail" hits 2 ("mailer") and 3 ("The mail") but not 1 ("Mail box"), since case counts;
    // " mail" hits only 3, because the blank before it must match too.
    const Case cases[] = {
        {SearchField::Title, "mail", {2, 3}},        // inside a longer word, not "Mail"
        {SearchField::Title, "Mail", {1}},
        {SearchField::Title, " mail", {3}},          // the leading blank takes part
        {SearchField::Title, "mail ", {}},
        {SearchField::Login, "anna", {1}},
        {SearchField::Login, "Anna", {2}},
        {SearchField::URL, "example", {1, 3, 4}},
        {SearchField::URL, "bank", {4}},
        {SearchField::Description, "key", {1, 3}},   // the third line; listed once
        {SearchField::Description, "second\nthird", {}}, // never across a line end
        {SearchField::Description, "hasnt", {}},
        {SearchField::Title, "secretword", {}},      // the password is never searched
        {SearchField::Login, "secret", {}},
        {SearchField::Title, "Banks", {}},           // nor the group
        {SearchField::Title, "Mail box, mailer", {}},
    };
    // The field and the quoted keyword are printed so a failing case can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(FindSearchHits(tables, int(c.field), c.keyword, SingleByteCharacter), c.hits)
            << int(c.field) << " '" << c.keyword << "'";
}

TEST_F(SearchHits, EmptyFieldsNeverMatchAndNoChosenFieldMatchesAll)
{
    // Empty text never matches, not even an empty keyword, while any non-empty text matches the
    // empty keyword.
    EXPECT_FALSE(TextMatches("", "", SingleByteCharacter));
    EXPECT_TRUE(TextMatches("x", "", SingleByteCharacter));
    EXPECT_EQ(FindSearchHits(tables, -1, "anything", SingleByteCharacter), (std::vector<int>{1, 2, 3, 4}));
    // Only DetailCount bounds the search: the four entries stay in Details, yet no hit comes back.
    tables.DetailCount = 0;
    EXPECT_TRUE(FindSearchHits(tables, 0, "mail", SingleByteCharacter).empty());
}

// A double-byte code page in miniature: a byte from 0x81 up leads a
// character of two bytes, whatever follows it.
std::size_t leadByteRule(std::string_view bytes)
{
    if (bytes.empty())
        return 0;
    // A lead byte that is the last byte counts as a one-byte character, which the case "a lead
    // byte alone at the end" relies on.
    return static_cast<unsigned char>(bytes[0]) >= 0x81 && bytes.size() > 1 ? 2 : 1;
}

TEST(SearchMatch, AnOccurrenceOnASecondByteDoesNotCount)
{
    struct Case {
        const char* what;
        std::string text, keyword;
        bool matches;
    };
    // Tracing "\x81@@": the first character is the pair "\x81@", the next "@" starts a character,
    // so it matches. In "\x81\x82\x83\x84" the pairs are "\x81\x82" and "\x83\x84", so "\x82\x83"
    // straddles them and fails.
    const Case cases[] = {
        {"only as a second byte", "\x81@", "@", false},
        {"a later occurrence on a character", "\x81@@", "@", true},
        {"second bytes twice, then a character", "\x81@\x82@x@", "@", true},
        {"after a single-byte run", "ab\x81@", "@", false},
        {"a whole double-byte character", "a\x81@b", "\x81@", true},
        {"across two characters", "\x81\x82\x83\x84", "\x82\x83", false},
        {"a lead byte alone at the end", "x\x81", "\x81", true},
        {"the empty keyword", "\x81@", "", true},
    };
    for (const Case& c : cases) {
        // With SingleByteCharacter every byte is a character, so each case matches somewhere.
        EXPECT_EQ(TextMatches(c.text, c.keyword, leadByteRule), c.matches) << c.what;
        // Byte by byte every occurrence counts.
        EXPECT_TRUE(TextMatches(c.text, c.keyword, SingleByteCharacter)) << c.what;
    }
    // Item 1 holds "@" only as a second byte, so under the lead-byte rule only item 2 is a hit:
    // the rule passed to FindSearchHits reaches the matching.
    ItemTables tables;
    tables.Details[++tables.DetailCount].Title = "\x81@";
    tables.Details[++tables.DetailCount].Title = "@";
    EXPECT_EQ(FindSearchHits(tables, int(SearchField::Title), "@", leadByteRule), std::vector<int>{2});
}

TEST(SearchKeyword, BlankMeansOnlyCharactersUpToTheSpace)
{
    // Bytes up to the space, control bytes included, are blank; 0xa0 and 0xe9 lie above it and are
    // not.
    const std::pair<std::string, bool> cases[] = {
        {"", true},      {"   ", true},    {"\t\r\n ", true}, {std::string("\x01\x1f", 2), true},
        {" a ", false},  {"\xa0", false},  {"\xe9", false},   {"0", false},
    };
    for (const auto& [keyword, blank] : cases)
        EXPECT_EQ(KeywordIsBlank(keyword), blank) << '"' << keyword << '"';
}

} // namespace
