// Groups: adding, renaming and deleting them, and editing node labels.
#include "main_window_fixture.h"

#include <QAction>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

const char kNewGroup[] = "Input Group Name Here";
const char kEmptyFields[] = "Title and Login Name and Password should not be empty!";

// Fixture for the group tests. Its helpers call groupCommands() directly, in place of the tree's
// in-place editor finishing an edit, so one test can commit a label without key clicks.
class Groups : public MainWindowTest {
public:
    // "Add Group" and the end of its in-place edit with `name`.
    QModelIndex addGroupNamed(const QString& name)
    {
        // The add leaves the new node's label in editing; the edit is ended only by the
        // treCntnEdited call below.
        window->groupCommands().btnAddGrpClick();
        // The new node is appended as the last top-level node, so its index is groupCount() - 1;
        // with the three standard groups that is group(3), as the first test asserts.
        QModelIndex node = group(groupCount() - 1);
        // The index is returned so that a caller can end a second edit on the same node, as
        // ANewGroupNamedTwiceStaysOneGroup does.
        window->groupCommands().treCntnEdited(node, name);
        return node;
    }
    // Titles of the items in `tables` filed under groupName, in stored order. It works on a reread
    // file as well as on the window's own tables.
    std::vector<std::string> titlesIn(const ItemTables& tables, const std::string& groupName)
    {
        std::vector<std::string> titles;
        // Details is read from 1 through DetailCount inclusive, so index 0 is never looked at;
        // Details[2] is the second item, as the line-break test reads it.
        for (int i = 1; i <= tables.DetailCount; ++i) {
            if (tables.Details[i].Group == groupName)
                titles.push_back(tables.Details[i].Title);
        }
        return titles;
    }
};

TEST_F(Groups, AddGroupAppendsANodeInEditingAndTheNameEntersTheFileAtTheEnd)
{
    openShown();
    select(item(0, 0));
    window->groupCommands().btnAddGrpClick();
    // The three standard groups plus the node just appended.
    ASSERT_EQ(groupCount(), 4);
    QModelIndex node = group(3);
    EXPECT_EQ(text(node), kNewGroup);
    EXPECT_EQ(current(), node);
    EXPECT_NE(window->treCntn->viewport()->findChild<QLineEdit*>(), nullptr) << "its label is being edited";
    EXPECT_EQ(window->statusText(), "0 entries in group Input Group Name Here");
    EXPECT_TRUE(window->groupCommands().OldNodeText.empty());
    // The window's tables stay at three groups while the label is still being edited; only the
    // commit below adds the group.
    EXPECT_EQ(window->tables().GroupCount, 3) << "not a group until its name is given";

    window->groupCommands().treCntnEdited(node, "Bank");
    EXPECT_EQ(text(node), "Bank");
    // reread() is used for the checks that follow, so they see what was written to the info file,
    // not what the window holds.
    const auto stored = reread();
    EXPECT_EQ(groupsOf(*stored), (std::vector<std::string>{"Web Mail", "eShop", "Forum", "Bank"}));
    EXPECT_TRUE(titlesIn(*stored, "Bank").empty());
    // The new group brings no items: the four stored details are the ones there before.
    EXPECT_EQ(stored->DetailCount, 4);
}

TEST_F(Groups, EnterWithoutTypingAddsTheOfferedName)
{
    openShown();
    // Committing the label as it was offered still counts as a name and is written as the last
    // group.
    addGroupNamed(kNewGroup);
    EXPECT_EQ(groupsOf(*reread()).back(), kNewGroup);
}

TEST_F(Groups, NamingThroughTheTreeEditor)
{
    openShown();
    window->activateWindow();
    // Key clicks go to QApplication::focusWidget(), which is the label editor only once the window
    // is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    window->groupCommands().btnAddGrpClick();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    qobject_cast<QLineEdit*>(editor)->setText("Bank");
    QTest::keyClick(editor, Qt::Key_Return);
    // settle() follows each key click that ends an edit, so that the checks see the result of the
    // commit.
    settle();
    EXPECT_EQ(text(group(3)), "Bank");
    EXPECT_EQ(groupsOf(*reread()).back(), "Bank");

    // Escape cancels: the node goes again and nothing is written.
    window->groupCommands().btnAddGrpClick();
    editor = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    // Escape on a node that was never named removes it, leaving the four groups with Bank last.
    EXPECT_EQ(groupCount(), 4);
    EXPECT_EQ(topLevelTexts().back(), "Bank");
    EXPECT_EQ(window->tables().GroupCount, 4);
    // After the node goes, a node is still current.
    EXPECT_TRUE(current().isValid());

    // Renaming an existing group through the editor.
    select(group(1));
    window->groupCommands().btnEditGrpClick();
    editor = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    qobject_cast<QLineEdit*>(editor)->setText("Shops");
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(text(group(1)), "Shops");
    // Shop X, the only item of the renamed group, is now stored under Shops.
    EXPECT_EQ(titlesIn(*reread(), "Shops"), (std::vector<std::string>{"Shop X"}));
}

