/*
 * Tests ScrambleString and UnscrambleString, which turn text into its stored form and back using a
 * repeating key. The known cases show each byte XORed with the key byte at its position, the key
 * cycling every six bytes. A result below 32 is stored as the plain byte plus 127. A high byte is
 * written as 7 followed by the byte unchanged, and it still uses up a key position. Further tests
 * check round trips over every byte value, a dangling escape, agreement with a reference
 * implementation across many keys, mixes and lengths, and the appending variants.
 */
#include "storage/scrambler.h"

#include "storage/scrambler_append.h"
#include "support/reference_scrambler.h"

#include <gtest/gtest.h>

#include <random>

namespace {
// The same key that FileScramblerKey returns, as the last test checks.
const std::string_view kKey = "qd5182";

TEST(Scrambler, KnownForms)
{
    struct Case {
        std::string plain;
        std::string scrambled;
    };
    // 'a'^'q' = 0x10 < 32, so 'a' is stored as 'a'+127.
    const Case cases[] = {
        {"", ""},
        {"a", std::string(1, char('a' + 127))},
        {"A", std::string(1, char('A' ^ 'q'))},
        {"\xE9" "A", std::string("\x07\xE9", 2) + char('A' ^ 'd')},
        {"\x80\xFF", std::string("\x07\x80\x07\xFF", 4)},
        {"AAAAAAA", std::string{char('A' ^ 'q'), char('A' ^ 'd'), char('A' ^ '5'), char('A' ^ '1'),
                                char('A' ^ '8'), char('A' ^ '2'), char('A' ^ 'q')}},
    };
    // Every case is checked in both directions.
    for (const auto& c : cases) {
        EXPECT_EQ(ScrambleString(kKey, c.plain), c.scrambled) << c.plain;
        EXPECT_EQ(UnscrambleString(kKey, c.scrambled), c.plain) << c.plain;
    }
}

// All 256 byte values, forwards, reversed and repeated, must come back unchanged. Outside an
// escape, no scrambled byte may be below 32, so CR and LF never appear inside a stored line.
TEST(Scrambler, EveryByteRoundTripsAndNoLineBreakIsWritten)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    for (const std::string& text : {all, std::string(all.rbegin(), all.rend()), all + all}) {
        const std::string scrambled = ScrambleString(kKey, text);
        EXPECT_EQ(UnscrambleString(kKey, scrambled), text);
        for (size_t i = 0; i < scrambled.size(); ++i) {
            const auto b = static_cast<unsigned char>(scrambled[i]);
            // Byte 7 starts an escape, so the byte after it is skipped by the check.
            if (b == 7) {
                ++i; // the escaped byte is any high byte
                continue;
            }
            EXPECT_TRUE(b >= 32) << "byte " << int(b) << " at " << i;
        }
    }
}

TEST(Scrambler, TrailingEscapeIsDropped)
{
    // A 7 at the very end has nothing to escape, so unscrambling drops it instead of failing.
    EXPECT_EQ(UnscrambleString(kKey, "\x07"), "");
    const std::string scrambled = ScrambleString(kKey, "ab");
    EXPECT_EQ(UnscrambleString(kKey, scrambled + "\x07"), "ab");
}

// Long runs of plain ASCII are done a block at a time: the result must not
// depend on where runs, blocks, escapes and the end of the text fall.
TEST(Scrambler, AgreesWithTheRulesWhereverRunsAndEscapesFall)
{
    // A fixed seed makes every run generate the same texts, so a failure can be repeated.
    std::mt19937 random(7);
    struct Mix {
        const char* name;
        int highPercent, escapePercent, lowPercent;
    };
    const Mix mixes[] = {
        {"ascii", 0, 0, 0},        {"rare high", 1, 0, 0},     {"half high", 50, 0, 0},
        {"all high", 100, 0, 0},   {"controls", 5, 5, 20},     {"escapes", 10, 30, 0},
    };
    // Keys of 1, 2, 6, 7, 64 and 66 bytes move the point where the key wraps against the blocks.
    const std::string keys[] = {std::string(kKey), " ", "\x7F~", "abcdefg", std::string(64, 'k'),
                                std::string(65, 'z') + "!"};
    for (const auto& key : keys) {
        for (const auto& mix : mixes) {
            // The lengths fall on and on either side of several sizes, so that the end of the text
            // lands at many offsets within a block.
            for (size_t length : {0, 1, 5, 6, 7, 15, 16, 17, 59, 60, 61, 63, 64, 65, 77, 120, 121,
                                  127, 128, 129, 500, 4095, 4096, 4097, 9000}) {
                // Each length gets a fresh text drawn from the current mix of high bytes, escape
                // bytes, control bytes and printable ASCII.
                std::string text(length, '\0');
                for (auto& c : text) {
                    const int roll = static_cast<int>(random() % 100);
                    if (roll < mix.highPercent)
                        c = static_cast<char>(128 + random() % 128);
                    else if (roll < mix.highPercent + mix.escapePercent)
                        c = '\x07';
                    else if (roll < mix.highPercent + mix.escapePercent + mix.lowPercent)
                        c = static_cast<char>(random() % 32);
                    else
                        c = static_cast<char>(32 + random() % 96);
                }
                SCOPED_TRACE(std::string(mix.name) + ", key of " + std::to_string(key.size())
                             + ", length " + std::to_string(length));
                const std::string scrambled = ScrambleString(key, text);
                ASSERT_EQ(scrambled, referenceScramble(key, text));
                ASSERT_EQ(UnscrambleString(key, scrambled), text);
                // The same text taken as a damaged stored line.
                ASSERT_EQ(UnscrambleString(key, text), referenceUnscramble(key, text));

                // The appending forms keep what the string held before.
                std::string appended = "kept";
                AppendScrambled(key, text, appended);
                ASSERT_EQ(appended, "kept" + scrambled);
                appended = "kept";
                AppendUnscrambled(key, scrambled, appended);
                ASSERT_EQ(appended, "kept" + text);
            }
        }
    }
}

TEST(Scrambler, BuildKeyIsTheDefault)
{
    // The key built into the program must equal kKey, or the known forms above would not hold.
    EXPECT_EQ(FileScramblerKey(), "qd5182");
}
} // namespace
