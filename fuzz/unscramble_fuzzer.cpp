#include "storage/scrambler.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The rules one character at a time, as plainly as they are stated: the
// library does long runs a block at a time and must agree on any input.
std::string referenceScramble(std::string_view key, std::string_view text)
{
    std::string out;
    size_t p = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 128) {
            out += '\x07';
            out += ch;
        } else {
            const int x = c ^ static_cast<unsigned char>(key[p]);
            out += static_cast<char>(x >= 32 ? x : c + 127);
        }
        p = (p + 1) % key.size();
    }
    return out;
}

std::string referenceUnscramble(std::string_view key, std::string_view text)
{
    std::string out;
    size_t p = 0;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 7) {
            if (i + 1 == text.size())
                break;
            out += text[i + 1];
            i += 2;
        } else {
            out += static_cast<char>(c >= 128 ? c - 127 : c ^ static_cast<unsigned char>(key[p]));
            ++i;
        }
        p = (p + 1) % key.size();
    }
    return out;
}

} // namespace

// Any bytes unscramble without fault and as the rules say; scrambling any
// bytes gives them back and never writes a line break.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the key: the build's, or one of another length.
    static const std::string keys[] = {std::string(FileScramblerKey()), "!", "qd5182x",
                                       std::string(64, 'k'), std::string(65, '~')};
    const std::string& key = size ? keys[data[0] % 5] : keys[0];
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (UnscrambleString(key, text) != referenceUnscramble(key, text))
        std::abort();
    const std::string scrambled = ScrambleString(key, text);
    if (scrambled != referenceScramble(key, text))
        std::abort();
    for (const char c : scrambled) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0 || b == 9 || b == 10 || b == 13 || b == 26)
            std::abort();
    }
    if (UnscrambleString(key, scrambled) != text)
        std::abort();
    return 0;
}