TEST_F(Groups, AtTheLimitTheNewNodeIsRemovedAndNothingIsWritten)
{
    std::vector<std::string> names;
    // Exactly MaxGroups groups, G0 upwards, with no items, so that any further group is one over
    // the limit.
    for (int g = 0; g < MaxGroups; ++g)
        names.push_back("G" + std::to_string(g));
    writeInfoFile(names, {});
    open();
    window->show();
    // Snapshot of the file before the attempt, to prove nothing was written.
    const auto before = reread();

    addGroupNamed("One too many");
    settle();
    // Exactly one message, and the node appended for editing is gone again.
    EXPECT_EQ(fake.messages.informed, (std::vector<std::string>{"Group number exceeds limit"}));
    EXPECT_EQ(groupCount(), MaxGroups);
    EXPECT_EQ(window->tables().GroupCount, MaxGroups);
    EXPECT_EQ(groupsOf(*reread()), groupsOf(*before));
}

TEST_F(Groups, ANameInUseIsRefused)
{
    openShown();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // A new group: the editor opens again with the name as typed, so that
    // another name can be chosen as the message asks.
    window->groupCommands().btnAddGrpClick();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText("eShop");
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    // One refusal, whose text only has to contain "already".
    ASSERT_EQ(fake.messages.informed.size(), 1u);
    EXPECT_NE(fake.messages.informed[0].find("already"), std::string::npos);
    EXPECT_EQ(groupCount(), 4);
    EXPECT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "the label editor is open";
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "eShop");
    // A refused name writes nothing: the file still holds the standard groups.
    EXPECT_EQ(groupsOf(*reread()), standardGroups());

    editor->setText("eShops");
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    // The count is still one: the second name is accepted without a further message.
    EXPECT_EQ(fake.messages.informed.size(), 1u);
    EXPECT_EQ(topLevelTexts(), (QStringList{"Web Mail", "eShop", "Forum", "eShops"}));
    EXPECT_EQ(groupsOf(*reread()).back(), "eShops");
    EXPECT_EQ(window->statusText(), "0 entries in group eShops");

    // Escape in the reopened editor takes the new node away.
    fake.messages.clear();
    // "Forum" clashes with an existing group, so the editor reopens on the new node, and Escape
    // there removes it.
    addGroupNamed("Forum");
    settle();
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    EXPECT_EQ(topLevelTexts(), (QStringList{"Web Mail", "eShop", "Forum", "eShops"}));

    fake.messages.clear();
    select(group(2));
    // Renaming an existing group to another's name is refused, and its label returns to Forum.
    window->groupCommands().treCntnEdited(group(2), "Web Mail");
    EXPECT_EQ(fake.messages.informed.size(), 1u);
    EXPECT_EQ(text(group(2)), "Forum");
    EXPECT_EQ(groupsOf(*reread()), (std::vector<std::string>{"Web Mail", "eShop", "Forum", "eShops"}));

    // Letter case makes another name; the group's own name is no clash.
    fake.messages.clear();
    window->groupCommands().treCntnEdited(group(2), "forum");
    // Names are compared with letter case: "forum" is not "Forum". The repeated call renames the
    // group to the name it already has, which must not count as a clash.
    window->groupCommands().treCntnEdited(group(2), "forum");
    EXPECT_TRUE(fake.messages.informed.empty());
    EXPECT_EQ(groupsOf(*reread())[2], "forum");
}

TEST_F(Groups, RenamingFilesTheItemsUnderTheNewNameAgainAndAgain)
{
    openShown();
    select(group(0));
    // The three items of the first group are stored under the new name.
    window->groupCommands().treCntnEdited(group(0), "Work");
    auto stored = reread();
    EXPECT_EQ(groupsOf(*stored), (std::vector<std::string>{"Work", "eShop", "Forum"}));
    EXPECT_EQ(titlesIn(*stored, "Work"), (std::vector<std::string>{"Mail A", "Mail B", "Mail C"}));

    // A second edit of the same label, without selecting another node.
    window->groupCommands().treCntnEdited(group(0), "Work 2");
    stored = reread();
    EXPECT_EQ(groupsOf(*stored), (std::vector<std::string>{"Work 2", "eShop", "Forum"}));
    EXPECT_EQ(titlesIn(*stored, "Work 2"), (std::vector<std::string>{"Mail A", "Mail B", "Mail C"}));

    // An empty group too keeps its place and the count.
    window->groupCommands().treCntnEdited(group(2), "Talk");
    stored = reread();
    EXPECT_EQ(groupsOf(*stored), (std::vector<std::string>{"Work 2", "eShop", "Talk"}));
}

