#include "tools/search_hits.h"

#include <gtest/gtest.h>

namespace {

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
        const TDetail items[] = {
            item("Mail box", "anna", "https://mail.example", {"first", "second", "third has key"}),
            item("mailer", "Anna", "", {}),
            item("The mail", "bob", "mail.example", {"key", "key again"}, "secretword", "Banks"),
            item("Bank", "", "https://bank.example", {"no"}),
        };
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
    for (const Case& c : cases)
        EXPECT_EQ(FindSearchHits(tables, int(c.field), c.keyword, SingleByteCharacter), c.hits)
            << int(c.field) << " '" << c.keyword << "'";
}

TEST_F(SearchHits, EmptyFieldsNeverMatchAndNoChosenFieldMatchesAll)
{
    EXPECT_FALSE(TextMatches("", "", SingleByteCharacter));
    EXPECT_TRUE(TextMatches("x", "", SingleByteCharacter));
    EXPECT_EQ(FindSearchHits(tables, -1, "anything", SingleByteCharacter), (std::vector<int>{1, 2, 3, 4}));
    tables.DetailCount = 0;
    EXPECT_TRUE(FindSearchHits(tables, 0, "mail", SingleByteCharacter).empty());
}

TEST(SearchKeyword, BlankMeansOnlyCharactersUpToTheSpace)
{
    const std::pair<std::string, bool> cases[] = {
        {"", true},      {"   ", true},    {"\t\r\n ", true}, {std::string("\x01\x1f", 2), true},
        {" a ", false},  {"\xa0", false},  {"\xe9", false},   {"0", false},
    };
    for (const auto& [keyword, blank] : cases)
        EXPECT_EQ(KeywordIsBlank(keyword), blank) << '"' << keyword << '"';
}

} // namespace
