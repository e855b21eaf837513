// Files written on Windows in their own code page, opened with that code
// page chosen: the window shows, copies, stores and searches their own
// characters, and refuses what the code page cannot keep.
#include "item_window_fixture.h"

#include "support/code_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

struct CodePageCase {
    const char* name;
    std::string group, title, login, password; // as written on Windows
    QString groupShown, titleShown, loginShown, passwordShown;
    std::string brokenLine;   // a description line with bytes the code page lacks
    QString unheld;           // a character the code page has no bytes for
    std::string trapTitle;    // holds the keyword's byte only as a second byte
    QString trapKeyword;
    QString trapResult;       // "0/0" where the rule on second bytes applies
};

const std::vector<CodePageCase>& cases()
{
    static const std::vector<CodePageCase> list = {
        {"GBK", bytes({0xCD, 0xF8, 0xD5, 0xBE}), bytes({0xD6, 0xD0, 0xCE, 0xC4}), bytes({0xCD, 0xF5}),
         bytes({0xC3, 0xDC, 0xC2, 0xEB}), QStringLiteral("网站"), QStringLiteral("中文"),
         QStringLiteral("王"), QStringLiteral("密码"), bytes({'x', 0xFF, 0x81, 'y'}),
         QStringLiteral("\U0001F511"), bytes({0x81, 0x40}), QStringLiteral("@"), QStringLiteral("0/0")},
        {"windows-1252", "Sites", bytes({'C', 'a', 'f', 0xE9}), bytes({'J', 0xFC, 'r', 'g', 'e', 'n'}),
         bytes({0x80, 'u', 'r', 'o'}), QStringLiteral("Sites"), QStringLiteral("Café"),
         QStringLiteral("Jürgen"), QStringLiteral("€uro"), bytes({'x', 0x81, 0x8D, 'y'}),
         QStringLiteral("中"), bytes({'a', 0xFC, 'b'}), QStringLiteral("ü"), QStringLiteral("1/1")},
        {"Shift_JIS", bytes({0x83, 0x54, 0x83, 0x43, 0x83, 0x67}), bytes({0x93, 0xFA, 0x96, 0x7B}),
         bytes({0x82, 0xA0}), bytes({0x83, 0x5C, 0x83, 0x74, 0x83, 0x67}), QStringLiteral("サイト"),
         QStringLiteral("日本"), QStringLiteral("あ"), QStringLiteral("ソフト"), bytes({'x', 0x82}),
         QStringLiteral("한"), bytes({0x83, 0x5C}), QStringLiteral("\\"), QStringLiteral("0/0")},
        {"UTF-8", "Sites", bytes({0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87}), bytes({0xC3, 0xA9}),
         bytes({0xF0, 0x9F, 0x94, 0x91}), QStringLiteral("Sites"), QStringLiteral("中文"),
         QStringLiteral("é"), QStringLiteral("\U0001F511"), bytes({'x', 0xC3, 'y'}),
         QString(QChar(char16_t(0xD800))), bytes({'a', 0xE2, 0x82, 0xAC}), QStringLiteral("€"),
         QStringLiteral("1/1")},
    };
    return list;
}

class CodePageWindow : public ItemWindowTest {
protected:
    void open(const CodePageCase& c)
    {
        ItemWindowTest::open({c.group}, {{c.group, c.title, c.login, c.password, "https://a.example",
                                          {"first", c.brokenLine}},
                                         {c.group, c.trapTitle, "l", "p", "", {}}});
    }
    // The windows of one case go before the next case opens its own; the
    // main window takes its dialogs with it.
    void closeWindows()
    {
        window.reset();
    }
};

TEST_F(CodePageWindow, ShowsAndCopiesTheFilesOwnCharacters)
{
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        ScopedCodePage codePage(c.name);
        open(c);
        EXPECT_EQ(text(group(0)), c.groupShown);
        EXPECT_EQ(text(item(0, 0)), c.titleShown);
        select(item(0, 0));
        EXPECT_EQ(window->lblLogin->text(), c.loginShown);
        window->cbShowPw->setChecked(true);
        EXPECT_EQ(window->lblPw->text(), c.passwordShown);

        window->clipboardCommands().btnLgnCpyClick();
        EXPECT_EQ(fake.clipboard.value, c.loginShown);
        window->cbShowPw->setChecked(false);
        window->clipboardCommands().btnPwCpyClick();
        EXPECT_EQ(fake.clipboard.value, c.passwordShown);
        closeWindows();
    }
}

// A commit rewrites every field of the item: those the user left alone
// keep their bytes, also bytes that are no text in the code page.
TEST_F(CodePageWindow, ACommitKeepsTheUntouchedFieldsByteForByte)
{
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        ScopedCodePage codePage(c.name);
        open(c);
        select(item(0, 0));
        window->cbModify->setChecked(true);
        window->edtURL->setText(QStringLiteral("https://b.example/") + c.titleShown);
        window->modifyMode().btnChgClick();
        ASSERT_FALSE(window->cbModify->isChecked());

        const auto back = reread();
        ASSERT_EQ(back->DetailCount, 2);
        const TDetail& d = back->Details[1];
        EXPECT_EQ(d.Group, c.group);
        EXPECT_EQ(d.Title, c.title);
        EXPECT_EQ(d.Login, c.login);
        EXPECT_EQ(d.Password, c.password);
        EXPECT_EQ(d.URL, "https://b.example/" + c.title); // typed, in the code page
        EXPECT_EQ(d.Dscp, (std::vector<std::string>{"first", c.brokenLine}));
        EXPECT_TRUE(fake.messages.all.empty());
        closeWindows();
    }
}