TEST_F(Groups, ANewGroupNamedTwiceStaysOneGroup)
{
    openShown();
    // Naming the same new node a second time renames that group instead of appending another.
    QModelIndex node = addGroupNamed("Bank");
    window->groupCommands().treCntnEdited(node, "Banks");
    EXPECT_EQ(groupsOf(*reread()), (std::vector<std::string>{"Web Mail", "eShop", "Forum", "Banks"}));
}

TEST_F(Groups, EditingAnItemLabelChangesOnlyItsTitle)
{
    openShown();
    select(item(0, 1));
    window->groupCommands().treCntnEdited(item(0, 1), "Mail Bee");
    EXPECT_EQ(text(item(0, 1)), "Mail Bee");
    const auto stored = reread();
    // The item is found by its new title; every other field must stay as it was.
    const TDetail* renamed = find(*stored, "Mail Bee");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->Login, "bob");
    EXPECT_EQ(renamed->Password, "secret2");
    EXPECT_EQ(renamed->URL, "https://b.example");
    EXPECT_EQ(renamed->Group, "Web Mail");
    // No item keeps the old title.
    EXPECT_EQ(find(*stored, "Mail B"), nullptr);

    // An empty title would lose the item at the next start.
    window->groupCommands().treCntnEdited(item(0, 1), "");
    // Refused with kEmptyFields; the label and the stored title stay "Mail Bee".
    EXPECT_EQ(fake.messages.informed, (std::vector<std::string>{kEmptyFields}));
    EXPECT_EQ(text(item(0, 1)), "Mail Bee");
    EXPECT_NE(find(*reread(), "Mail Bee"), nullptr);
}

