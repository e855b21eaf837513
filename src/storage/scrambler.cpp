#include "storage/scrambler.h"

#include "scrambler_key.h"

namespace {
constexpr unsigned char kEscape = 7;
}

std::string ScrambleString(std::string_view key, std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    const size_t keyLength = key.size();
    size_t p = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 128) {
            out.push_back(static_cast<char>(kEscape));
            out.push_back(ch);
        } else {
            const auto x = static_cast<unsigned char>(c ^ static_cast<unsigned char>(key[p]));
            out.push_back(static_cast<char>(x >= 32 ? x : c + 127));
        }
        if (++p == keyLength)
            p = 0;
    }
    return out;
}

std::string UnscrambleString(std::string_view key, std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    const size_t keyLength = key.size();
    size_t p = 0;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == kEscape) {
            if (i + 1 >= text.size())
                break; // a trailing escape stands for nothing
            out.push_back(text[i + 1]);
            i += 2;
        } else if (c >= 128) {
            out.push_back(static_cast<char>(c - 127));
            ++i;
        } else {
            out.push_back(static_cast<char>(c ^ static_cast<unsigned char>(key[p])));
            ++i;
        }
        if (++p == keyLength)
            p = 0;
    }
    return out;
}

std::string_view FileScramblerKey()
{
    return {kScramblerKey, sizeof(kScramblerKey) - 1};
}
