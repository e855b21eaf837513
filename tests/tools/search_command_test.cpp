#include "items/item_window_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Titles "Hit 1".."Hit 5" spread over two groups among other items.
class SearchCommand : public ItemWindowTest {
protected:
    void SetUp() override
    {
        open({"Web Mail", "eShop"},
             {
                 {"Web Mail", "Hit 1", "a", "p", "", {"x", "y", "needle on the third line"}},
                 {"Web Mail", "Other", "b", "Hit in password", "", {}},
                 {"Web Mail", "Hit 2", "c", "p", "", {}},
                 {"eShop", "Hit 3", "d", "p", "", {"needle", "needle again"}},
                 {"eShop", "hit lower", "e", "p", "", {}},
                 {"eShop", "Hit 4", "f", "p", "", {}},
                 {"eShop", "Hit 5", "g", "p", "", {}},
             });
    }
    void search(const char* keyword, int field = 0)
    {
        window->edtKeyword->setText(QString::fromLatin1(keyword));
        window->cboxSearchIn->setCurrentIndex(field);
        window->searchBox().btnSearchClick();
    }
    QString shown() const { return text(current()); }
    void expectState(const char* label, bool prev, bool next, const char* title)
    {
        EXPECT_EQ(window->lblResult->text(), label);
        EXPECT_EQ(window->btnPrev->isEnabled(), prev) << label;
        EXPECT_EQ(window->btnNext->isEnabled(), next) << label;
        EXPECT_EQ(shown(), title) << label;
    }
};

TEST_F(SearchCommand, StepsThroughFiveHitsWithoutWrapping)
{
    EXPECT_EQ(window->cboxSearchIn->currentText(), "Title");
    search("Hit");
    expectState("1/5", false, true, "Hit 1");
    EXPECT_EQ(window->lblLogin->text(), "a"); // the hit is shown in the detail view
    const char* titles[] = {"Hit 1", "Hit 2", "Hit 3", "Hit 4", "Hit 5"};
    for (int n = 2; n <= 5; ++n) {
        window->searchBox().btnNextClick();
        expectState(QString("%1/5").arg(n).toLatin1(), true, n < 5, titles[n - 1]);
    }
    window->searchBox().btnNextClick(); // disabled at the end: nothing moves
    expectState("5/5", true, false, "Hit 5");
    for (int n = 4; n >= 1; --n) {
        window->searchBox().btnPrevClick();
        expectState(QString("%1/5").arg(n).toLatin1(), n > 1, true, titles[n - 1]);
    }
    window->searchBox().btnPrevClick(); // disabled at the start: nothing moves
    expectState("1/5", false, true, "Hit 1");
    window->searchBox().btnNextClick();
    window->searchBox().btnNextClick();
    search("Hit"); // a new search starts over
    expectState("1/5", false, true, "Hit 1");
}

TEST_F(SearchCommand, OneHitNoHitAndTheBlankKeyword)
{
    search("Hit 3");
    expectState("1/1", false, false, "Hit 3");

    select(item(0, 1));
    search("Nowhere");
    expectState("0/0", false, false, "Other"); // the selection stays

    search("Hit");
    window->searchBox().btnNextClick();
    for (const char* blank : {"", "   ", "\t"}) {
        fake.messages.clear();
        search(blank);
        EXPECT_EQ(fake.messages.informed, std::vector<std::string>{"Please input some Keyword."});
        expectState("2/5", true, true, "Hit 2");
    }
}

TEST_F(SearchCommand, FieldsCaseAndBlanksTakePart)
{
    struct Case {
        const char* keyword;
        int field;
        const char* label;
        const char* first;
    };
    const Case cases[] = {
        {"needle", 3, "1/2", "Hit 1"},     // the third line; "Hit 3" listed once
        {"hit", 0, "1/1", "hit lower"},    // case counts
        {" 4", 0, "1/1", "Hit 4"},         // the leading blank is part of the keyword
        {"in password", 0, "0/0", nullptr}, // the password is never searched
        {"eShop", 0, "0/0", nullptr},       // nor the group
        {"g", 1, "1/1", "Hit 5"},
    };
    for (const Case& c : cases) {
        search(c.keyword, c.field);
        EXPECT_EQ(window->lblResult->text(), c.label) << c.keyword;
        if (c.first) {
            EXPECT_EQ(shown(), c.first) << c.keyword;
        }
    }
    // With no field chosen, every item is a hit.
    search("anything", -1);
    EXPECT_EQ(window->lblResult->text(), "1/7");
}

// Deleted items leave the hit list: steps never land on an item that does
// not match, and the label counts the hits that are left.
TEST_F(SearchCommand, StepsSkipDeletedItemsAndCountWhatIsLeft)
{
    fake.messages.answers = {true, true, true};
    search("Hit");
    window->searchBox().btnNextClick();
    window->searchBox().btnNextClick();
    expectState("3/5", true, true, "Hit 3");

    window->itemCommands().btnDelItemClick(); // the shown hit
    EXPECT_EQ(window->lblResult->text(), "2/4");
    window->searchBox().btnNextClick();
    expectState("3/4", true, true, "Hit 4");

    select(item(1, 0)); // "hit lower": not a hit, but the later items move up
    window->itemCommands().btnDelItemClick();
    select(item(1, 0));
    window->searchBox().btnNextClick();
    expectState("4/4", true, false, "Hit 5");
    window->searchBox().btnPrevClick();
    expectState("3/4", true, true, "Hit 4");

    select(item(0, 0)); // the first hit gone: only a step forward is left
    window->searchBox().btnPrevClick();
    window->searchBox().btnPrevClick();
    expectState("1/4", false, true, "Hit 1");
    window->itemCommands().btnDelItemClick();
    EXPECT_FALSE(window->btnPrev->isEnabled());
    const QString label = window->lblResult->text();
    const QString selected = shown();
    window->searchBox().btnPrevClick(); // before the first hit: nowhere to go
    EXPECT_EQ(window->lblResult->text(), label);
    EXPECT_EQ(shown(), selected);
    window->searchBox().btnNextClick();
    expectState("1/3", false, true, "Hit 2");
    EXPECT_TRUE(fake.messages.errors.empty());
}

} // namespace
