#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The scrambler's two directions, appending to a caller's string, so that a
// reader or writer of many lines can reuse one buffer instead of allocating
// a string per line. ScrambleString and UnscrambleString are built on them.
void AppendScrambled(std::string_view key, std::string_view text, std::string& out);
void AppendUnscrambled(std::string_view key, std::string_view text, std::string& out);

// How many bytes `text` takes scrambled (each byte of 128 or more takes two).
inline size_t ScrambledSize(std::string_view text)
{
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t high = 0;
    // Eight bytes at a time: each top bit moved to its byte's lowest bit,
    // and the eight bytes summed into the top one by the multiplication.
    constexpr uint64_t ones = 0x0101010101010101ULL;
    auto highIn = [&](uint64_t word) { return static_cast<size_t>((((word >> 7) & ones) * ones) >> 56); };
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, in + i, 8);
        high += highIn(word);
    }
    if (i < n && n >= 8) {
        // The last eight bytes, without those counted already.
        uint64_t word;
        std::memcpy(&word, in + n - 8, 8);
        const unsigned counted = static_cast<unsigned>(8 - (n - i)) * 8;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        high += highIn(word << counted);
#else
        high += highIn(word >> counted);
#endif
    } else {
        for (; i < n; ++i)
            high += in[i] >> 7;
    }
    return n + high;
}

// Writes scrambled lines, each ended by CR LF, straight into room the
// caller made beforehand (a whole file image sized once: a buffer with
// passwords in it that grew would leave its old copy behind). A line may be
// given in pieces, say a tag, a value and a closing '>': they are scrambled
// as one text, the key position carried from piece to piece, so nothing is
// first copied into a line buffer. When the room runs out the writing
// stops there, never past it: see overran().
class ScrambledLines {
public:
    ScrambledLines(std::string_view key, char* begin, char* end);

    // The next piece of the current line.
    void put(std::string_view text);
    // The next piece, already scrambled from the current key position (a
    // line's tag scrambled once with ScrambleString, put at a line's start);
    // `plainLength` is its length before scrambling.
    void putScrambled(std::string_view scrambled, size_t plainLength);
    void endLine()
    {
        if (!room(2))
            return;
        at_[0] = '\r';
        at_[1] = '\n';
        at_ += 2;
        p_ = 0;
    }
    // The next piece, one character long.
    void putChar(char c)
    {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 128) {
            put(std::string_view(&c, 1));
            return;
        }
        if (!room(1))
            return;
        const unsigned char k = key_.empty() ? 0 : static_cast<unsigned char>(key_[p_]);
        const auto x = static_cast<unsigned char>(u ^ k);
        *at_++ = x >= 32 ? x : static_cast<unsigned char>(u + 127);
        moveKey(1);
    }

    // Bytes written so far.
    size_t written() const { return static_cast<size_t>(at_ - begin_); }
    // True once a piece did not fit: what was written is only a beginning.
    bool overran() const { return overran_; }

private:
    // False, from now on, when n more bytes do not fit.
    bool room(size_t n)
    {
        if (!overran_ && n > static_cast<size_t>(end_ - at_))
            overran_ = true;
        return !overran_;
    }
    void moveKey(size_t n)
    {
        if (key_.empty())
            return;
        const size_t to = p_ + n;
        p_ = to < sizeof(modulo_) && block_ ? modulo_[to] : to % key_.size();
    }

    std::string_view key_;
    size_t block_;
    size_t p_ = 0; // key position in the current line
    // The key repeated from position 0: a block from any position fits.
    unsigned char repeated_[192];
    unsigned char modulo_[128] = {}; // i % the key's length
    unsigned char* const begin_;
    unsigned char* at_;
    unsigned char* const end_;
    bool overran_ = false;
};
