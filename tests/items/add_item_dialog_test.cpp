/*
 * Tests the add-item dialog on its own, with a fake platform that records beeps, questions and
 * notices and supplies scripted answers. The fixture names a group and shows the dialog, which
 * runs FormActivate. Each test then types into the fields and presses OK, Cancel, Clear or Random,
 * or sends keys and close requests. It checks visibility, the dialog result, InputPending and the
 * messages. OK refuses missing required fields and input the info file could not store, and Cancel
 * and the close box ask before discarding typed input.
 */
#include "items/tfrm_add_item.h"
#include "storage/item_rules.h"
#include "tools/tfrm_pw_gen.h"

#include "support/fake_platform.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QApplication>
#include <QShowEvent>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

namespace {

class AddItemDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // groupName is set before show, since opening copies it into lblGroup.
        dialog.groupName = "Mail";
        dialog.show(); // opening runs FormActivate
    }
    void type(const char* title, const char* login, const char* password)
    {
        dialog.edtTitle->setText(QString::fromLatin1(title));
        dialog.edtLogin->setText(QString::fromLatin1(login));
        dialog.edtPw->setText(QString::fromLatin1(password));
    }

    // fake is declared first, so it is built before the dialog that takes its platform.
    FakePlatform fake;
    TfrmAddItem dialog{fake.platform};
};

TEST_F(AddItemDialog, OpeningClearsTheFieldsAndShowsTheGroup)
{
    type("t", "l", "p");
    dialog.edtURL->setText("u");
    dialog.memoDscp->setPlainText("d");
    // Hiding and showing again is a new opening: FormActivate clears every field and shows the new
    // group.
    dialog.hide();
    dialog.groupName = "Bank";
    dialog.show();
    EXPECT_EQ(dialog.lblGroup->text(), "Bank");
    for (QLineEdit* field : {dialog.edtTitle, dialog.edtLogin, dialog.edtPw, dialog.edtURL})
        EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(dialog.memoDscp->toPlainText().isEmpty());
    EXPECT_TRUE(dialog.InputPending);
    EXPECT_EQ(dialog.windowTitle(), "Add Item");
}

// A show that the window system sends (the window restored from its icon)
// is no new opening: what was typed, a generated password too, stays.
TEST_F(AddItemDialog, AShowFromTheWindowSystemKeepsWhatWasTyped)
{
    type("t", "l", "generated");
    dialog.edtURL->setText("u");
    dialog.memoDscp->setPlainText("d");
    // Marked as spontaneous, the show event counts as one from the window system rather than a new
    // opening.
    QShowEvent restored;
    QSpontaneKeyEvent::setSpontaneous(&restored);
    QCoreApplication::instance()->notify(&dialog, &restored); // sendEvent would clear the mark
    EXPECT_EQ(dialog.edtTitle->text(), "t");
    EXPECT_EQ(dialog.edtLogin->text(), "l");
    EXPECT_EQ(dialog.edtPw->text(), "generated");
    EXPECT_EQ(dialog.edtURL->text(), "u");
    EXPECT_EQ(dialog.memoDscp->toPlainText(), "d");
}

// A group name that looks like markup is shown as typed, every character.
TEST_F(AddItemDialog, TheGroupNameIsShownAsTyped)
{
    dialog.hide();
    const QString name = QStringLiteral("<b>Bank</b> &amp; <i>Co</i>");
    dialog.groupName = name;
    dialog.show();
    EXPECT_EQ(dialog.lblGroup->text(), name);
    // The size hint must fit the full width of every character of the name taken as plain text.
    EXPECT_GE(dialog.lblGroup->sizeHint().width(), dialog.lblGroup->fontMetrics().horizontalAdvance(name));
}

TEST_F(AddItemDialog, OkNeedsTitleLoginAndPassword)
{
    // Each case leaves at least one of title, login and password empty; the last case leaves all
    // three empty.
    const std::array<const char*, 3> missing[] = {{"", "l", "p"}, {"t", "", "p"}, {"t", "l", ""}, {"", "", ""}};
    for (const auto& [title, login, password] : missing) {
        fake.messages.clear();
        type(title, login, password);
        dialog.edtURL->setText("kept url");
        dialog.btnOKClick();
        // Each refusal beeps, shows the message and keeps the dialog open with its input, the URL
        // included.
        EXPECT_EQ(fake.messages.all, (std::vector<std::string>{"<beep>", TfrmAddItem::EmptyFieldsMessage}));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.InputPending);
        EXPECT_EQ(dialog.edtTitle->text(), title);
        EXPECT_EQ(dialog.edtURL->text(), "kept url");
    }
}

