#include "item_window_fixture.h"

#include "storage/item_store.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using ClipboardCommands = ItemWindowTest;

TEST_F(ClipboardCommands, PasswordCopiesCopyTheStoredPasswordNeverTheMask)
{
    open();
    select(item(0, 0));
    ASSERT_EQ(window->lblPw->text(), "******");
    for (QAction* entry : {window->mnuPwCopy, window->mnuCopyPw}) {
        fake.clipboard.value.clear();
        entry->trigger();
        EXPECT_EQ(fake.clipboard.value, "secret1");
    }
    fake.clipboard.value.clear();
    QTest::mouseClick(window->btnPwCpy, Qt::LeftButton);
    EXPECT_EQ(fake.clipboard.value, "secret1");

    // In modify mode, typed but not committed: still the stored password.
    window->cbModify->setChecked(true);
    window->edtPw->setText("typed");
    window->clipboardCommands().mnuPwCopyClick();
    EXPECT_EQ(fake.clipboard.value, "secret1");
}

// The password copy reads the shown item's record in the store, never a
// field: it stays with the item when one before it goes and after a click on
// empty space leaves no node selected (the panel still shows the item).
TEST_F(ClipboardCommands, ThePasswordCopyReadsTheShownItemFromTheStore)
{
    open();
    setExpanded(group(0), true);
    select(item(0, 2)); // Mail C: carol, secret3
    window->edtHide->setText("not the stored password");
    window->btnPwCpy->click();
    EXPECT_EQ(fake.clipboard.value, "secret3");

    ASSERT_TRUE(window->store().removeItem(window->FindDetailByNode(item(0, 0)), fake.messages));
    ASSERT_EQ(window->lblLogin->text(), "carol");
    fake.clipboard.value.clear();
    window->mnuCopyPw->trigger();
    EXPECT_EQ(fake.clipboard.value, "secret3");

    const QRect empty = window->treCntn->viewport()->rect();
    QTest::mouseClick(window->treCntn->viewport(), Qt::LeftButton, {}, QPoint(20, empty.bottom() - 5));
    ASSERT_FALSE(window->selectedNode().isValid());
    fake.clipboard.value.clear();
    window->mnuCopyPw->trigger();
    EXPECT_EQ(fake.clipboard.value, "secret3");
    window->cbShowPw->setChecked(true);
    EXPECT_EQ(window->lblPw->text(), "secret3");
}

// A click on a copy button takes the focus: leaving the field being edited
// commits the item first, so the copy reads what was just stored.
TEST_F(ClipboardCommands, ACopyButtonClickedWhileEditingCopiesTheCommittedValue)
{
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    select(item(0, 0));
    window->cbModify->setChecked(true);

    window->edtPw->setFocus();
    window->edtPw->setText("typed pw");
    QTest::mouseClick(window->btnPwCpy, Qt::LeftButton);
    EXPECT_FALSE(window->cbModify->isChecked());
    EXPECT_EQ(fake.clipboard.value, "typed pw");
    EXPECT_EQ(tables().Details[1].Password, "typed pw");

    window->cbModify->setChecked(true);
    window->edtLogin->setFocus();
    window->edtLogin->setText("typed login");
    QTest::mouseClick(window->btnLgnCpy, Qt::LeftButton);
    EXPECT_EQ(fake.clipboard.value, "typed login");
    EXPECT_EQ(tables().Details[1].Login, "typed login");
    EXPECT_EQ(reread()->Details[1].Login, "typed login");
}

TEST_F(ClipboardCommands, LoginAndUrlCopies)
{
    open();
    select(item(0, 1)); // Mail B: bob, b.example
    window->clipboardCommands().btnLgnCpyClick();
    EXPECT_EQ(fake.clipboard.value, "bob");
    EXPECT_EQ(window->edtLogin->selectedText(), "bob"); // the whole field stays selected
    window->clipboardCommands().mnuURLCopyClick();
    EXPECT_EQ(fake.clipboard.value, "b.example");
    window->mnuCopyLogin->trigger();
    EXPECT_EQ(fake.clipboard.value, "bob");
}

