// The code page of the stored text, chosen at start for files written on
// Windows: what is shown, what can be held, and where characters begin.
#include "platform/text.h"

#include "support/code_page.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct CodePageCase {
    const char* name;
    std::string stored;          // a word as a program on Windows wrote it
    QString shown;
    std::vector<size_t> lengths; // the byte length of each character of `stored`
    QString unheld;              // a character the code page has no bytes for
};

const std::vector<CodePageCase>& codePageCases()
{
    static const std::vector<CodePageCase> cases = {
        // "中文@": the GBK trail byte 0x40 of U+4E02 would read as "@".
        {"GBK", bytes({0xD6, 0xD0, 0xCE, 0xC4, 0x81, 0x40, '@'}), QStringLiteral("中文\u4E02@"),
         {2, 2, 2, 1}, QStringLiteral("\U0001F511")},
        {"windows-1252", bytes({'C', 'a', 'f', 0xE9, 0x80}), QStringLiteral("Café€"),
         {1, 1, 1, 1, 1}, QStringLiteral("中")},
        // "日本ソ\": the second byte of katakana SO is the backslash.
        {"Shift_JIS", bytes({0x93, 0xFA, 0x96, 0x7B, 0x83, 0x5C, '\\'}), QStringLiteral("日本ソ\\"),
         {2, 2, 2, 1}, QStringLiteral("한")},
        {"UTF-8", bytes({0xE4, 0xB8, 0xAD, 'a', 0xF0, 0x9F, 0x94, 0x91}), QStringLiteral("中a\U0001F511"),
         {3, 1, 4}, QString(QChar(char16_t(0xD800)))},
    };
    return cases;
}

TEST(TextCodePage, StoredTextIsShownInItsOwnCharactersAndStoredBackUnchanged)
{
    for (const auto& c : codePageCases()) {
        ScopedCodePage codePage(c.name);
        EXPECT_EQ(toUiText(c.stored), c.shown) << c.name;
        EXPECT_EQ(fromUiText(c.shown), c.stored) << c.name;
        EXPECT_TRUE(canHoldUiText(c.shown)) << c.name;
        EXPECT_TRUE(canHoldUiText(toUiText(bytes({0xFF, 0x80, 0x81})))) << c.name; // escaped bytes
    }
}

TEST(TextCodePage, ACharacterTheCodePageLacksIsNeverHeld)
{
    for (const auto& c : codePageCases()) {
        ScopedCodePage codePage(c.name);
        const QString typed = QStringLiteral("ab") + c.unheld + QStringLiteral("cd");
        EXPECT_FALSE(canHoldUiText(typed)) << c.name;
        EXPECT_EQ(firstUnheldCharacter(typed), c.unheld) << c.name;
        const std::string refusal = unheldTextRefusal("Login Name", typed);
        EXPECT_NE(refusal.find("Login Name"), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(c.name), std::string::npos) << refusal;
        EXPECT_TRUE(unheldTextRefusal("Login Name", c.shown).empty()) << c.name;
    }
}

TEST(TextCodePage, CharactersBeginWhereTheCodePageSplitsTheBytes)
{
    for (const auto& c : codePageCases()) {
        ScopedCodePage codePage(c.name);
        std::vector<size_t> lengths;
        for (std::string_view rest(c.stored); !rest.empty();) {
            lengths.push_back(storedCharacterLength(rest));
            rest.remove_prefix(lengths.back());
        }
        EXPECT_EQ(lengths, c.lengths) << c.name;
        EXPECT_EQ(storedCharacterLength(""), 0u);
    }
    // A lead byte without its second byte, or with one that does not
    // complete it, is a byte of its own, as it is shown.
    ScopedCodePage gbk("GBK");
    EXPECT_EQ(storedCharacterLength(bytes({0xD6})), 1u);
    EXPECT_EQ(storedCharacterLength(bytes({0x81, 0x7F})), 1u);
    EXPECT_EQ(storedCharacterLength(bytes({0xFF, 0x40})), 1u);
}

TEST(TextCodePage, FourByteCharactersOfGb18030AreOneCharacter)
{
    ScopedCodePage gb18030("GB18030");
    const std::string euro = bytes({0xA2, 0xE3}); // two bytes in GB18030
    const std::string fourBytes = bytes({0x81, 0x30, 0x81, 0x30}); // U+0080
    EXPECT_EQ(toUiText(fourBytes), QString(QChar(char16_t(0x80))));
    EXPECT_EQ(storedCharacterLength(fourBytes + "x"), 4u);
    EXPECT_EQ(storedCharacterLength(euro), 2u);
    EXPECT_TRUE(canHoldUiText(QStringLiteral("\U0001F511"))); // GB18030 holds all of Unicode
}

// Bytes from a file written in some other code page: the escaped round
// trip holds under every code page the user can choose.
TEST(TextCodePage, AnyBytesComeBackUnchangedUnderEveryCodePage)
{
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 12);
    for (const char* name : {"GBK", "GB18030", "Big5", "Shift_JIS", "windows-1252", "UTF-8"}) {
        ScopedCodePage codePage(name);
        for (int round = 0; round < 1500; ++round) {
            std::string stored;
            for (int n = length(random); n > 0; --n)
                stored += static_cast<char>(byte(random));
            const QString shown = toUiText(stored);
            ASSERT_EQ(fromUiText(shown), stored) << name;
            ASSERT_TRUE(canHoldUiText(shown)) << name;
            // Splitting the bytes walks them to their end, never past it.
            size_t at = 0;
            while (at < stored.size())
                at += storedCharacterLength(std::string_view(stored).substr(at));
            ASSERT_EQ(at, stored.size()) << name;
        }
    }
}

TEST(TextCodePage, OnlyEightBitCodePagesTheToolkitKnowsCanBeChosen)
{
    ScopedCodePage gbk("GBK");
    const std::string stored = bytes({0xD6, 0xD0});
    for (const char* refused : {"no-such-code-page", "", "UTF-16", "UTF-32", "ISO-2022-JP", "UTF-7",
                                "IBM037", "System"}) {
        EXPECT_FALSE(setTextCodePage(refused)) << refused;
        EXPECT_EQ(toUiText(stored), QStringLiteral("中")) << "still GBK after " << refused;
    }
    const std::pair<const char*, const char*> accepted[] = {
        {"gbk", "GBK"}, {"cp1252", "windows-1252"}, {"utf8", "UTF-8"}, {"Big5", "Big5"},
        {"EUC-KR", "EUC-KR"}, {"ISO-8859-15", "ISO-8859-15"}};
    for (const auto& [name, canonical] : accepted) {
        EXPECT_TRUE(setTextCodePage(name)) << name;
        EXPECT_EQ(textCodePageName(), QLatin1String(canonical)) << name;
    }
}

} // namespace