TEST_F(AddItemDialog, OkAcceptsSingleBlanksAndClosesWithoutAQuestion)
{
    // One blank counts as input, since nothing is trimmed.
    type(" ", " ", " ");
    dialog.btnOKClick();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.InputPending);
    EXPECT_TRUE(fake.messages.all.empty());
    EXPECT_EQ(dialog.edtTitle->text(), " "); // the caller reads it as typed
}

TEST_F(AddItemDialog, CancelWithoutRequiredInputClosesAtOnce)
{
    struct Case {
        const char *url, *description;
    };
    // A URL or description alone brings no question, so each case closes at once as Rejected; show
    // reopens the dialog for the next case.
    for (const Case& c : {Case{"", ""}, Case{"https://x", ""}, Case{"", "some\nlines"}}) {
        dialog.show();
        dialog.edtURL->setText(c.url);
        dialog.memoDscp->setPlainText(c.description);
        dialog.btnCancelClick();
        EXPECT_FALSE(dialog.isVisible()) << c.url << c.description;
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_TRUE(fake.messages.all.empty());
}

TEST_F(AddItemDialog, CancelWithInputAsksBeforeDiscarding)
{
    dialog.edtTitle->setText("only a title");
    // Answering no to the discard question keeps the dialog open with its text; answering yes
    // closes it as Rejected.
    fake.messages.answers = {false};
    dialog.btnCancelClick();
    EXPECT_EQ(fake.messages.all, (std::vector<std::string>{"<beep>", TfrmAddItem::DiscardQuestion}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.InputPending);
    EXPECT_EQ(dialog.edtTitle->text(), "only a title");

    fake.messages.answers = {true};
    dialog.btnCancelClick();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(AddItemDialog, TheCloseBoxAsksLikeCancelAndEscapeOrEnterDoNothing)
{
    dialog.edtPw->setText("p");
    // In a field, Escape and Return neither close the dialog nor ask.
    QTest::keyClick(dialog.edtPw, Qt::Key_Escape);
    QTest::keyClick(dialog.edtPw, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(fake.messages.all.empty());

    fake.messages.answers = {false};
    // close() with a typed password asks the same question as Cancel.
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(fake.messages.asked, std::vector<std::string>{TfrmAddItem::DiscardQuestion});

    fake.messages.answers = {true};
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Enter presses the button that has the focus, as Space does; in a field it
// does nothing (above).
TEST_F(AddItemDialog, EnterPressesTheFocusedButton)
{
    dialog.edtTitle->setText("t");
    dialog.btnClear->setFocus();
    // Return on Clear empties the fields and keeps the dialog open.
    QTest::keyClick(dialog.btnClear, Qt::Key_Return);
    EXPECT_TRUE(dialog.edtTitle->text().isEmpty());
    EXPECT_TRUE(dialog.isVisible());

    dialog.edtTitle->setText("t");
    fake.messages.answers = {false};
    dialog.btnCancel->setFocus();
    // Key_Enter, the keypad key, works like Return on the focused Cancel button.
    QTest::keyClick(dialog.btnCancel, Qt::Key_Enter);
    EXPECT_EQ(fake.messages.asked, std::vector<std::string>{TfrmAddItem::DiscardQuestion});
    EXPECT_TRUE(dialog.isVisible());

    type("t", "l", "p");
    dialog.btnOK->setFocus();
    QTest::keyClick(dialog.btnOK, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(AddItemDialog, ClearAllEmptiesTheFieldsOnly)
{
    type("t", "l", "p");
    dialog.edtURL->setText("u");
    dialog.memoDscp->setPlainText("d");
    dialog.btnClearClick();
    for (QLineEdit* field : {dialog.edtTitle, dialog.edtLogin, dialog.edtPw, dialog.edtURL})
        EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(dialog.memoDscp->toPlainText().isEmpty());
    EXPECT_EQ(dialog.lblGroup->text(), "Mail");
    EXPECT_TRUE(dialog.InputPending);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(AddItemDialog, RandomTakesTheGeneratorsPasswordOrItsOldTextOnARefusal)
{
    TfrmPwGen generator(fake.platform);
    // Random calls this function, which here asks a real generator whose fields the test changes.
    dialog.passwordGenerator = [&] { return generator.GeneratePassword(); };
    dialog.btnRandomClick();
    const QString first = dialog.edtPw->text();
    // With its default limits the generator gives six to eight characters.
    EXPECT_GE(first.size(), 6);
    EXPECT_LE(first.size(), 8);
    EXPECT_EQ(generator.edtPw->text(), first); // the generator window shows it too

    // A non-numeric minimum makes the generator refuse with LengthError. The field then shows the
    // generator's previous password, not the text typed in the dialog.
    generator.edtMin->setText("abc");
    dialog.edtPw->setText("typed");
    dialog.btnRandomClick();
    EXPECT_EQ(fake.messages.informed, std::vector<std::string>{TfrmPwGen::LengthError});
    EXPECT_EQ(dialog.edtPw->text(), first);

    // The generator's limit holds for Random too.
    fake.messages.clear();
    generator.edtMin->setText("6");
    // A maximum of ten million is refused with TooLongError, again leaving the previous password.
    generator.edtMax->setText("10000000");
    dialog.btnRandomClick();
    EXPECT_EQ(fake.messages.informed, std::vector<std::string>{TfrmPwGen::TooLongError});
    EXPECT_EQ(dialog.edtPw->text(), first);
}

TEST_F(AddItemDialog, DescriptionLinesInOrderAndUnaltered)
{
    // An empty memo gives no lines at all, not one empty line.
    EXPECT_TRUE(dialog.descriptionLines().empty());
    // The text is split at each line break. An empty line and a trailing break each give an empty
    // entry, and blanks, the no-break one too, stay.
    dialog.memoDscp->setPlainText(QString::fromUtf8("one\n\nthree \u00a0no-break\n"));
    EXPECT_EQ(dialog.descriptionLines(),
              (std::vector<std::string>{"one", "", "three \u00a0no-break", ""}));
}

// Input the info file could not read back would make every later save fail:
// it is refused at OK, with the input kept.
TEST_F(AddItemDialog, OkRefusesLineBreaksAndTheDescriptionsEndLine)
{
    struct Case {
        const char *title, *url, *description, *message;
    };
    // A line break or carriage return in a one-line field gets the shared line-break refusal. A
    // description line that is exactly </DSCP> gets the dialog's own message.
    const Case cases[] = {
        {"two\nlines", "", "", RefusalMessage(Refusal::LineBreak)},
        {"t", "https://x\r", "", RefusalMessage(Refusal::LineBreak)},
        {"t", "", "fine\n</DSCP>\nmore", TfrmAddItem::UnstorableLineMessage},
    };
    for (const Case& c : cases) {
        fake.messages.clear();
        type(c.title, "l", "p");
        dialog.edtURL->setText(c.url);
        dialog.memoDscp->setPlainText(c.description);
        dialog.btnOKClick();
        EXPECT_EQ(fake.messages.informed, std::vector<std::string>{c.message}) << c.title << c.url;
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.InputPending);
        EXPECT_EQ(dialog.edtTitle->text(), c.title);
    }
    // The tag inside a longer line passes, and with a one-line title and no URL, OK closes the
    // dialog.
    dialog.memoDscp->setPlainText("</Dscp> is fine inside a line");
    dialog.edtTitle->setText("t");
    dialog.edtURL->clear();
    dialog.btnOKClick();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(AddItemDialog, TabRunsThroughTheFieldsThenTheButtons)
{
    QWidget* expected[] = {dialog.edtTitle, dialog.edtLogin, dialog.edtPw,     dialog.edtURL,   dialog.memoDscp,
                           dialog.btnOK,    dialog.btnCancel, dialog.btnClear, dialog.btnRandom};
    QWidget* w = expected[0];
    // Walks the focus chain from the title, skipping widgets that take no tab focus, such as
    // labels.
    for (size_t i = 1; i < std::size(expected); ++i) {
        w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus))
            w = w->nextInFocusChain();
        EXPECT_EQ(w, expected[i]) << i;
    }
}

} // namespace

namespace {

// Each caption stands level with its field.
TEST_F(AddItemDialog, EachCaptionStandsLevelWithItsField)
{
    for (QLineEdit* field : {dialog.edtTitle, dialog.edtLogin, dialog.edtPw, dialog.edtURL}) {
        // A field's caption is the label whose buddy it is; that label must exist and share the
        // field's top edge.
        QLabel* caption = nullptr;
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->buddy() == field)
                caption = label;
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->y(), field->y()) << caption->text().toStdString();
    }
}

} // namespace