// An empty field copies nothing: the clipboard keeps what it held.
TEST_F(ClipboardCommands, EmptyValuesLeaveTheClipboardAlone)
{
    open();
    select(item(1, 0)); // Shop X has no URL
    // No command stores an empty login any more; the copy must still cope.
    const_cast<ItemTables&>(window->tables()).Details[window->FindDetailByNode(item(1, 0))].Login.clear();
    select(item(0, 0));
    select(item(1, 0));
    EXPECT_FALSE(window->btnLgnCpy->isEnabled());
    EXPECT_TRUE(window->mnuCopyLogin->isEnabled());
    EXPECT_FALSE(window->btnLch->isEnabled());
    EXPECT_TRUE(window->mnuGoURL->isEnabled());

    fake.clipboard.value = "earlier";
    window->mnuCopyLogin->trigger();
    window->clipboardCommands().mnuURLCopyClick();
    EXPECT_EQ(fake.clipboard.value, "earlier");
    EXPECT_EQ(fake.clipboard.copies, 0);

    // The tray's Go hands the empty text over unchanged and reports nothing.
    fake.shell.result = false;
    window->mnuGoURL->trigger();
    EXPECT_EQ(fake.shell.opened, std::vector<QString>{QString()});
    EXPECT_TRUE(fake.messages.all.empty());
}

TEST_F(ClipboardCommands, TrayCopiesWorkWhileTheWindowIsMinimized)
{
    open();
    select(item(0, 2));
    window->showMinimized();
    QCoreApplication::processEvents();
    window->mnuCopyPw->trigger();
    EXPECT_EQ(fake.clipboard.value, "secret3");
    window->mnuCopyLogin->trigger();
    EXPECT_EQ(fake.clipboard.value, "carol");
}

TEST_F(ClipboardCommands, EveryGoOpensTheAddressExactlyAsHeld)
{
    open();
    select(item(0, 1)); // "b.example": no scheme is added
    QTest::mouseClick(window->lblURL, Qt::LeftButton);
    window->clipboardCommands().btnLchClick();
    window->mnuURLGo->trigger();
    window->mnuGoURL->trigger();
    EXPECT_EQ(fake.shell.opened, std::vector<QString>(4, "b.example"));

    // In modify mode, Go opens the address as typed so far.
    fake.shell.opened.clear();
    window->cbModify->setChecked(true);
    window->edtURL->setText(" https://typed.example/ ");
    window->clipboardCommands().mnuURLGoClick();
    EXPECT_EQ(fake.shell.opened, std::vector<QString>{" https://typed.example/ "});
    EXPECT_EQ(tables().Details[window->FindDetailByNode(item(0, 1))].URL, "b.example");
}

TEST_F(ClipboardCommands, PasteAndClearChangeOnlyTheFieldUntilTheCommit)
{
    open();
    const QByteArray before = infoBytes();
    select(item(0, 0));
    window->cbModify->setChecked(true);
    EXPECT_TRUE(window->mnuPwClear->isEnabled());
    EXPECT_TRUE(window->mnuLoginPaste->isEnabled());

    window->clipboardCommands().mnuPwClearClick();
    EXPECT_TRUE(window->edtPw->text().isEmpty());

    fake.clipboard.value = "NEW";
    window->edtLogin->setText("alice");
    window->edtLogin->setSelection(1, 3); // "lic"
    window->clipboardCommands().mnuLoginPasteClick();
    EXPECT_EQ(window->edtLogin->text(), "aNEWe");
    window->edtURL->setCursorPosition(0);
    window->clipboardCommands().mnuURLPasteClick();
    EXPECT_EQ(window->edtURL->text(), "NEWhttps://a.example");
    window->clipboardCommands().mnuURLClearClick();
    window->clipboardCommands().mnuLoginClearClick();
    EXPECT_TRUE(window->edtURL->text().isEmpty());
    EXPECT_TRUE(window->edtLogin->text().isEmpty());

    EXPECT_EQ(infoBytes(), before);
    EXPECT_EQ(fake.clipboard.copies, 0);
    const TDetail& stored = tables().Details[window->FindDetailByNode(item(0, 0))];
    EXPECT_EQ(stored.Login, "alice");
    EXPECT_EQ(stored.URL, "https://a.example");
}

} // namespace
