/*
 * Tests the conversion between stored byte strings and UI text. Valid UTF-8 is shown as its
 * characters. Each byte of an invalid sequence is shown as its own unit, 0xDC00 plus the byte, so
 * 0xE9 becomes U+DCE9. Every byte string must survive toUiText followed by fromUiText unchanged. A
 * second group checks the same round trip through textcodec's code-page decoder and encoder, where
 * only bytes the code page cannot read are escaped.
 */
#include "platform/text.h"
#include "platform/text_codec.h"
#include "support/code_page.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Builds a QString from raw UTF-16 units, so cases can spell out NULs and lone surrogates
// directly.
QString units(std::initializer_list<char16_t> list)
{
    QString text;
    for (char16_t unit : list)
        text += QChar(unit);
    return text;
}

// Covers all 256 single bytes and all 65536 pairs. The pairs put every possible second byte after
// every lead byte.
TEST(UiText, EverySingleByteAndEveryPairOfBytesComeBackUnchanged)
{
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        ASSERT_EQ(fromUiText(toUiText(one)), one) << "byte " << b;
    }
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const std::string two{static_cast<char>(a), static_cast<char>(b)};
            ASSERT_EQ(fromUiText(toUiText(two)), two) << "bytes " << a << ", " << b;
        }
    }
}

TEST(UiText, ValidUtf8IsShownAsItsCharacters)
{
    struct Case {
        const char* what;
        std::string stored;
        QString shown;
    };
    const std::vector<Case> cases = {
        {"ASCII", "Web Mail", QStringLiteral("Web Mail")},
        {"embedded NUL", std::string("a\0b", 3), units({u'a', 0, u'b'})},
        {"two bytes", bytes({0xC3, 0xA9}), units({0x00E9})},
        {"three bytes", bytes({0xE2, 0x82, 0xAC}), units({0x20AC})},
        {"four bytes", bytes({0xF0, 0x9D, 0x84, 0x9E}), units({0xD834, 0xDD1E})},
        {"last code point", bytes({0xF4, 0x8F, 0xBF, 0xBF}), units({0xDBFF, 0xDFFF})},
        {"noncharacter", bytes({0xEF, 0xBF, 0xBE}), units({0xFFFE})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toUiText(c.stored), c.shown) << c.what;
        EXPECT_EQ(fromUiText(c.shown), c.stored) << c.what;
    }
}