// A label pasted into the tree's editor may hold line breaks; neither a
// title nor a group name can keep one in the info file.
TEST_F(Groups, LabelsWithALineBreakAreRefused)
{
    // The one message expected for each kind of label with a line break, whether LF or CR LF.
    const char lineBreak[] =
        "A field cannot hold a line break: it shows one line only, so the rest would stay unseen. Please change that field.";
    // Each case gives a name for the trace, the edit to make and the top-level labels expected
    // afterwards.
    const struct {
        const char* name;
        std::function<void(Groups&)> edit;
        QStringList groupsShown;
    } cases[] = {
        {"item title", [](Groups& t) { t.window->groupCommands().treCntnEdited(t.item(0, 1), "Mail\nB"); },
         {"Web Mail", "eShop", "Forum"}},
        {"group rename", [](Groups& t) { t.window->groupCommands().treCntnEdited(t.group(1), "e\r\nShop"); },
         {"Web Mail", "eShop", "Forum"}},
        {"new group", [](Groups& t) { t.addGroupNamed("Ba\nnk"); }, {"Web Mail", "eShop", "Forum"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from freshly written standard data in a reopened window, so that what
        // one case leaves behind cannot reach the next.
        writeInfoFile(standardGroups(), standardItems());
        openShown();
        fake.messages.clear();
        c.edit(*this);
        settle();

        EXPECT_EQ(fake.messages.informed, (std::vector<std::string>{lineBreak}));
        EXPECT_TRUE(fake.messages.errors.empty());
        EXPECT_EQ(topLevelTexts(), c.groupsShown);
        EXPECT_EQ(text(item(0, 1)), "Mail B");
        // Neither the tree nor the window's tables take the refused text.
        EXPECT_EQ(groupsOf(window->tables()), standardGroups());
        EXPECT_EQ(window->tables().Details[2].Title, "Mail B");

        // Later changes are still saved.
        select(item(0, 0));
        window->groupCommands().treCntnEdited(item(0, 0), "Mail A2");
        EXPECT_NE(find(*reread(), "Mail A2"), nullptr);
    }
}

TEST_F(Groups, DeleteGroupRefusals)
{
    // Each case gives the groups and items to write and the only message expected.
    const struct {
        std::vector<std::string> groups;
        std::vector<StoredItem> items;
        const char* message;
    } cases[] = {
        {{"Web Mail", "eShop"}, {{"Web Mail", "t", "l", "p", "", {}}}, "This Group still has info itmes, delete the items first."},
        {{"Web Mail"}, {{"Web Mail", "t", "l", "p", "", {}}}, "This Group still has info itmes, delete the items first."},
        {{"Only"}, {}, "Cannot delete the last group"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        fake.messages.clear();
        writeInfoFile(c.groups, c.items);
        open();
        select(group(0));
        // The info file is removed before the delete, so if a refused delete wrote the file it
        // would reappear; the last check proves it does not.
        ASSERT_TRUE(QFile::remove(infoPath()));
        window->groupCommands().btnDelGrpClick();
        EXPECT_EQ(fake.messages.informed, (std::vector<std::string>{c.message}));
        EXPECT_EQ(groupCount(), int(c.groups.size()));
        EXPECT_FALSE(QFile::exists(infoPath()));
    }
}

// The items of the groups after a deleted one move up a group; their codes
// must follow, or selecting them would show (and edit) other items.
TEST_F(Groups, DeletingAnEmptyFirstGroupKeepsEveryLaterItemReachable)
{
    // An empty group placed before the standard ones: deleting it moves every later group up by
    // one.
    writeInfoFile({"Empty", "Web Mail", "eShop"}, standardItems());
    open();
    select(group(0));
    window->groupCommands().btnDelGrpClick();
    EXPECT_TRUE(fake.messages.informed.empty());
    ASSERT_EQ(topLevelTexts(), (QStringList{"Web Mail", "eShop"}));
    // The group now at the first place becomes current.
    EXPECT_EQ(current(), group(0)) << "a neighbour is selected";
    EXPECT_EQ(window->statusText(), "3 entries in group Web Mail");

    // Expected logins by new group and position; the second group has only one item.
    const char* logins[][3] = {{"alice", "bob", "carol"}, {"xavier"}};
    for (int g = 0; g < 2; ++g) {
        for (int p = 0; p < childCount(group(g)); ++p) {
            select(item(g, p));
            EXPECT_EQ(window->lblLogin->text(), logins[g][p]);
            // The detail found for each node carries the NodeCode of its new position, for example
            // NodeCode(1, 0) for Shop X.
            EXPECT_EQ(window->tables().Details[window->FindDetailByNode(item(g, p))].NodeCode, NodeCode(g, p));
        }
    }

    window->cbModify->setChecked(true);
    window->edtLogin->setText("xavier2");
    // A change made through a moved item must reach that item's entry, Shop X, and no other.
    window->modifyMode().btnChgClick();
    const auto stored = reread();
    EXPECT_EQ(groupsOf(*stored), (std::vector<std::string>{"Web Mail", "eShop"}));
    EXPECT_EQ(find(*stored, "Shop X")->Login, "xavier2");
    EXPECT_EQ(find(*stored, "Mail C")->Login, "carol");
}

TEST_F(Groups, TheMainMenuAndThePopUpEntriesDoWhatTheButtonsDo)
{
    openShown();
    // The main menu and the pop-up menu have separate actions: mnuAddGroup and mnuDelGroup, then
    // mnuAddGrp and mnuDelGrp.
    window->mnuAddGroup->trigger();
    EXPECT_EQ(groupCount(), 4);
    window->groupCommands().treCntnEdited(group(3), "Via menu");
    select(group(3));
    window->mnuDelGroup->trigger();
    EXPECT_EQ(groupCount(), 3);
    // Add followed by delete leaves the file with the standard groups.
    EXPECT_EQ(groupsOf(*reread()), standardGroups());

    window->mnuAddGrp->trigger();
    EXPECT_EQ(groupCount(), 4);
    window->groupCommands().treCntnEdited(group(3), "Via pop-up");
    select(group(3));
    window->mnuDelGrp->trigger();
    EXPECT_EQ(groupsOf(*reread()), standardGroups());
}

TEST_F(Groups, GroupCommandsDoNothingOnAnItem)
{
    // A group named like the item "Mail A", which lies under Web Mail.
    writeInfoFile({"Web Mail", "Mail A"}, {{"Web Mail", "Mail A", "l", "p", "", {}}});
    open();
    select(item(0, 0));
    EXPECT_FALSE(window->btnDelGrp->isEnabled());
    EXPECT_FALSE(window->mnuDelGroup->isEnabled());
    EXPECT_FALSE(window->mnuEditName->isEnabled());
    EXPECT_TRUE(window->btnAddGrp->isEnabled());
    window->groupCommands().btnDelGrpClick(); // an item named like a group must not delete that group
    EXPECT_EQ(topLevelTexts(), (QStringList{"Web Mail", "Mail A"}));
    // Not even a refusal is shown.
    EXPECT_TRUE(fake.messages.all.empty());
}

} // namespace