TEST_F(CodePageWindow, ACharacterTheCodePageLacksIsRefusedNeverStoredAsAStandIn)
{
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        ScopedCodePage codePage(c.name);
        open(c);
        const QByteArray before = infoBytes();
        select(item(0, 0));

        // Typed in modify mode: the commit refuses and names the field.
        window->cbModify->setChecked(true);
        window->edtLogin->setText(c.loginShown + c.unheld);
        window->modifyMode().btnChgClick();
        ASSERT_EQ(fake.messages.informed.size(), 1u);
        EXPECT_NE(fake.messages.informed[0].find("Login Name"), std::string::npos);
        EXPECT_NE(fake.messages.informed[0].find(c.name), std::string::npos);
        EXPECT_TRUE(window->cbModify->isChecked());
        EXPECT_EQ(window->edtLogin->text(), c.loginShown + c.unheld); // as typed, to be changed
        EXPECT_EQ(tables().Details[1].Login, c.login);
        window->edtLogin->setText(c.loginShown);

        // In the description, too.
        fake.messages.clear();
        window->memoDscp->setPlainText(QStringLiteral("first\n") + c.unheld);
        window->modifyMode().btnChgClick();
        ASSERT_EQ(fake.messages.informed.size(), 1u);
        EXPECT_NE(fake.messages.informed[0].find("Description"), std::string::npos);

        // Pasted: nothing reaches the field.
        fake.messages.clear();
        fake.clipboard.value = QStringLiteral("x") + c.unheld;
        window->edtPw->setText(QStringLiteral("typed"));
        window->clipboardCommands().mnuPwPasteClick();
        EXPECT_EQ(window->edtPw->text(), "typed");
        ASSERT_EQ(fake.messages.informed.size(), 1u);
        EXPECT_NE(fake.messages.informed[0].find("Password"), std::string::npos);

        // Renamed in the tree.
        fake.messages.clear();
        window->groupCommands().treCntnEdited(item(0, 0), c.titleShown + c.unheld);
        EXPECT_EQ(text(item(0, 0)), c.titleShown);
        ASSERT_EQ(fake.messages.informed.size(), 1u);
        EXPECT_NE(fake.messages.informed[0].find("Title"), std::string::npos);

        // Searched for.
        fake.messages.clear();
        window->edtKeyword->setText(c.unheld);
        window->searchBox().btnSearchClick();
        EXPECT_EQ(fake.messages.informed.size(), 1u);
        EXPECT_TRUE(window->lblResult->text().isEmpty());

        EXPECT_EQ(infoBytes(), before);
        closeWindows();
    }
}

// The plain text of a description turns a no-break space into a blank;
// the lines stored keep it, so the check reads what is stored.
TEST_F(CodePageWindow, ANoBreakSpaceInADescriptionIsCheckedAsStored)
{
    ScopedCodePage codePage("GBK"); // has no no-break space
    open(cases()[0]);
    select(item(0, 0));
    window->cbModify->setChecked(true);
    window->memoDscp->setPlainText(QStringLiteral("a\u00A0b"));
    window->modifyMode().btnChgClick();
    ASSERT_EQ(fake.messages.informed.size(), 1u);
    EXPECT_NE(fake.messages.informed[0].find("Description"), std::string::npos);
    EXPECT_EQ(tables().Details[1].Dscp, (std::vector<std::string>{"first", cases()[0].brokenLine}));
    closeWindows();
}

TEST_F(CodePageWindow, AddedItemsAreStoredInTheCodePageOrRefused)
{
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        ScopedCodePage codePage(c.name);
        open(c);
        select(group(0));
        ASSERT_TRUE(addThroughDialog([&](TfrmAddItem& d) {
            d.edtTitle->setText(c.titleShown + QStringLiteral("2"));
            d.edtLogin->setText(c.loginShown);
            d.edtPw->setText(c.unheld);
            d.btnOKClick();
            EXPECT_TRUE(d.isVisible()); // refused: the dialog stays open
            EXPECT_EQ(fake.messages.beeps, 1);
            ASSERT_EQ(fake.messages.informed.size(), 1u);
            EXPECT_NE(fake.messages.informed[0].find("Password"), std::string::npos);
            d.edtPw->setText(c.passwordShown);
        }));
        ASSERT_EQ(tables().DetailCount, 3);
        EXPECT_EQ(tables().Details[3].Title, c.title + "2");
        EXPECT_EQ(tables().Details[3].Password, c.password);
        EXPECT_EQ(reread()->Details[3].Title, c.title + "2");
        closeWindows();
    }
}

// Under a double-byte code page a keyword's byte can stand as the second
// byte of a character: that is no occurrence of the keyword.
TEST_F(CodePageWindow, ASearchMatchBeginsWhereACharacterBegins)
{
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        ScopedCodePage codePage(c.name);
        open(c);
        window->cboxSearchIn->setCurrentIndex(0);
        window->edtKeyword->setText(c.trapKeyword);
        window->searchBox().btnSearchClick();
        EXPECT_EQ(window->lblResult->text(), c.trapResult);

        // The file's own characters are found, from the second one too.
        window->edtKeyword->setText(c.titleShown.mid(1));
        window->searchBox().btnSearchClick();
        EXPECT_EQ(window->lblResult->text(), "1/1");
        EXPECT_EQ(current(), item(0, 0));
        EXPECT_TRUE(fake.messages.all.empty());
        closeWindows();
    }
}

} // namespace