TEST(UiText, EachByteOfAnInvalidSequenceIsKeptOnItsOwn)
{
    struct Case {
        const char* what;
        std::string stored;
        QString shown;
    };
    // A sequence is only decoded when it is whole and valid; otherwise each byte is escaped alone.
    // An overlong form, an encoded surrogate or a value above U+10FFFF is rejected as a whole:
    // 0xC0 0xAF becomes DCC0 DCAF.
    const std::vector<Case> cases = {
        {"stray continuation", bytes({0x80}), units({0xDC80})},
        {"Latin-1 text", bytes({'c', 0xE9, '!'}), units({u'c', 0xDCE9, u'!'})},
        {"overlong slash", bytes({0xC0, 0xAF}), units({0xDCC0, 0xDCAF})},
        {"overlong three bytes", bytes({0xE0, 0x80, 0xAF}), units({0xDCE0, 0xDC80, 0xDCAF})},
        {"encoded surrogate", bytes({0xED, 0xA0, 0x80}), units({0xDCED, 0xDCA0, 0xDC80})},
        {"above U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}),
         units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        {"cut short before ASCII", bytes({0xE2, 0x82, 'A'}), units({0xDCE2, 0xDC82, u'A'})},
        {"cut short at the end", bytes({'x', 0xF0, 0x9D, 0x84}),
         units({u'x', 0xDCF0, 0xDC9D, 0xDC84})},
        {"invalid lead then valid", bytes({0xFF, 0xC3, 0xA9}), units({0xDCFF, 0x00E9})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toUiText(c.stored), c.shown) << c.what;
        EXPECT_EQ(fromUiText(toUiText(c.stored)), c.stored) << c.what;
    }
}

TEST(UiText, RandomByteStringsComeBackUnchanged)
{
    // Fragments of valid and broken sequences, so that runs of them meet.
    const std::vector<std::string> pieces = {
        "a", " ", std::string(1, '\0'), bytes({0xC3, 0xA9}), bytes({0xE2, 0x82, 0xAC}),
        bytes({0xF0, 0x9D, 0x84, 0x9E}), bytes({0x80}), bytes({0xC3}), bytes({0xE2, 0x82}),
        bytes({0xED, 0xA0, 0x80}), bytes({0xFF}), bytes({0xF4, 0x90}), bytes({0xDC})};
    // The fixed seed makes any failing input reproducible.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 10);
    for (int round = 0; round < 20000; ++round) {
        std::string stored;
        // Joins 0 to 10 pieces, so valid sequences, cut ones and escapes meet at every boundary.
        for (int n = length(random); n > 0; --n)
            stored += pieces[pick(random)];
        ASSERT_EQ(fromUiText(toUiText(stored)), stored);
    }
}

TEST(UiText, TypedTextIsStoredAsUtf8AndShownAgainUnchanged)
{
    const QString typed = QStringLiteral("P\u00e4ss w\u00f6rd \u20ac \U0001F511");
    // Typed text contains no escapes, so it is stored as its plain UTF-8, which is what
    // toStdString produces.
    EXPECT_EQ(fromUiText(typed), typed.toStdString());
    EXPECT_EQ(toUiText(fromUiText(typed)), typed);
}

TEST(UiText, ABrokenSurrogatePairFromOutsideBecomesAQuestionMark)
{
    // A high surrogate without its partner cannot be encoded and becomes '?'. 0xDFFF minus 0xDC00
    // is 0x3FF, which is larger than any byte, so it is no escape either.
    EXPECT_EQ(fromUiText(units({u'a', 0xD800, u'b'})), "a?b");
    EXPECT_EQ(fromUiText(units({0xDFFF})), "?");
}

// The code-page variant, as on Windows: the same guarantee whatever the
// code page leaves undefined.
TEST(CodePageText, EverySingleByteAndEveryPairOfBytesComeBackUnchanged)
{
    // A code page the toolkit lacks is reported as a failure, and the remaining code pages are
    // still checked.
    for (const char* name : {"ISO-8859-1", "windows-1252", "Shift_JIS", "GBK"}) {
        textcodec::CodePage codePage;
        if (!textcodec::codePageByName(name, &codePage)) {
            ADD_FAILURE() << "the toolkit does not know " << name;
            continue;
        }
        // Each code page goes through all 256 single bytes and all 65536 pairs.
        for (int a = 0; a < 256; ++a) {
            const std::string one(1, static_cast<char>(a));
            ASSERT_EQ(textcodec::encodeCodePageEscaped(
                          textcodec::decodeCodePageEscaped(one, codePage), codePage),
                      one)
                << name << " byte " << a;
            for (int b = 0; b < 256; ++b) {
                const std::string two{static_cast<char>(a), static_cast<char>(b)};
                ASSERT_EQ(textcodec::encodeCodePageEscaped(
                              textcodec::decodeCodePageEscaped(two, codePage), codePage),
                          two)
                    << name << " bytes " << a << ", " << b;
            }
        }
    }
}

TEST(CodePageText, CharactersOfTheCodePageAreShownAndOnlyTheRestIsEscaped)
{
    textcodec::CodePage shiftJis;
    ASSERT_TRUE(textcodec::codePageByName("Shift_JIS", &shiftJis));
    // "a", HIRAGANA A (0x82 0xA0), then a lead byte with nothing after it.
    const std::string stored = bytes({'a', 0x82, 0xA0, 0x82});
    // The whole Shift_JIS pair decodes to U+3042. The lead byte left alone at the end is escaped
    // as 0xDC82.
    EXPECT_EQ(textcodec::decodeCodePageEscaped(stored, shiftJis), units({u'a', 0x3042, 0xDC82}));

    textcodec::CodePage latin1;
    ASSERT_TRUE(textcodec::codePageByName("ISO-8859-1", &latin1));
    // Every Latin-1 byte maps to a character, so 0xE9 is shown as U+00E9 and encodes back to the
    // same byte.
    EXPECT_EQ(textcodec::decodeCodePageEscaped(bytes({'c', 0xE9}), latin1), units({u'c', 0x00E9}));
    EXPECT_EQ(textcodec::encodeCodePageEscaped(units({u'c', 0x00E9}), latin1), bytes({'c', 0xE9}));
}

} // namespace
