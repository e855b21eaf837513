#pragma once

#include <string>
#include <string_view>

// The scrambler's rules one character at a time, as plainly as they are
// stated: the library does long runs a block at a time and must agree with
// these on any input and any key.
inline std::string referenceScramble(std::string_view key, std::string_view text)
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

inline std::string referenceUnscramble(std::string_view key, std::string_view text)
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
        } else if (c >= 128) {
            out += static_cast<char>(c - 127);
            ++i;
        } else {
            out += static_cast<char>(c ^ static_cast<unsigned char>(key[p]));
            ++i;
        }
        p = (p + 1) % key.size();
    }
    return out;
}
