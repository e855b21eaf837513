#include "storage/scrambler.h"

#include <gtest/gtest.h>

namespace {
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
    for (const auto& c : cases) {
        EXPECT_EQ(ScrambleString(kKey, c.plain), c.scrambled) << c.plain;
        EXPECT_EQ(UnscrambleString(kKey, c.scrambled), c.plain) << c.plain;
    }
}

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
    EXPECT_EQ(UnscrambleString(kKey, "\x07"), "");
    const std::string scrambled = ScrambleString(kKey, "ab");
    EXPECT_EQ(UnscrambleString(kKey, scrambled + "\x07"), "ab");
}

TEST(Scrambler, BuildKeyIsTheDefault)
{
    EXPECT_EQ(FileScramblerKey(), "qd5182");
}
} // namespace
