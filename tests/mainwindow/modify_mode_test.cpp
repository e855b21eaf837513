// Modify mode: switching it, the commit and every occasion that runs it.
#include "main_window_fixture.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

// The fake records message texts, and the comparisons below are exact string matches, so any
// change of wording in the window must be made here too.
const char kEmptyFields[] = "Title and Login Name and Password should not be empty!";
const char kLineBreak[] =
    "A field cannot hold a line break: it shows one line only, so the rest would stay unseen. Please change that field.";

// SetUp puts the standard data on screen and waits until the window is active, because Qt only
// delivers focus changes such as leaving a field inside an active window.
class ModifyMode : public MainWindowTest {
public:
    void SetUp() override
    {
        openShown();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The record the tables hold for an item node.
    const TDetail& record(int g, int p) { return window->tables().Details[window->FindDetailByNode(item(g, p))]; }
    bool fieldsShown() const
    {
        // True only when all three one-line edit fields have replaced their labels.
        return window->edtLogin->isVisible() && window->edtPw->isVisible() && window->edtURL->isVisible();
    }
};

TEST_F(ModifyMode, SwitchingOnShowsTheFieldsAndOffShowsTheLabels)
{
    select(item(0, 0));
    // Label2Click toggles modify mode like the box; the password field then shows the mask, not
    // the stored password, because Show password is off.
    window->modifyMode().Label2Click();
    ASSERT_TRUE(window->cbModify->isChecked());
    EXPECT_TRUE(fieldsShown());
    EXPECT_FALSE(window->lblLogin->isVisible());
    EXPECT_TRUE(window->memoDscp->isEnabled());
    EXPECT_TRUE(window->btnChg->isEnabled());
    // btnChg is enabled yet stays hidden, which is why commits in these tests call btnChgClick
    // directly.
    EXPECT_TRUE(window->btnChg->isHidden());
    EXPECT_TRUE(window->mnuEditItem->isEnabled());
    QAction* pasteAndClear[] = {window->mnuLoginPaste, window->mnuLoginClear, window->mnuPwPaste,
                                window->mnuPwClear, window->mnuURLPaste, window->mnuURLClear};
    for (QAction* entry : pasteAndClear)
        EXPECT_TRUE(entry->isEnabled());
    EXPECT_EQ(window->edtPw->text(), "******");

    window->modifyMode().Label2Click();
    EXPECT_FALSE(window->cbModify->isChecked());
    EXPECT_FALSE(window->edtLogin->isVisible());
    EXPECT_TRUE(window->lblLogin->isVisible());
    EXPECT_FALSE(window->memoDscp->isEnabled());
    EXPECT_FALSE(window->btnChg->isEnabled());
    EXPECT_FALSE(window->mnuEditItem->isEnabled());
    for (QAction* entry : pasteAndClear)
        EXPECT_FALSE(entry->isEnabled());
    EXPECT_TRUE(fake.messages.asked.empty()) << "nothing was changed, so nothing is asked";
}

TEST_F(ModifyMode, TheLabelDoesNothingWhileAGroupIsSelected)
{
    // With a group selected there is no item to edit, so the label leaves the box unchecked.
    select(group(0));
    window->modifyMode().Label2Click();
    EXPECT_FALSE(window->cbModify->isChecked());
}

TEST_F(ModifyMode, OnAndOffWithNoItemShownAsksNothing)
{
    // A fresh window shows no item, and its box can still be ticked.
    ASSERT_TRUE(window->cbModify->isEnabled());
    // The two clicks switch modify mode on and then off with nothing typed in between.
    window->cbModify->click();
    window->cbModify->click();
    EXPECT_FALSE(window->cbModify->isChecked());
    EXPECT_TRUE(fake.messages.asked.empty()) << "nothing was typed, so nothing is asked";
}

// Each occasion commits the edited login into the item being edited, writes
// the file and ends modify mode.
TEST_F(ModifyMode, EveryOccasionCommitsIntoTheEditedItem)
{
    const struct {
        const char* name;
        std::function<void(ModifyMode&)> occasion;
    } occasions[] = {
        {"focus leaves the login field for the keyword",
         [](ModifyMode& t) {
             t.window->edtLogin->setFocus();
             t.window->edtKeyword->setFocus();
         }},
        {"Edit Item in the tree pop-up", [](ModifyMode& t) { t.window->mnuEditItem->trigger(); }},
        {"unticking with Yes",
         [](ModifyMode& t) {
             t.fake.messages.answers = {true};
             t.window->modifyMode().Label2Click();
         }},
        {"selecting another item", [](ModifyMode& t) { t.select(t.item(0, 2)); }},
        {"selecting a group", [](ModifyMode& t) { t.select(t.group(1)); }},
        {"searching selects a hit", [](ModifyMode& t) { t.window->SelectDetailNode(4); }},
        {"closing the window", [](ModifyMode& t) { t.window->close(); }},
    };
    // Each pass rewrites the info file, opens a fresh window and clears the messages after
    // opening, so only the messages of the occasion itself are counted.
    for (const auto& o : occasions) {
        SCOPED_TRACE(o.name);
        writeInfoFile(standardGroups(), standardItems());
        openShown();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        fake.messages.clear();

        editItem(0, 1);
        window->edtLogin->setText("new-login");
        o.occasion(*this);

        EXPECT_FALSE(window->cbModify->isChecked());
        const auto stored = reread();
        EXPECT_EQ(find(*stored, "Mail B")->Login, "new-login");
        EXPECT_EQ(find(*stored, "Mail B")->Password, "secret2");
        EXPECT_EQ(find(*stored, "Mail C")->Login, "carol");
        EXPECT_EQ(find(*stored, "Mail A")->Login, "alice");
        // Details[2] is Mail B, the second entry of standardItems, because the tables count
        // records from 1.
        EXPECT_EQ(window->tables().Details[2].Login, "new-login");
        // After the commit the label and the field show the same login, so the view was refreshed
        // from the stored value.
        EXPECT_EQ(window->lblLogin->text(), window->edtLogin->text());
        // Only unticking asks a question; every other occasion commits without one.
        const bool asks = std::string(o.name) == "unticking with Yes";
        EXPECT_EQ(fake.messages.all,
                  asks ? std::vector<std::string>{"Change the info anyway?"} : std::vector<std::string>{});
    }
}

// Selecting another item commits first and then loads the new item, so both fields show carol
// while the old record keeps the edit.
TEST_F(ModifyMode, ANewSelectionShowsTheNewItemAfterTheCommit)
{
    editItem(0, 1);
    window->edtLogin->setText("edited");
    select(item(0, 2));
    EXPECT_EQ(window->lblLogin->text(), "carol");
    EXPECT_EQ(window->edtLogin->text(), "carol");
    EXPECT_EQ(record(0, 1).Login, "edited");
    EXPECT_EQ(record(0, 2).Login, "carol");
}

// Answering No ends modify mode and reloads login, password and URL from the record, but the
// description keeps the typed text while the record keeps its two lines; the deleted file staying
// absent shows nothing was written.
TEST_F(ModifyMode, AnsweringNoPutsTheLabelsBackAndWritesNothing)
{
    editItem(0, 0);
    window->edtLogin->setText("l2");
    window->edtPw->setText("p2");
    window->edtURL->setText("u2");
    window->memoDscp->setPlainText("typed description");
    ASSERT_TRUE(QFile::remove(infoPath()));
    fake.messages.answers = {false};
    window->modifyMode().Label2Click();

    EXPECT_EQ(fake.messages.asked, (std::vector<std::string>{"Change the info anyway?"}));
    EXPECT_FALSE(window->cbModify->isChecked());
    EXPECT_EQ(window->edtLogin->text(), "alice");
    EXPECT_EQ(window->edtPw->text(), "******");
    EXPECT_EQ(window->edtURL->text(), "https://a.example");
    EXPECT_EQ(window->memoDscp->toPlainText(), "typed description") << "the description is not restored";
    EXPECT_EQ(record(0, 0).Login, "alice");
    EXPECT_EQ(record(0, 0).Dscp, (std::vector<std::string>{"first line", "second line"}));
    EXPECT_FALSE(QFile::exists(infoPath()));
}

// A changed description alone commits without a question once its field is left; the text is split
// at each newline, and the blank third line is kept as an empty string.
TEST_F(ModifyMode, AChangedDescriptionAloneAsksNothingAndIsStoredWhenItsFieldIsLeft)
{
    editItem(0, 1);
    window->memoDscp->setFocus();
    window->memoDscp->setPlainText("one\ntwo\n\nfour");
    window->edtKeyword->setFocus();
    EXPECT_TRUE(fake.messages.asked.empty());
    EXPECT_FALSE(window->cbModify->isChecked());
    EXPECT_EQ(find(*reread(), "Mail B")->Dscp, (std::vector<std::string>{"one", "two", "", "four"}));
}

// Losing focus to a pop-up or to another window does not count as leaving the field: the mode
// stays on and the record keeps bob.
TEST_F(ModifyMode, AMessageBoxOrAPopUpTakingTheFocusDoesNotCommit)
{
    editItem(0, 1);
    window->edtLogin->setFocus();
    window->edtLogin->setText("half typed");
    QFocusEvent popUp(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(window->edtLogin, &popUp);
    QFocusEvent otherWindow(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(window->edtLogin, &otherWindow);
    EXPECT_TRUE(window->cbModify->isChecked());
    EXPECT_EQ(record(0, 1).Login, "bob");
}

// The password field holds the mask or the password in clear; the mask
// (also typed by hand) means "unchanged".
TEST_F(ModifyMode, PasswordCommitsFollowTheMaskRule)
{
    // Each case sets Show password, may type into the field, commits through btnChgClick and then
    // checks the record, the file, edtHide and the label. For example, masked with "fresh" typed
    // stores fresh while the label shows the mask, and masked with the mask typed stores secret2
    // unchanged.
    const struct {
        bool showPassword;
        const char* typed; // nullptr: leave the field as shown
        const char* stored;
        const char* labelAfter;
    } cases[] = {
        {false, nullptr, "secret2", "******"},
        {true, nullptr, "secret2", "secret2"},
        {false, "******", "secret2", "******"},
        {true, "******", "secret2", "******"},
        {false, "fresh", "fresh", "******"}, // a new password is masked once stored
        {true, "fresh", "fresh", "fresh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.showPassword ? "shown, " : "masked, ") + (c.typed ? c.typed : "untouched"));
        writeInfoFile(standardGroups(), standardItems());
        openShown();
        window->cbShowPw->setChecked(c.showPassword);
        editItem(0, 1);
        if (c.typed)
            window->edtPw->setText(c.typed);
        window->modifyMode().btnChgClick();
        EXPECT_EQ(record(0, 1).Password, c.stored);
        EXPECT_EQ(find(*reread(), "Mail B")->Password, c.stored);
        // edtHide holds the stored password in clear, whatever the visible field shows.
        EXPECT_EQ(window->edtHide->text(), c.stored);
        EXPECT_EQ(window->lblPw->text(), c.labelAfter);
    }
}

// mnuEditItemClick commits like btnChg; Show password then reveals the new password, and a later
// commit of the login alone keeps "changed" instead of storing the mask.
TEST_F(ModifyMode, AChangedPasswordIsWhatTheViewAndTheNextCommitUse)
{
    editItem(0, 1);
    window->edtPw->setText("changed");
    window->modifyMode().mnuEditItemClick();
    EXPECT_EQ(window->lblPw->text(), "******") << "typed in clear, masked once stored";
    EXPECT_EQ(window->edtPw->text(), "******");

    window->cbShowPw->setChecked(true);
    EXPECT_EQ(window->lblPw->text(), "changed");
    window->cbShowPw->setChecked(false);
    // Modify mode is switched on again here, because the earlier commit ended it.
    window->cbModify->setChecked(true);
    window->edtLogin->setText("bob2");
    window->modifyMode().btnChgClick();
    EXPECT_EQ(record(0, 1).Password, "changed");
    EXPECT_EQ(record(0, 1).Login, "bob2");
}

// The reader drops an item without login or password at the next start, and
// a description line "</Dscp>" would end the description early: such values
// are refused, and the record and the file keep what they had.
TEST_F(ModifyMode, ValuesTheInfoFileCannotKeepAreRefused)
{
    // Each case also changes the URL before committing; the whole commit is refused, so the valid
    // URL change is not stored either.
    const struct {
        const char* name;
        std::function<void(TfrmMain&)> type;
        const char* message; // nullptr: our own description message
        std::function<void(TfrmMain&)> check; // what the fields show afterwards
    } cases[] = {
        {"empty login", [](TfrmMain& w) { w.edtLogin->clear(); }, kEmptyFields,
         [](TfrmMain& w) { EXPECT_EQ(w.edtLogin->text(), "bob"); }},
        {"empty password", [](TfrmMain& w) { w.edtPw->clear(); }, kEmptyFields,
         [](TfrmMain& w) { EXPECT_EQ(w.edtPw->text(), "******"); }},
        {"description end line", [](TfrmMain& w) { w.memoDscp->setPlainText("ok\n</dScP>\nmore"); }, nullptr,
         [](TfrmMain& w) { EXPECT_EQ(w.memoDscp->toPlainText(), "ok\n</dScP>\nmore") << "left for the user to change"; }},
        // A paste brings line breaks into a one-line field.
        {"line break in the login", [](TfrmMain& w) { w.edtLogin->setText("bob\nnext"); }, kLineBreak,
         [](TfrmMain& w) { EXPECT_EQ(w.edtLogin->text(), "bob"); }},
        {"line break in the password", [](TfrmMain& w) { w.edtPw->setText("pa\r\nss"); }, kLineBreak,
         [](TfrmMain& w) { EXPECT_EQ(w.edtPw->text(), "******"); }},
        {"line break in the URL", [](TfrmMain& w) { w.edtURL->setText("https://b.example\r"); }, kLineBreak,
         [](TfrmMain& w) { EXPECT_EQ(w.edtURL->text(), "https://b.example"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeInfoFile(standardGroups(), standardItems());
        openShown();
        const auto before = reread();
        editItem(0, 1);
        window->edtURL->setText("https://new.example");
        c.type(*window);
        fake.messages.clear();
        window->modifyMode().btnChgClick();

        // Exactly one inform per refusal; for the description case only the mention of the end tag
        // is checked.
        ASSERT_EQ(fake.messages.informed.size(), 1u);
        if (c.message)
            EXPECT_EQ(fake.messages.informed[0], c.message);
        else
            EXPECT_NE(fake.messages.informed[0].find("</Dscp>"), std::string::npos);
        EXPECT_TRUE(window->cbModify->isChecked()) << "the user can put it right";
        c.check(*window);
        const TDetail& r = record(0, 1);
        EXPECT_EQ(r.Login, "bob");
        EXPECT_EQ(r.Password, "secret2");
        EXPECT_EQ(r.URL, "https://b.example");
        // Mail B was stored with no description lines, so an empty vector shows the record
        // untouched.
        EXPECT_EQ(r.Dscp, std::vector<std::string>{});
        EXPECT_EQ(find(*reread(), "Mail B")->URL, "https://b.example");
        // The same item count read back shows that the refusal dropped nothing from the file.
        EXPECT_EQ(reread()->DetailCount, before->DetailCount);
    }
}

// After the refusal the mode stays on; once the tag line is replaced, leaving the field commits
// all three lines.
TEST_F(ModifyMode, ARefusedDescriptionLineCanBeChangedAndThenStored)
{
    editItem(0, 1);
    window->memoDscp->setFocus();
    window->memoDscp->setPlainText("keep me\n</Dscp>\nand me");
    window->edtURL->setFocus();
    ASSERT_EQ(fake.messages.informed.size(), 1u);
    ASSERT_TRUE(window->cbModify->isChecked());

    window->memoDscp->setFocus();
    window->memoDscp->setPlainText(window->memoDscp->toPlainText().replace("</Dscp>", "end"));
    window->edtKeyword->setFocus();
    EXPECT_FALSE(window->cbModify->isChecked());
    EXPECT_EQ(find(*reread(), "Mail B")->Dscp, (std::vector<std::string>{"keep me", "end", "and me"}));
}

// A refused edit is never dropped: whatever tries to take the item away
// (a click on another node, an arrow key, the close box) is refused with one
// message, and the typed text stays for the user to put right.
TEST_F(ModifyMode, ARefusedEditKeepsTheNodeAndTheWindowWithOneMessage)
{
    // The typed description holds an end-tag line, so each way out is refused the first time it is
    // tried.
    const QString typed = QStringLiteral("keep me\n</Dscp>\nand me");
    const struct {
        const char* name;
        std::function<bool(ModifyMode&)> leave; // true when the window went
    } attempts[] = {
        {"click on another node",
         [](ModifyMode& t) {
             QTreeView* tree = t.window->treCntn;
             // The click goes to the centre of Mail C's rectangle, which exists only because group
             // 0 is expanded below.
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                               tree->visualRect(t.item(0, 2)).center());
             return false;
         }},
        {"arrow key in the tree",
         [](ModifyMode& t) {
             t.window->treCntn->setFocus();
             QTest::keyClick(t.window->treCntn, Qt::Key_Down);
             return false;
         }},
        {"close box", [](ModifyMode& t) { return t.window->close(); }},
    };
    for (const auto& a : attempts) {
        SCOPED_TRACE(a.name);
        writeInfoFile(standardGroups(), standardItems());
        openShown();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Expanding group 0 gives Mail C a visible rectangle for the click, and a row below Mail B
        // for the Down key to move to.
        setExpanded(group(0), true);
        editItem(0, 1);
        window->memoDscp->setFocus();
        window->memoDscp->setPlainText(typed);
        fake.messages.clear();

        // QWidget::close returns false when the close is refused, so all three attempts must
        // report the window still there.
        EXPECT_FALSE(a.leave(*this));
        ASSERT_EQ(fake.messages.informed.size(), 1u);
        EXPECT_NE(fake.messages.informed[0].find("</Dscp>"), std::string::npos);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(current(), item(0, 1));
        EXPECT_TRUE(isSelected(item(0, 1)));
        EXPECT_FALSE(isSelected(item(0, 2)));
        EXPECT_TRUE(window->cbModify->isChecked());
        EXPECT_EQ(window->memoDscp->toPlainText(), typed);
        EXPECT_EQ(window->lblLogin->text(), "bob");
        EXPECT_EQ(find(*reread(), "Mail B")->Dscp, std::vector<std::string>{});

        // Put right, the same way out stores it.
        window->memoDscp->setPlainText(QStringLiteral("keep me\nand me"));
        // The same attempt now succeeds: only the close box reports the window gone, while the
        // other two move the current node to Mail C, still with one message in total.
        const bool closed = a.leave(*this);
        EXPECT_FALSE(window->cbModify->isChecked());
        EXPECT_EQ(find(*reread(), "Mail B")->Dscp, (std::vector<std::string>{"keep me", "and me"}));
        EXPECT_EQ(closed, std::string(a.name) == "close box");
        if (!closed) {
            EXPECT_EQ(current(), item(0, 2));
        }
        EXPECT_EQ(fake.messages.informed.size(), 1u);
    }
}

// A refusal that puts the field back does not hold the selection for ever:
// the next change stores what is left.
TEST_F(ModifyMode, AfterAnEmptyLoginIsPutBackTheNextChangeStoresTheRest)
{
    // The refused empty login puts the field back to bob but keeps the typed URL and the
    // selection; the second select then commits the URL and moves on without a new message.
    editItem(0, 1);
    window->edtLogin->clear();
    window->edtURL->setText("https://typed.example");
    select(item(0, 2));
    EXPECT_EQ(fake.messages.informed, (std::vector<std::string>{kEmptyFields}));
    EXPECT_EQ(current(), item(0, 1));
    EXPECT_EQ(window->edtLogin->text(), "bob");
    EXPECT_EQ(window->edtURL->text(), "https://typed.example");

    select(item(0, 2));
    EXPECT_EQ(fake.messages.informed.size(), 1u);
    EXPECT_EQ(current(), item(0, 2));
    EXPECT_EQ(window->lblLogin->text(), "carol");
    EXPECT_EQ(record(0, 1).URL, "https://typed.example");
}

TEST_F(ModifyMode, RefusedAfterYesStaysInModifyMode)
{
    editItem(0, 1);
    window->edtLogin->clear();
    window->edtURL->setText("https://typed.example");
    // Yes does not skip the checks: the empty login is refused after the question, so both
    // messages appear in that order and the record keeps its URL.
    fake.messages.answers = {true};
    window->modifyMode().Label2Click();

    EXPECT_EQ(fake.messages.all, (std::vector<std::string>{"Change the info anyway?", kEmptyFields}));
    EXPECT_TRUE(window->cbModify->isChecked());
    EXPECT_TRUE(fieldsShown());
    EXPECT_EQ(window->edtLogin->text(), "bob");
    EXPECT_EQ(window->edtURL->text(), "https://typed.example");
    EXPECT_EQ(record(0, 1).URL, "https://b.example");
}

// The fields hold what is stored in full; a commit of one field writes the
// others back as they were.
TEST_F(ModifyMode, LongValuesSurviveACommitOfAnotherField)
{
    // Both lengths exceed 32767, the default maximum length of a QLineEdit.
    const std::string longPassword(33000, 'p');
    const std::string longURL = "https://long.example/" + std::string(40000, 'u');
    writeInfoFile({"Web Mail"}, {{"Web Mail", "Long", "login", longPassword, longURL, {}}});
    open();
    window->show();
    // Runs first with the password masked and then shown on the same window, changing only the
    // login each time; the sizes read back must equal the originals.
    for (bool showPassword : {false, true}) {
        SCOPED_TRACE(showPassword ? "password shown" : "password masked");
        window->cbShowPw->setChecked(showPassword);
        // Selecting the group first makes the following editItem a real change of node, so the
        // item's fields are loaded again.
        select(group(0));
        editItem(0, 0);
        window->edtLogin->setText(showPassword ? "login2" : "login1");
        window->modifyMode().btnChgClick();
        const auto tables = reread();
        const TDetail* stored = find(*tables, "Long");
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->Login, showPassword ? "login2" : "login1");
        EXPECT_EQ(stored->Password.size(), longPassword.size());
        EXPECT_EQ(stored->URL.size(), longURL.size());
    }
}

// With "Show password" off the field shows the mask: however the field is
// entered, typing replaces the whole mask instead of extending it.
TEST_F(ModifyMode, TypingIntoTheMaskedPasswordReplacesTheMask)
{
    // A click puts the caret where it falls, here after the mask.
    editItem(0, 1);
    // The click lands 5 pixels from the right edge, after the mask text, and "Z9" must replace the
    // whole mask rather than extend it.
    QTest::mouseClick(window->edtPw, Qt::LeftButton, {}, QPoint(window->edtPw->width() - 5, 10));
    settle();
    ASSERT_TRUE(window->edtPw->hasFocus());
    QTest::keyClicks(window->edtPw, "Z9");
    window->modifyMode().btnChgClick();
    EXPECT_EQ(record(0, 1).Password, "Z9");
    EXPECT_EQ(find(*reread(), "Mail B")->Password, "Z9");

    // Entered and left untouched, the mask keeps the password.
    editItem(0, 2);
    // A click inside the field with no typing afterwards; the commit must keep secret3.
    QTest::mouseClick(window->edtPw, Qt::LeftButton, {}, QPoint(60, 10));
    settle();
    window->modifyMode().btnChgClick();
    EXPECT_EQ(record(0, 2).Password, "secret3");
}

// Clicking the box itself after typing asks, exactly as clicking its label.
TEST_F(ModifyMode, ClickingTheBoxOrItsLabelAsksTheSameQuestion)
{
    const struct {
        const char* name;
        std::function<void(ModifyMode&)> click;
    } targets[] = {
        {"box", [](ModifyMode& t) { QTest::mouseClick(t.window->cbModify, Qt::LeftButton); }},
        {"label", [](ModifyMode& t) { QTest::mouseClick(t.window->Label2, Qt::LeftButton); }},
    };
    // Each target is tried with Yes and with No on a fresh window, with "robert" typed by real key
    // clicks; either answer ends modify mode, Yes stores robert and No puts bob back.
    for (const auto& t : targets) {
        for (const bool yes : {true, false}) {
            SCOPED_TRACE(std::string(t.name) + (yes ? ", Yes" : ", No"));
            writeInfoFile(standardGroups(), standardItems());
            openShown();
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
            editItem(0, 1);
            QTest::mouseClick(window->edtLogin, Qt::LeftButton);
            window->edtLogin->selectAll();
            QTest::keyClicks(window->edtLogin, "robert");
            fake.messages.clear();
            fake.messages.answers = {yes};
            t.click(*this);
            settle();

            EXPECT_EQ(fake.messages.asked, std::vector<std::string>{"Change the info anyway?"});
            EXPECT_FALSE(window->cbModify->isChecked());
            EXPECT_EQ(window->lblLogin->text(), yes ? "robert" : "bob");
            EXPECT_EQ(find(*reread(), "Mail B")->Login, yes ? "robert" : "bob");
        }
    }
}

// The enabled states follow what a commit stores, not only a change of node.
TEST_F(ModifyMode, ACommitSetsTheCopyAndGoStates)
{
    // Shop X is stored with an empty URL, so Go starts disabled; the commit of a URL enables Go
    // and URL copy, and clearing it disables them again.
    editItem(1, 0); // stored without a URL
    ASSERT_FALSE(window->btnLch->isEnabled());
    window->edtURL->setText("https://x.example");
    window->modifyMode().btnChgClick();
    EXPECT_TRUE(window->btnLch->isEnabled());
    EXPECT_TRUE(window->mnuURLCopy->isEnabled());
    EXPECT_TRUE(window->btnLgnCpy->isEnabled());

    // Ticking the box again is needed because the previous commit ended modify mode.
    window->cbModify->setChecked(true);
    window->edtURL->clear();
    window->modifyMode().btnChgClick();
    EXPECT_FALSE(window->btnLch->isEnabled());
    EXPECT_FALSE(window->mnuURLCopy->isEnabled());
}

TEST_F(ModifyMode, TickingShowPasswordReplacesATypedPassword)
{
    editItem(0, 1);
    window->edtPw->setText("typed");
    // Label3Click toggles Show password, which refills the password field from the record and
    // discards "typed", so the commit stores secret2.
    window->detailView().Label3Click();
    EXPECT_EQ(window->edtPw->text(), "secret2");
    window->modifyMode().btnChgClick();
    EXPECT_EQ(record(0, 1).Password, "secret2");
}

} // namespace
