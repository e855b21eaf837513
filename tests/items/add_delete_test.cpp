/*
 * Drives the add-item and delete-item commands of the main window through the ItemWindowTest
 * fixture, with dialogs and message boxes answered by a fake platform. Each test opens tables from
 * a file, selects a tree node and runs a command. It then checks three views that must agree: the
 * record table with its node codes, the tree, and the info file read back by reread. Adding
 * appends a record at the table's end with the next place in its group. Deleting closes the gap
 * and renumbers the later places of that group; infoBytes comparisons show that refused or
 * cancelled commands write nothing.
 */
#include "item_window_fixture.h"

#include "mainwindow/tree_model.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QToolButton>

#include <algorithm>

namespace {

using AddItemCommand = ItemWindowTest;

// 40 items: "Web Mail" 20, "eShop" 16, "Forum" 4, interleaved in the table.
std::vector<StoredItem> fortyItems()
{
    std::vector<StoredItem> items;
    int counts[3] = {0, 0, 0};
    const char* groups[3] = {"Web Mail", "eShop", "Forum"};
    for (int i = 0; i < 40; ++i) {
        // In each block of nine indexes, 0 to 4 go to "Web Mail" and 5 to 8 go to "eShop", so 36
        // indexes give 20 and 16. Indexes 36 to 39 are "Forum". For example i = 9 gives "Web Mail
        // 5", since counts numbers titles within each group.
        const int g = i >= 36 ? 2 : (i % 9 < 5 ? 0 : 1);
        const std::string title = std::string(groups[g]) + " " + std::to_string(counts[g]++);
        items.push_back({groups[g], title, "login" + std::to_string(i), "pw" + std::to_string(i), "", {}});
    }
    return items;
}

// The dialog is shown through the platform's seam for modal windows: a test
// answers it as a person would, without an event loop, and the command
// stores what OK accepted.
TEST_F(AddItemCommand, TheDialogIsShownThroughTheModalSeam)
{
    open(standardGroups(), fortyItems());
    select(group(1));
    // With no real show, the answer calls FormActivate itself as an opening would, then presses OK
    // and returns the result the command sees.
    fake.modal.answer = [](QDialog& dialog) {
        auto& d = static_cast<TfrmAddItem&>(dialog);
        d.FormActivate();
        d.edtTitle->setText("Through the seam");
        d.edtLogin->setText("l");
        d.edtPw->setText("p");
        d.btnOKClick();
        return d.result();
    };
    window->itemCommands().btnAddItemClick();
    EXPECT_EQ(fake.modal.shown, std::vector<QString>{"frmAddItem"});
    ASSERT_EQ(tables().DetailCount, 41);
    // Details is indexed from 1, so with 41 records the new one is Details[41]; the selection
    // moves to the new last child of group 1.
    EXPECT_EQ(tables().Details[41].Title, "Through the seam");
    EXPECT_EQ(current(), item(1, childCount(group(1)) - 1));

    // Cancelled: nothing is stored.
    fake.modal.answer = [](QDialog&) { return int(QDialog::Rejected); };
    window->itemCommands().btnAddItemClick();
    EXPECT_EQ(tables().DetailCount, 41);
}

TEST_F(AddItemCommand, AppendsTheRecordAndTheNodeAndSelectsAndSavesIt)
{
    open(standardGroups(), fortyItems());
    ASSERT_EQ(tables().DetailCount, 40);
    ASSERT_EQ(childCount(group(2)), 4);
    select(group(2));
    ASSERT_TRUE(addThroughDialog([](TfrmAddItem& d) {
        EXPECT_EQ(d.lblGroup->text(), "Forum");
        d.edtTitle->setText(" New ");
        d.edtLogin->setText("newuser ");
        d.edtPw->setText(" pw");
        d.edtURL->setText("https://new.example");
        d.memoDscp->setPlainText("one\ntwo\nthree");
    }));

    ASSERT_EQ(tables().DetailCount, 41);
    const TDetail& added = tables().Details[41];
    EXPECT_EQ(added.Group, "Forum");
    // Leading and trailing blanks are stored as typed, not trimmed.
    EXPECT_EQ(added.Title, " New ");
    EXPECT_EQ(added.Login, "newuser ");
    EXPECT_EQ(added.Password, " pw");
    EXPECT_EQ(added.URL, "https://new.example");
    // The description is split at each line break into three lines.
    EXPECT_EQ(added.Dscp, (std::vector<std::string>{"one", "two", "three"}));
    // Forum already held places 0 to 3, so the new item takes place 4.
    EXPECT_EQ(added.NodeCode, NodeCode(2, 4));

    ASSERT_EQ(childCount(group(2)), 5);
    EXPECT_EQ(text(item(2, 4)), " New ");
    EXPECT_TRUE(isExpanded(group(2)));
    EXPECT_EQ(current(), item(2, 4));
    EXPECT_EQ(window->lblLogin->text(), "newuser ");
    EXPECT_EQ(window->edtHide->text(), " pw");
    EXPECT_TRUE(window->btnDelItem->isEnabled());
    // Add is disabled because an item, not a group, is now selected, and adding needs a selected
    // group.
    EXPECT_FALSE(window->btnAddItem->isEnabled());
    EXPECT_TRUE(fake.messages.all.empty());

    // Added to the first group, the record sits at the end of the table but
    // is written, and read back, as the last item of its own group.
    select(group(0));
    ASSERT_TRUE(addThroughDialog([](TfrmAddItem& d) {
        d.edtTitle->setText("Mail last");
        d.edtLogin->setText("l");
        d.edtPw->setText("p");
    }));
    // Web Mail held places 0 to 19, so Details[42] gets place 20 even though it sits after the
    // Forum record in the table. With no description typed, its Dscp is empty.
    EXPECT_EQ(tables().Details[42].NodeCode, NodeCode(0, 20));
    EXPECT_TRUE(tables().Details[42].Dscp.empty());
    const auto back = reread();
    EXPECT_EQ(back->DetailCount, 42);
    const auto titles = titlesByGroup(*back);
    EXPECT_EQ(titles, treeTitles());
    EXPECT_EQ(titles[0].back(), "Mail last");
    EXPECT_EQ(titles[2].back(), " New ");
    expectEveryNodeFindsItsRecord();
}

TEST_F(AddItemCommand, FirstItemOfAnEmptyGroupAndTheTreeMenuEntry)
{
    open();
    select(group(2));
    // whileModal reports whether the dialog was shown; here the tree's menu entry opens it instead
    // of the button.
    bool shown = whileModal(addItem.get(), [&] { window->mnuAddItem->trigger(); }, [&] {
        addItem->edtTitle->setText("Board");
        addItem->edtLogin->setText("me");
        addItem->edtPw->setText("x");
        addItem->btnOKClick();
    });
    ASSERT_TRUE(shown);
    // The empty Forum group gives its first item place 0, and the status line counts that one
    // entry.
    EXPECT_EQ(tables().Details[tables().DetailCount].NodeCode, NodeCode(2, 0));
    EXPECT_EQ(window->statusText(), "1 entries in group Forum");
    EXPECT_EQ(titlesByGroup(*reread())[2], std::vector<std::string>{"Board"});
}

TEST_F(AddItemCommand, CancelChangesNothing)
{
    open();
    // The file bytes taken before and after show that cancelling writes nothing.
    const QByteArray before = infoBytes();
    select(group(0));
    ASSERT_TRUE(whileModal(addItem.get(), [&] { window->itemCommands().btnAddItemClick(); }, [&] {
        addItem->edtURL->setText("only a URL");
        addItem->btnCancelClick();
    }));
    // The default tables hold four records, three of them in the first group.
    EXPECT_EQ(tables().DetailCount, 4);
    EXPECT_EQ(childCount(group(0)), 3);
    EXPECT_EQ(infoBytes(), before);
    EXPECT_EQ(current(), group(0));

    // Opened again, the dialog is empty and names the group selected now.
    select(group(1));
    ASSERT_TRUE(whileModal(addItem.get(), [&] { window->itemCommands().btnAddItemClick(); }, [&] {
        EXPECT_EQ(addItem->lblGroup->text(), "eShop");
        EXPECT_TRUE(addItem->edtURL->text().isEmpty());
    }));
}

TEST_F(AddItemCommand, NeedsASelectedGroupOfTheTables)
{
    open();
    const QByteArray before = infoBytes();
    struct Case {
        const char* what;
        std::function<void()> prepare;
    };
    // In each case the dialog is never shown and no record is added. A group still waiting for its
    // name counts as no group of the tables.
    const Case cases[] = {
        {"nothing selected", [&] { select({}); }},
        {"an item selected", [&] { select(item(0, 1)); }},
        {"a group being named", [&] {
             select(window->treeModel().addUnnamedGroup("Input Group Name Here"));
         }},
    };
    for (const Case& c : cases) {
        c.prepare();
        EXPECT_FALSE(whileModal(addItem.get(), [&] { window->itemCommands().btnAddItemClick(); }, [] {})) << c.what;
        EXPECT_EQ(tables().DetailCount, 4) << c.what;
    }
    EXPECT_EQ(infoBytes(), before);
    EXPECT_TRUE(fake.messages.all.empty());
}

TEST_F(AddItemCommand, RandomFillsThePasswordFromTheGenerator)
{
    open();
    // Equal minimum and maximum pin the generated length to exactly 20 characters.
    pwGen->edtMin->setText("20");
    pwGen->edtMax->setText("20");
    select(group(1));
    QString generated;
    ASSERT_TRUE(addThroughDialog([&](TfrmAddItem& d) {
        d.edtTitle->setText("Random");
        d.edtLogin->setText("r");
        d.btnRandomClick();
        generated = d.edtPw->text();
    }));
    EXPECT_EQ(generated.size(), 20);
    EXPECT_EQ(tables().Details[tables().DetailCount].Password, generated.toStdString());
    // The generator's own window is left showing the same password.
    EXPECT_EQ(pwGen->edtPw->text(), generated);
}

// No field limits its length: long values reach the record whole.
TEST_F(AddItemCommand, LongValuesAreStoredWhole)
{
    open();
    const QString title(33000, QLatin1Char('t'));
    const QString password(40000, QLatin1Char('p'));
    const QString login(40000, QLatin1Char('l'));
    const QString url(50000, QLatin1Char('u'));
    select(group(0));
    ASSERT_TRUE(addThroughDialog([&](TfrmAddItem& d) {
        d.edtTitle->setText(title);
        d.edtLogin->setText(login);
        d.edtURL->setText(url);
        d.edtPw->setText(password);
    }));
    const TDetail& added = tables().Details[tables().DetailCount];
    EXPECT_EQ(added.Title.size(), 33000u);
    EXPECT_EQ(added.Login.size(), 40000u);
    EXPECT_EQ(added.Password.size(), 40000u);
    EXPECT_EQ(added.URL.size(), 50000u);
    EXPECT_EQ(window->edtHide->text().size(), 40000);
}

TEST_F(AddItemCommand, TheLimitOf2500Items)
{
    std::vector<StoredItem> items;
    // 2499 records leave room for exactly one more before the limit of 2500.
    for (int i = 0; i < 2499; ++i)
        items.push_back({"Web Mail", "T" + std::to_string(i), "l", "p", "", {}});
    open(standardGroups(), items);
    ASSERT_EQ(tables().DetailCount, 2499);
    auto fill = [](TfrmAddItem& d) {
        d.edtTitle->setText("one more");
        d.edtLogin->setText("l");
        d.edtPw->setText("p");
    };
    select(group(1));
    ASSERT_TRUE(addThroughDialog(fill));
    EXPECT_EQ(tables().DetailCount, 2500);
    EXPECT_TRUE(fake.messages.all.empty());

    const QByteArray before = infoBytes();
    select(group(2));
    ASSERT_TRUE(addThroughDialog(fill)); // the dialog still opens and accepts
    // At the limit the refusal comes after OK: a beep and a message, with no record, no tree node
    // and no change to the file.
    EXPECT_EQ(fake.messages.all,
              (std::vector<std::string>{"<beep>", "You cannot add items because of the max limit."}));
    EXPECT_EQ(tables().DetailCount, 2500);
    EXPECT_EQ(childCount(group(2)), 0);
    EXPECT_EQ(infoBytes(), before);
}

// Each login is "l" and each password "p" followed by the title.
StoredItem named(const char* group, const char* title, std::vector<std::string> dscp = {})
{
    return {group, title, std::string("l") + title, std::string("p") + title, "", std::move(dscp)};
}

// "Web Mail" holds places 0..4, interleaved in the table with other groups:
// the file holds M0, M1, S0; the others are added in the window, so the
// table reads M0 M1 S0 M2 F0 M3 M4 S1.
class DeleteItemCommand : public ItemWindowTest {
protected:
    // After the five adds the tables match the layout described above. Messages from adding are
    // cleared so that a test sees only those of its own delete.
    void openFivePlaces()
    {
        open(standardGroups(), {named("Web Mail", "M0", {"d0"}), named("Web Mail", "M1"), named("eShop", "S0")});
        const StoredItem added[] = {named("Web Mail", "M2", {"deleted", "lines"}), named("Forum", "F0"),
                                    named("Web Mail", "M3", {"d3"}), named("Web Mail", "M4"), named("eShop", "S1")};
        for (const StoredItem& a : added) {
            const std::vector<std::string> groups = standardGroups();
            // Group indexes follow the order of standardGroups, so the position of the item's
            // group name in that list picks its tree node.
            select(group(int(std::find(groups.begin(), groups.end(), a.group) - groups.begin())));
            ASSERT_TRUE(addThroughDialog([&](TfrmAddItem& d) {
                d.edtTitle->setText(QString::fromStdString(a.title));
                d.edtLogin->setText(QString::fromStdString(a.login));
                d.edtPw->setText(QString::fromStdString(a.password));
                QStringList lines;
                for (const auto& l : a.dscp)
                    lines << QString::fromStdString(l);
                d.memoDscp->setPlainText(lines.join('\n'));
            }));
        }
        fake.messages.clear();
    }
};

// Titles of records 1 to DetailCount, in table order.
std::vector<std::string> tableTitles(const ItemTables& tables)
{
    std::vector<std::string> titles;
    for (int i = 1; i <= tables.DetailCount; ++i)
        titles.push_back(tables.Details[i].Title);
    return titles;
}

TEST_F(DeleteItemCommand, PlaceTwoOfFiveRenumbersTheRestOfItsGroupAndClosesTheGap)
{
    openFivePlaces();
    // Place 2 of Web Mail is M2, the fourth record in the table.
    select(item(0, 2));
    fake.messages.answers = {true};
    window->itemCommands().btnDelItemClick();

    EXPECT_EQ(fake.messages.asked, std::vector<std::string>{"Delete this item?"});
    EXPECT_EQ(tableTitles(tables()), (std::vector<std::string>{"M0", "M1", "S0", "F0", "M3", "M4", "S1"}));
    // Worked renumbering: removing M2 shifts F0, M3, M4 and S1 down one slot. M3 and M4 drop from
    // places 3 and 4 to 2 and 3, while F0 and S1 keep their places because their groups lost
    // nothing.
    const int32_t expected[] = {NodeCode(0, 0), NodeCode(0, 1), NodeCode(1, 0), NodeCode(2, 0),
                                NodeCode(0, 2), NodeCode(0, 3), NodeCode(1, 1)};
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(tables().Details[i].NodeCode, expected[i - 1]) << i;
    EXPECT_EQ(tables().Details[5].Dscp, std::vector<std::string>{"d3"}); // moved with its record
    // The slot freed at the end, Details[8], is cleared.
    EXPECT_TRUE(tables().Details[8].Title.empty());
    EXPECT_EQ(treeTitles()[0], (std::vector<std::string>{"M0", "M1", "M3", "M4"}));
    expectEveryNodeFindsItsRecord();

    // The node the tree selected shows its own record.
    QModelIndex now = current();
    ASSERT_TRUE(now.parent().isValid()) << "an item";
    EXPECT_EQ(window->lblLogin->text(), "l" + text(now));

    EXPECT_EQ(titlesByGroup(*reread()), treeTitles());
}

TEST_F(DeleteItemCommand, TheLastRecordAndTheOnlyItemOfAGroup)
{
    openFivePlaces();
    fake.messages.answers = {true, true};
    select(item(1, 1)); // S1, the last record
    window->itemCommands().btnDelItemClick();
    // Deleting the last record moves nothing, so the other seven keep their slots.
    EXPECT_EQ(tableTitles(tables()), (std::vector<std::string>{"M0", "M1", "S0", "M2", "F0", "M3", "M4"}));

    select(item(2, 0)); // F0, the only item of Forum
    window->mnuDelItem->trigger();
    // Deleting a group's only item keeps the group, now empty, in the tree, in the tables and in
    // the file.
    EXPECT_EQ(groupCount(), 3);
    EXPECT_EQ(childCount(group(2)), 0);
    EXPECT_EQ(tables().GroupCount, 3);
    expectEveryNodeFindsItsRecord();
    const auto back = reread();
    EXPECT_EQ(back->GroupCount, 3);
    EXPECT_EQ(titlesByGroup(*back), treeTitles());
}

TEST_F(DeleteItemCommand, NoOrNothingToDeleteChangesNothing)
{
    openFivePlaces();
    const QByteArray before = infoBytes();

    select(item(0, 1));
    fake.messages.answers = {false};
    window->itemCommands().btnDelItemClick();
    // Answering no leaves everything as it was.
    EXPECT_EQ(fake.messages.asked.size(), 1u);

    fake.messages.answers = {true};
    select(group(1)); // a group: asked, then nothing
    window->itemCommands().btnDelItemClick();

    fake.messages.clear();
    select({}); // nothing selected: not even asked
    window->itemCommands().btnDelItemClick();
    EXPECT_TRUE(fake.messages.asked.empty());

    // All eight records and the five Web Mail items remain, and the file bytes are unchanged.
    EXPECT_EQ(tables().DetailCount, 8);
    EXPECT_EQ(childCount(group(0)), 5);
    EXPECT_EQ(infoBytes(), before);
}

// The edit in progress belongs to the deleted item: it must not land in the
// record that moves into its place, nor in any other.
TEST_F(DeleteItemCommand, DeletingTheItemBeingEditedDropsTheEdit)
{
    openFivePlaces();
    select(item(0, 2));
    // Modify mode with typed values stands for an edit in progress on M2.
    window->cbModify->setChecked(true);
    window->edtLogin->setText("typed, never stored");
    window->edtPw->setText("typed pw");
    window->memoDscp->setPlainText("typed line");
    fake.messages.answers = {true};
    window->itemCommands().btnDelItemClick();

    // Deleting leaves modify mode. Each record, in memory and as read back, still holds the login
    // and password that named builds from its title. So no typed value reached another record,
    // such as F0, which moved into M2's slot.
    EXPECT_FALSE(window->cbModify->isChecked());
    const auto back = reread();
    for (const ItemTables* t : {&tables(), static_cast<const ItemTables*>(back.get())}) {
        for (int i = 1; i <= t->DetailCount; ++i) {
            const TDetail& d = t->Details[i];
            EXPECT_EQ(d.Login, "l" + d.Title) << d.Title;
            EXPECT_EQ(d.Password, "p" + d.Title) << d.Title;
            for (const auto& line : d.Dscp)
                EXPECT_NE(line, "typed line") << d.Title;
        }
    }
    // Every shown item shows its own record afterwards.
    for (int p = 0; p < childCount(group(0)); ++p) {
        select(item(0, p));
        EXPECT_EQ(window->lblLogin->text(), "l" + text(item(0, p)));
    }
}

} // namespace
