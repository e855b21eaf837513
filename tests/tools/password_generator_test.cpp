/*
 * Tests the password generator in two layers: the free functions that parse a length text, pick a
 * length from a range and draw a password from the ticked classes, and the generator window that
 * reads its fields, reports refusals through the fake platform's messages and copies to the fake
 * clipboard. The window tests type into the length fields and press buttons through their click
 * slots, and check that a refused input leaves the password field as it was. Statistical tests
 * check how often each length comes up and that each ticked class fills an equal share of the
 * positions.
 */
#include "tools/password_generator.h"
#include "tools/tfrm_pw_gen.h"

#include "support/fake_platform.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

TEST(PasswordLengthText, WholeNumbersInEveryAcceptedForm)
{
    // Accepted: leading blanks, a sign, a leading $ or 0x or 0X for hex, leading zeros read as
    // decimal, and any value inside the 32-bit signed range; "$10" is sixteen.
    const std::pair<const char*, int32_t> accepted[] = {
        {"6", 6},          {"  6", 6},     {"+7", 7},          {"-3", -3},
        {"0", 0},          {"$10", 16},    {"0x1f", 31},       {"0X1F", 31},
        {"-$10", -16},     {"007", 7},     {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
        {"$7FFFFFFF", INT32_MAX},
    };
    for (const auto& [text, value] : accepted) {
        const auto parsed = ParseLengthText(QString::fromLatin1(text));
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(*parsed, value) << text;
    }
    // Refused: empty or blank text, trailing blanks or letters, fractions, exponents, a bare sign
    // or prefix, a doubled or spaced sign, and any value one past the 32-bit range, in decimal or
    // hex.
    const char* refused[] = {"", " ", "6 ", "abc", "1.5", "2147483648", "-2147483649",
                             "$", "0x", "+", "-", "$G", "1e3", "6a", "+-6", "- 6", "$80000000"};
    for (const char* text : refused)
        EXPECT_FALSE(ParseLengthText(QString::fromLatin1(text)).has_value()) << '"' << text << '"';
}

TEST(PasswordLength, RoundsHalfToEvenFromTheMinimum)
{
    struct Case {
        int32_t minimum, maximum;
        double r;
        int64_t length;
    };
    // The length is the minimum plus r times (maximum minus minimum), that offset rounded half to
    // even: for 6..8 and r 0.25 the offset is 0.5, which goes to 0, giving 6, while just above
    // 0.25 it gives 7. A reversed range counts down from the minimum, and the widest range still
    // reaches INT32_MAX when r is just below one.
    const Case cases[] = {
        {6, 8, 0.0, 6},     {6, 8, 0.25, 6},  {6, 8, 0.2500001, 7}, {6, 8, 0.5, 7},
        {6, 8, 0.7499, 7},  {6, 8, 0.75, 8},  {6, 8, 0.9999999, 8}, {5, 5, 0.7, 5},
        {1, 4, 0.5, 3},     // 1.5 goes to 2
        {1, 6, 0.5, 3},     // 2.5 goes to 2
        {8, 6, 0.25, 8},    // -0.5 goes to 0
        {8, 6, 0.75, 6},    // -1.5 goes to -2
        {8, 6, 0.5, 7},
        {1, INT32_MAX, 0.9999999999, INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswordLengthFor(c.minimum, c.maximum, c.r), c.length)
            << c.minimum << ".." << c.maximum << " r=" << c.r;
}

TEST(RandomPassword, DrawsOnlyFromTheTickedClasses)
{
    struct Case {
        PasswordClasses classes;
        const char* allowed;
    };
    // Single classes and one pair; with 2000 characters a stray character from an unticked class
    // would all but surely show.
    const Case cases[] = {
        {{true, false, false}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {{false, true, false}, "abcdefghijklmnopqrstuvwxyz"},
        {{false, false, true}, "0123456789"},
        {{true, false, true}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
    };
    for (const Case& c : cases) {
        const std::string password = RandomPassword(2000, c.classes, *QRandomGenerator::system());
        ASSERT_EQ(password.size(), 2000u);
        EXPECT_EQ(password.find_first_not_of(c.allowed), std::string::npos) << c.allowed;
    }
    // With no class ticked the function gives an empty password rather than failing.
    EXPECT_EQ(RandomPassword(10, {false, false, false}, *QRandomGenerator::system()), "");
}

// Each test gets a fresh window over its own fake platform; fake is declared first so that it
// exists when the window is built from it.
class PwGenWindow : public ::testing::Test {
protected:
    FakePlatform fake;
    TfrmPwGen window{fake.platform};

    void setLengths(const char* minimum, const char* maximum)
    {
        window.edtMin->setText(QString::fromLatin1(minimum));
        window.edtMax->setText(QString::fromLatin1(maximum));
    }
};

TEST_F(PwGenWindow, StartsWithEveryClassAndSixToEight)
{
    // Defaults: every class ticked and a range of 6 to 8; the doubled ampersand in the caption
    // shows as a single one.
    EXPECT_TRUE(window.cbCapLetter->isChecked());
    EXPECT_TRUE(window.cbLowLetter->isChecked());
    EXPECT_TRUE(window.cbDigit->isChecked());
    EXPECT_EQ(window.edtMin->text(), "6");
    EXPECT_EQ(window.edtMax->text(), "8");
    EXPECT_EQ(window.edtPw->text(), "");
    EXPECT_EQ(window.windowTitle(), "Password Generator");
    EXPECT_EQ(window.Button1->text(), "Copy&&Exit");

    window.Button2Click();
    const QString password = window.edtPw->text();
    EXPECT_GE(password.size(), 6);
    EXPECT_LE(password.size(), 8);
    // With all three classes only ASCII letters and digits may appear.
    for (QChar c : password)
        EXPECT_TRUE(c.isDigit() || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << c.unicode();
    EXPECT_TRUE(fake.messages.all.empty());
}

// The two group captions, the "Password" caption and the buttons are bold;
// what stands inside the groups is not.
TEST_F(PwGenWindow, OnlyTheCaptionsAndButtonsAreBold)
{
    for (QWidget* w : std::initializer_list<QWidget*>{window.GroupBox1, window.GroupBox2, window.lblPassword,
                                                      window.Button1, window.Button2, window.Button3})
        EXPECT_TRUE(w->font().bold()) << w->metaObject()->className();
    std::vector<QWidget*> plain = {window.cbCapLetter, window.cbLowLetter, window.cbDigit, window.edtMin,
                                   window.edtMax, window.edtPw};
    for (QLabel* label : window.GroupBox2->findChildren<QLabel*>())
        plain.push_back(label);
    // Six inputs plus the two labels found inside the second group box.
    ASSERT_EQ(plain.size(), 8u); // "Minimum" and "Maximum"
    for (QWidget* w : plain)
        EXPECT_FALSE(w->font().bold()) << w->metaObject()->className() << " "
                                       << w->property("text").toString().toStdString();
}

TEST_F(PwGenWindow, EmptiedLengthFieldsGetTheirFirstValuesBack)
{
    // Both fields emptied count as unset: they are refilled with 6 and 8 and generation goes ahead
    // without a message.
    setLengths("", "");
    window.Button2Click();
    EXPECT_EQ(window.edtMin->text(), "6");
    EXPECT_EQ(window.edtMax->text(), "8");
    EXPECT_FALSE(window.edtPw->text().isEmpty());
    EXPECT_TRUE(fake.messages.all.empty());
}

TEST_F(PwGenWindow, RefusedLengthsLeaveThePasswordAsItWas)
{
    window.edtPw->setText("keepme");
    // Zero or negative lengths, non-numbers, trailing blanks and fractions, in either field, all
    // give the one length message.
    const std::pair<const char*, const char*> refused[] = {
        {"0", "8"}, {"-2", "8"}, {"abc", "8"}, {"6 ", "8"}, {" ", "8"}, {"6", "0"}, {"6", "x"}, {"1.5", "8"},
    };
    for (const auto& [minimum, maximum] : refused) {
        fake.messages.clear();
        setLengths(minimum, maximum);
        window.Button2Click();
        EXPECT_EQ(fake.messages.informed, std::vector<std::string>{TfrmPwGen::LengthError})
            << minimum << ".." << maximum;
        EXPECT_EQ(window.edtPw->text(), "keepme");
    }
    // A text of blanks is text, not an empty field: it is not replaced.
    EXPECT_EQ(window.edtMin->text(), "1.5");
}

// A huge length froze the window and could use up the memory: above 1024
// the generator says so and makes nothing, at once.
TEST_F(PwGenWindow, LengthsAbove1024AreRefusedWithTheirOwnMessage)
{
    window.edtPw->setText("keepme");
    // Either field above 1024, the largest 32-bit value in hex included, gives the too-long
    // message, not the length one.
    const std::pair<const char*, const char*> refused[] = {
        {"1025", "8"}, {"6", "1025"}, {"10000000", "10000000"}, {"2147483647", "6"}, {"6", "0x7FFFFFFF"},
    };
    for (const auto& [minimum, maximum] : refused) {
        fake.messages.clear();
        setLengths(minimum, maximum);
        window.Button2Click();
        EXPECT_EQ(fake.messages.informed, std::vector<std::string>{TfrmPwGen::TooLongError})
            << minimum << ".." << maximum;
        EXPECT_EQ(window.edtPw->text(), "keepme");
    }
}

TEST_F(PwGenWindow, AcceptsLeadingBlanksHexAndAReversedRange)
{
    // Each case gives the texts for both fields and the shortest and longest length any password
    // of it may have.
    struct Case {
        const char *minimum, *maximum;
        int shortest, longest;
    };
    // The longest length allowed stays whole in the field.
    const Case cases[] = {{"  5", "5", 5, 5},    {"$5", "0x5", 5, 5},
                          {"8", "6", 6, 8},      {"12", "12", 12, 12},
                          {"1024", "1024", 1024, 1024}};
    // Fifty presses per case, each result held within the bounds, the reversed 8..6 and the 1024
    // limit included.
    for (const Case& c : cases) {
        setLengths(c.minimum, c.maximum);
        for (int i = 0; i < 50; ++i) {
            window.Button2Click();
            EXPECT_GE(window.edtPw->text().size(), c.shortest) << c.minimum;
            EXPECT_LE(window.edtPw->text().size(), c.longest) << c.minimum;
        }
    }
    EXPECT_TRUE(fake.messages.all.empty());
}

TEST_F(PwGenWindow, NoClassTickedIsRefusedWithAMessage)
{
    window.edtPw->setText("before");
    window.cbCapLetter->setChecked(false);
    window.cbLowLetter->setChecked(false);
    window.cbDigit->setChecked(false);
    // GeneratePassword hands back the field's text, which stays as it was when generation is
    // refused.
    EXPECT_EQ(window.GeneratePassword(), "before");
    EXPECT_EQ(fake.messages.informed, std::vector<std::string>{TfrmPwGen::NoClassError});
}

// Every press draws afresh from the system's entropy: no two passwords of a
// run repeat, also when pressed within one clock tick.
TEST_F(PwGenWindow, SuccessivePasswordsDoNotRepeat)
{
    // Sixteen characters from 62 make a repeat among 2000 draws vanishingly unlikely, so any
    // duplicate shows reused generator state.
    setLengths("16", "16");
    std::set<QString> seen;
    for (int i = 0; i < 2000; ++i)
        seen.insert(window.GeneratePassword());
    EXPECT_EQ(seen.size(), 2000u);
}

// Checked with a fixed number of draws and tolerances of about six standard
// deviations: a correct generator fails them essentially never.
TEST_F(PwGenWindow, LengthsAndClassesFollowTheirDistributions)
{
    // The window as it starts: all three classes and the range 6 to 8.
    const int draws = 20000;
    std::map<int, int> lengths;
    std::map<char, int> characters;
    int upper = 0, lower = 0, digits = 0, total = 0;
    for (int i = 0; i < draws; ++i) {
        const std::string password = window.GeneratePassword().toStdString();
        ++lengths[int(password.size())];
        for (char c : password) {
            ++characters[c];
            ++total;
            upper += c >= 'A' && c <= 'Z';
            lower += c >= 'a' && c <= 'z';
            digits += c >= '0' && c <= '9';
        }
    }
    // The offset 0..2, rounded half to even, makes 7 twice as likely as 6 or 8: r below or at 0.25
    // gives 6, r from 0.75 gives 8.
    ASSERT_EQ(lengths.size(), 3u);
    EXPECT_NEAR(lengths[6] / double(draws), 0.25, 0.02);
    EXPECT_NEAR(lengths[7] / double(draws), 0.50, 0.02);
    EXPECT_NEAR(lengths[8] / double(draws), 0.25, 0.02);

    // Each class a third of the positions, whatever its size.
    EXPECT_EQ(upper + lower + digits, total);
    // A third each, although there are ten digits against 26 letters: a class's share does not
    // depend on its size.
    EXPECT_NEAR(upper / double(total), 1.0 / 3, 0.01);
    EXPECT_NEAR(lower / double(total), 1.0 / 3, 0.01);
    EXPECT_NEAR(digits / double(total), 1.0 / 3, 0.01);

    // Within a class every character equally likely.
    ASSERT_EQ(characters.size(), 62u);
    // All 62 characters must have turned up; each count is held within a fifth of its expected
    // value.
    for (const auto& [c, count] : characters) {
        // A digit expects a tenth of all digits, a letter a 26th of the letters of its case.
        const double expected = (c >= '0' && c <= '9') ? digits / 10.0 : (c <= 'Z' ? upper : lower) / 26.0;
        EXPECT_NEAR(count, expected, expected * 0.2) << c;
    }
}

TEST_F(PwGenWindow, TwoLetterClassesShareThePositionsEvenly)
{
    // Only the two letter classes, each password 100 long: 30000 characters in all.
    window.cbDigit->setChecked(false);
    setLengths("100", "100");
    int upper = 0, lower = 0;
    for (int i = 0; i < 300; ++i) {
        for (QChar c : window.GeneratePassword()) {
            ASSERT_FALSE(c.isDigit());
            (c.isUpper() ? upper : lower)++;
        }
    }
    // A tolerance of 0.015 is about five standard deviations for 30000 even draws.
    EXPECT_NEAR(upper / double(upper + lower), 0.5, 0.015);
}

TEST_F(PwGenWindow, CopyAndExitCopiesTheFieldAndKeepsTheSettings)
{
    window.show();
    // The field is copied as it stands, hand-typed text included, not a fresh password.
    setLengths("10", "12");
    window.edtPw->setText("typed by hand");
    window.Button1Click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(fake.clipboard.value, "typed by hand");

    // Shown again, the window keeps its field and lengths: closing hides it and does not reset it.
    window.show();
    EXPECT_EQ(window.edtPw->text(), "typed by hand");
    EXPECT_EQ(window.edtMin->text(), "10");
    EXPECT_EQ(window.edtMax->text(), "12");
}

// Enter presses the button that has the focus; in a length field it
// neither generates nor closes.
TEST_F(PwGenWindow, EnterPressesTheFocusedButtonOnly)
{
    window.show();
    window.edtMin->setFocus();
    // Return in a length field must neither generate a password nor close the window.
    QTest::keyClick(window.edtMin, Qt::Key_Return);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.edtPw->text().isEmpty());

    window.Button2->setFocus();
    QTest::keyClick(window.Button2, Qt::Key_Return);
    EXPECT_FALSE(window.edtPw->text().isEmpty());
    EXPECT_TRUE(window.isVisible());

    window.Button1->setFocus();
    // Key_Enter, the keypad key, acts on the copy button just as Return does.
    QTest::keyClick(window.Button1, Qt::Key_Enter);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(fake.clipboard.value, window.edtPw->text());
}

TEST_F(PwGenWindow, ExitAndAnEmptyCopyLeaveTheClipboardAlone)
{
    // Button3 closes without copying, and copying an empty field copies nothing, so the copy count
    // stays at zero.
    fake.clipboard.value = "earlier";
    window.show();
    window.edtPw->setText("secret");
    window.Button3Click();
    EXPECT_FALSE(window.isVisible());

    window.show();
    window.edtPw->clear();
    window.Button1Click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(fake.clipboard.copies, 0);
    EXPECT_EQ(fake.clipboard.value, "earlier");
}

} // namespace
