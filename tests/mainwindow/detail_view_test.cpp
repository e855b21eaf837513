// The tree and the detail view: status text, fields, masking, enabled states.
#include "main_window_fixture.h"

#include "items/item_commands.h"
#include "mainwindow/pictures.h"
#include "storage/item_store.h"

#include <QAction>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

namespace {

using DetailView = MainWindowTest;

// Each case selects either a group or one of its items and expects the same text, so the count is
// taken from the group the selection belongs to; for example {0, 2} selects Web Mail's third item
// and still reads "3 entries in group Web Mail". The wording stays the same for one and for zero
// entries.
TEST_F(DetailView, StatusTextCountsTheNodesOfTheGroup)
{
    openStandard();
    const struct {
        int g, p; // p < 0: the group node itself
        const char* status;
    } cases[] = {
        {0, -1, "3 entries in group Web Mail"},
        {0, 2, "3 entries in group Web Mail"},
        {1, -1, "1 entries in group eShop"},
        {1, 0, "1 entries in group eShop"},
        {2, -1, "0 entries in group Forum"},
    };
    for (const auto& c : cases) {
        select(c.p < 0 ? group(c.g) : item(c.g, c.p));
        EXPECT_EQ(window->statusText(), c.status) << c.g << "/" << c.p;
    }
}

// A name that looks like markup is shown as typed, tags and all.
TEST_F(DetailView, TheStatusBarShowsAGroupNameAsTyped)
{
    // The one item belongs to "<i>Mail", so group 0 has no children and group 1 has one.
    writeInfoFile({"<b>Bank</b>", "<i>Mail"}, {{"<i>Mail", "t", "l", "p", "", {}}});
    open();
    window->show();
    auto* panel = window->status->findChild<QLabel*>("statusText");
    ASSERT_NE(panel, nullptr);
    for (QModelIndex node : {group(0), group(1), item(1, 0)}) {
        select(node);
        // An item's group is its parent and a group stands for itself; item(1, 0) thus expects "1
        // entries in group <i>Mail".
        const QModelIndex groupNode = node.parent().isValid() ? node.parent() : node;
        const QString expected =
            QString::number(childCount(groupNode)) + " entries in group " + text(groupNode);
        EXPECT_EQ(window->statusText(), expected);
        // All of it is drawn: markup would hide the tags.
        EXPECT_GE(panel->sizeHint().width(), panel->fontMetrics().horizontalAdvance(expected)) << expected.toStdString();
    }
}

// The password is masked as six asterisks in both label and field, while edtHide holds it in
// clear.
TEST_F(DetailView, AnItemShowsItsFieldsWithThePasswordMasked)
{
    openStandard();
    select(item(0, 0));
    EXPECT_EQ(window->lblLogin->text(), "alice");
    EXPECT_EQ(window->edtLogin->text(), "alice");
    EXPECT_EQ(window->lblPw->text(), "******");
    EXPECT_EQ(window->edtPw->text(), "******");
    EXPECT_EQ(window->edtHide->text(), "secret1");
    EXPECT_EQ(window->lblURL->text(), "https://a.example");
    EXPECT_EQ(window->edtURL->text(), "https://a.example");
    EXPECT_EQ(window->memoDscp->toPlainText(), "first line\nsecond line");

    // A group empties the fields but keeps the hidden password.
    select(group(1));
    // lblURL is cast so that the braced list has a single element type.
    for (QLabel* label : {window->lblLogin, window->lblPw, static_cast<QLabel*>(window->lblURL)})
        EXPECT_TRUE(label->text().isEmpty());
    // The element type is named so the list gets one type whatever the fields' declared types are.
    for (QLineEdit* field : std::initializer_list<QLineEdit*>{window->edtLogin, window->edtPw, window->edtURL})
        EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(window->memoDscp->toPlainText().isEmpty());
    // Selecting a group leaves edtHide with the last item's password.
    EXPECT_EQ(window->edtHide->text(), "secret1");
}

// forItem true means enabled only while an item is selected; false means enabled only while a
// group is selected.
TEST_F(DetailView, EnabledStatesForAGroupAndForAnItem)
{
    openStandard();
    const struct {
        const char* name;
        bool forItem;
    } controls[] = {
        {"btnDelItem", true}, {"mnuDelItem", true},   {"btnAddItem", false}, {"mnuAddItem", false},
        {"btnDelGrp", false}, {"mnuDelGrp", false},   {"btnEditGrp", false}, {"mnuEditGrp", false},
        {"mnuDelGroup", false}, {"mnuEditName", false}, {"cbModify", true},  {"cbShowPw", true},
        {"btnLgnCpy", true},  {"btnPwCpy", true},     {"btnLch", true},      {"mnuCopyLogin", true},
        {"mnuCopyPw", true},  {"mnuGoURL", true},
    };
    // A name is first looked up as an action and then as a widget; if neither exists, the test
    // fails and the control counts as disabled.
    auto enabled = [&](const char* name) {
        if (auto* action = window->findChild<QAction*>(name))
            return action->isEnabled();
        auto* widget = window->findChild<QWidget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget && widget->isEnabled();
    };
    // The second round proves that each selection undoes whatever state the previous one left.
    for (int round = 0; round < 2; ++round) { // group, item, group, item: no state sticks
        select(group(0));
        for (const auto& c : controls)
            EXPECT_EQ(enabled(c.name), !c.forItem) << "group selected: " << c.name;
        // Edit Item stays off for a group, and Add Group is on in both cases.
        EXPECT_FALSE(window->mnuEditItem->isEnabled());
        EXPECT_TRUE(window->btnAddGrp->isEnabled());

        select(item(0, 1));
        for (const auto& c : controls)
            EXPECT_EQ(enabled(c.name), c.forItem) << "item selected: " << c.name;
        EXPECT_TRUE(window->btnAddGrp->isEnabled());
        EXPECT_TRUE(window->mnuAddGrp->isEnabled());
    }
}

// A click on empty space below the nodes leaves none selected: no command
// may then act on the node that was selected before.
TEST_F(DetailView, WithNoNodeSelectedTheNodeCommandsAreDisabledAndDoNothing)
{
    const char* nodeCommands[] = {"btnAddItem", "btnDelItem", "btnEditGrp",  "btnDelGrp",   "mnuAddItem",
                                  "mnuDelItem", "mnuEditGrp", "mnuDelGrp",   "mnuEditName", "mnuDelGroup"};
    // The widget is used without a null check, so every name in the list must exist in the window.
    auto enabled = [&](const char* name) {
        if (auto* action = window->findChild<QAction*>(name))
            return action->isEnabled();
        return window->findChild<QWidget*>(name)->isEnabled();
    };
    const struct {
        const char* name;
        int g, p; // p < 0: the group itself
    } before[] = {{"an empty group", 2, -1}, {"an item", 0, 1}};
    for (const auto& b : before) {
        SCOPED_TRACE(b.name);
        // Each case opens a fresh shown window so that no state carries over from the previous
        // case.
        openShown();
        QModelIndex node = b.p < 0 ? group(b.g) : item(b.g, b.p);
        // Expanding the group makes an item visible, so it can be selected here and clicked again
        // later.
        setExpanded(group(b.g), true);
        select(node);
        const QRect empty = window->treCntn->viewport()->rect();
        // The point is 5 pixels above the viewport's bottom, below the last of the three groups'
        // rows.
        QTest::mouseClick(window->treCntn->viewport(), Qt::LeftButton, {}, QPoint(20, empty.bottom() - 5));
        ASSERT_FALSE(isSelected(node));
        EXPECT_FALSE(window->selectedNode().isValid());
        for (const char* name : nodeCommands)
            EXPECT_FALSE(enabled(name)) << name;
        EXPECT_TRUE(window->btnAddGrp->isEnabled());

        // Both confirmations would be answered yes, so a command that still acted on the old node
        // would go through instead of stopping at its question.
        fake.messages.answers = {true, true};
        // The handlers are called directly, not through the disabled controls, so they must check
        // the empty selection themselves.
        window->groupCommands().btnDelGrpClick();
        window->itemCommands().btnDelItemClick();
        window->groupCommands().btnEditGrpClick();
        settle();
        // The tree still has three groups, Web Mail keeps its three items, and the file still
        // holds four records.
        EXPECT_EQ(topLevelTexts(), (QStringList{"Web Mail", "eShop", "Forum"}));
        EXPECT_EQ(childCount(group(0)), 3);
        EXPECT_EQ(reread()->DetailCount, 4);
        // Editing a group name would put focus in a line editor, so no focused QLineEdit shows
        // that the edit was not started.
        EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "no label editor";

        // Selected again, the node has its commands back.
        QTest::mouseClick(window->treCntn->viewport(), Qt::LeftButton, {},
                          window->treCntn->visualRect(node).center());
        EXPECT_EQ(window->selectedNode(), node);
        // Delete Group comes back only for the group case and Delete Item only for the item case.
        EXPECT_EQ(window->btnDelGrp->isEnabled(), b.p < 0);
        EXPECT_EQ(window->btnDelItem->isEnabled(), b.p >= 0);
    }
}

TEST_F(DetailView, EditItemFollowsModifyModeOnSelection)
{
    openStandard();
    select(group(0));
    EXPECT_FALSE(window->mnuEditItem->isEnabled());
    select(item(0, 0)); // outside modify mode an item leaves "Edit Item" as it was
    EXPECT_FALSE(window->mnuEditItem->isEnabled());
    // Only ticking modify mode turns Edit Item on.
    window->cbModify->setChecked(true);
    EXPECT_TRUE(window->mnuEditItem->isEnabled());
}

TEST_F(DetailView, AnEmptyURLDisablesGoAndCopyButNotTheTrayEntry)
{
    openStandard();
    // Shop X has an empty URL: the launch button and mnuURLCopy go off, while mnuGoURL and
    // mnuURLGo stay on.
    select(item(1, 0));
    EXPECT_FALSE(window->btnLch->isEnabled());
    EXPECT_FALSE(window->mnuURLCopy->isEnabled());
    EXPECT_TRUE(window->mnuGoURL->isEnabled());
    EXPECT_TRUE(window->mnuURLGo->isEnabled());
    select(item(0, 0));
    EXPECT_TRUE(window->btnLch->isEnabled());
    EXPECT_TRUE(window->mnuURLCopy->isEnabled());
}

TEST_F(DetailView, ShowPasswordUnmasksAndStaysFromOneItemToTheNext)
{
    openStandard();
    select(item(0, 0));
    // Clicking the label toggles cbShowPw, which unmasks both the label and the field.
    window->detailView().Label3Click();
    EXPECT_TRUE(window->cbShowPw->isChecked());
    EXPECT_EQ(window->lblPw->text(), "secret1");
    EXPECT_EQ(window->edtPw->text(), "secret1");

    // The show setting carries over, so the next item's password appears in clear.
    select(item(0, 2));
    EXPECT_EQ(window->lblPw->text(), "secret3");
    EXPECT_TRUE(window->mnuPwCopy->isEnabled());

    // Unticking masks the label again, while edtHide keeps the clear value.
    window->cbShowPw->setChecked(false);
    EXPECT_EQ(window->lblPw->text(), "******");
    EXPECT_EQ(window->edtHide->text(), "secret3");

    // The label does nothing while a group is selected.
    select(group(0));
    // While a group is selected the click leaves cbShowPw unticked.
    window->detailView().Label3Click();
    EXPECT_FALSE(window->cbShowPw->isChecked());
}

TEST_F(DetailView, GroupPicturesFollowExpansion)
{
    openShown();
    auto shows = [](QModelIndex node, Picture picture) {
        // Two icons count as the same picture when their 16 by 16 pixels match.
        return icon(node).pixmap(16, 16).toImage() == picturePixmap(picture).toImage();
    };
    // Image indices 0, 1 and 2 stand for the closed folder, the item sheet and the open folder
    // respectively.
    EXPECT_EQ(window->treCntnGetImageIndex(group(0)), 0);
    EXPECT_TRUE(shows(group(0), Picture::ClosedFolder));
    EXPECT_EQ(window->treCntnGetImageIndex(item(0, 0)), 1);
    EXPECT_TRUE(shows(item(0, 0), Picture::ItemSheet));

    setExpanded(group(0), true);
    EXPECT_EQ(window->treCntnGetImageIndex(group(0)), 2);
    EXPECT_TRUE(shows(group(0), Picture::OpenFolder));
    // The selected index matches the image index, so selection does not change the picture.
    EXPECT_EQ(window->treCntnGetSelectedIndex(group(0)), 2);
    // A selected node keeps its picture.
    EXPECT_EQ(icon(group(0)).pixmap(16, 16, QIcon::Selected).toImage(),
              picturePixmap(Picture::OpenFolder).toImage());

    setExpanded(group(0), false);
    EXPECT_TRUE(shows(group(0), Picture::ClosedFolder));
}

// Node codes reach far beyond 100 places per group: the 101st item of a
// group must still find its own record, not the next group's first.
TEST_F(DetailView, ItemsBeyondTheHundredthOfAGroupFindTheirOwnRecords)
{
    std::vector<StoredItem> items;
    // The group Big gets 120 items and the group Next gets one, so positions run past 99 in the
    // first group.
    for (int i = 0; i < 120; ++i) {
        const std::string n = std::to_string(i);
        items.push_back({"Big", "t" + n, "login" + n, "pw" + n, "", {}});
    }
    items.push_back({"Next", "first of next", "next-login", "pw", "", {}});
    writeInfoFile({"Big", "Next"}, items);
    open();

    // Positions 99 and 100 lie on either side of the hundredth item, and 119 is the last one.
    for (int p : {0, 99, 100, 119}) {
        select(item(0, p));
        EXPECT_EQ(window->lblLogin->text(), QString("login%1").arg(p));
    }
    // The next group's first item must still show its own login and not one from Big.
    select(item(1, 0));
    EXPECT_EQ(window->lblLogin->text(), "next-login");
}

TEST_F(DetailView, SelectDetailNodeOpensTheGroupAndShowsTheRecord)
{
    openShown();
    // Record index 4 names Shop X in the standard file, so the eShop group is opened to show it.
    window->SelectDetailNode(4); // Shop X
    EXPECT_EQ(current(), item(1, 0));
    EXPECT_TRUE(isSelected(item(1, 0)));
    EXPECT_TRUE(isExpanded(group(1)));
    EXPECT_EQ(window->lblLogin->text(), "xavier");
    EXPECT_EQ(window->groupCommands().OldNodeText, "Shop X");

    // A record index that names no item in use selects nothing.
    for (int stale : {0, 5, 2500}) {
        window->SelectDetailNode(stale);
        EXPECT_EQ(current(), item(1, 0));
    }
}

// The store's removal takes the node with it; the neighbour that becomes
// selected must show its own record, although while the old node is going
// it still stands at its old place.
TEST_F(DetailView, AfterAnItemNodeIsDeletedTheNeighbourShowsItsOwnRecord)
{
    openShown();
    select(item(0, 1));
    const int k = window->FindDetailByNode(item(0, 1));
    // The removal goes through the store, not through a window command, so the tree is changed by
    // the store.
    ASSERT_TRUE(window->store().removeItem(k, fake.messages));

    // Row 1 is still current, but it now holds Mail C, the former third item, and the status
    // counts two entries.
    EXPECT_EQ(current(), item(0, 1));
    EXPECT_EQ(text(item(0, 1)), "Mail C");
    EXPECT_TRUE(isSelected(item(0, 1)));
    EXPECT_EQ(window->lblLogin->text(), "carol");
    EXPECT_EQ(window->statusText(), "2 entries in group Web Mail");
    EXPECT_EQ(window->groupCommands().OldNodeText, "Mail C");
}

TEST_F(DetailView, DeletingTheItemBeingEditedDropsItsEdit)
{
    openShown();
    // editItem puts Mail B in modify mode, so the typed login is a pending edit.
    editItem(0, 1);
    window->edtLogin->setText("typed for the deleted item");
    const int k = window->FindDetailByNode(item(0, 1));
    ASSERT_TRUE(window->store().removeItem(k, fake.messages));

    // No question about the pending edit is asked, and modify mode ends.
    EXPECT_TRUE(fake.messages.asked.empty());
    EXPECT_FALSE(window->cbModify->isChecked());
    EXPECT_EQ(window->lblLogin->text(), "carol");
    // The neighbour that now stands at row 1 keeps its own login both in memory and on disk, so
    // the edit typed for Mail B was not applied to it.
    EXPECT_EQ(window->tables().Details[window->FindDetailByNode(item(0, 1))].Login, "carol");
    EXPECT_EQ(find(*reread(), "Mail C")->Login, "carol");
}

} // namespace
