#include "storage/scrambler.h"

#include "storage/scrambler_append.h"

#include "scrambler_key.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr unsigned char kEscape = 7;

// Both directions go one character at a time, as the rules are written.
// Where a long run of characters maps one to one (ASCII text to scramble;
// stored text without escapes to unscramble), the run is done a block at a
// time with straight loops that the compiler vectorises, against the key
// repeated from the current key position on. A whole block is a whole
// number of key lengths; a shorter last piece moves the key position on by
// its own length.
constexpr size_t kMaxBlock = 64;
// One-to-one characters in a row before a run is worth a block.
constexpr size_t kStreak = 16;

inline unsigned char scrambledAscii(unsigned char c, unsigned char k)
{
    const auto x = static_cast<unsigned char>(c ^ k);
    return x >= 32 ? x : static_cast<unsigned char>(c + 127);
}

// The plain character of a stored one that is not an escape.
inline unsigned char plainOf(unsigned char c, unsigned char k)
{
    return c >= 128 ? static_cast<unsigned char>(c - 127) : static_cast<unsigned char>(c ^ k);
}

// Eight bytes at once: scrambledAscii of each byte of `w` with the key byte
// of `k` at the same place. Bytes of 128 or more give nothing useful.
inline uint64_t scrambledAsciiWord(uint64_t w, uint64_t k)
{
    constexpr uint64_t ones = 0x0101010101010101ULL;
    const uint64_t x = w ^ k;
    // 1 in each byte whose x is 32 or more: one of its top three bits set.
    // Each shift's bits from a neighbouring byte are masked away.
    const uint64_t big = ((x >> 5) | (x >> 6) | (x >> 7)) & ones;
    const uint64_t keep = big * 0xFF;
    // c + 127 carries into no neighbour while c is below 129.
    return (x & keep) | ((w + 0x7F * ones) & ~keep);
}

// Scrambles n bytes as if all were ASCII, against the key bytes at `k`;
// true when they were (otherwise what was written is of no use).
inline bool scrambledAsAscii(const unsigned char* in, const unsigned char* k, unsigned char* o, size_t n)
{
    uint64_t any = 0;
    if (n < 8) {
        for (size_t j = 0; j < n; ++j) {
            any |= in[j];
            o[j] = scrambledAscii(in[j], k[j]);
        }
        return !(any & 0x80);
    }
    // The last word overlaps the one before it: those bytes come out the same.
    for (size_t j = 0;; j += 8) {
        if (j + 8 > n)
            j = n - 8;
        uint64_t w, kw;
        std::memcpy(&w, in + j, 8);
        std::memcpy(&kw, k + j, 8);
        any |= w;
        const uint64_t out = scrambledAsciiWord(w, kw);
        std::memcpy(o + j, &out, 8);
        if (j + 8 == n)
            break;
    }
    return !(any & 0x8080808080808080ULL);
}

class KeyStream {
public:
    explicit KeyStream(std::string_view key)
        : key_(key), length_(key.size())
    {
    }

    // Bytes per block; 0 when the key is empty or too long for blocks.
    size_t block() const
    {
        return length_ == 0 || length_ > kMaxBlock ? 0 : (kMaxBlock / length_) * length_;
    }
    // The key from position p on, repeated for a whole block.
    const unsigned char* from(size_t p)
    {
        if (!repeated_)
            repeated_ = repeatedKey(key_);
        return repeated_ + p;
    }
    unsigned char at(size_t p) const { return length_ ? static_cast<unsigned char>(key_[p]) : 0; }
    size_t next(size_t p) const { return p + 1 >= length_ ? 0 : p + 1; }
    size_t advance(size_t p, size_t n) const { return length_ ? (p + n) % length_ : 0; }

private:
    std::string_view key_;
    size_t length_;
    const unsigned char* repeated_ = nullptr;

    // Every caller passes the one file key, so the repeated form of the last
    // key used is kept rather than built again for every line.
    static const unsigned char* repeatedKey(std::string_view key)
    {
        struct Cache {
            std::string key;
            // A block and one more key length, rounded up to whole keys.
            std::array<unsigned char, 3 * kMaxBlock> repeated;
        };
        static thread_local Cache cache;
        if (cache.key != key) {
            cache.key.assign(key);
            for (size_t i = 0; i + key.size() <= cache.repeated.size(); i += key.size())
                std::memcpy(cache.repeated.data() + i, key.data(), key.size());
        }
        return cache.repeated.data();
    }
};

// Where the output goes. When the caller's string already has room for the
// longest possible result (a reused line buffer, a reserved file image), the
// characters are written straight into it. Otherwise they are collected in a
// small buffer on the stack and appended in pieces: growing a fresh string
// to its full size first would fill it with zeros that are overwritten at
// once.
class Output {
public:
    Output(std::string& out, size_t most)
        : out_(out), first_(out.size())
    {
        if (out.capacity() - first_ >= most) {
            out.resize(first_ + most);
            base_ = reinterpret_cast<unsigned char*>(out.data()) + first_;
        } else {
            out.reserve(first_ + most);
            direct_ = false;
        }
    }
    ~Output()
    {
        if (direct_)
            out_.resize(first_ + used_);
        else
            flush();
    }

    // Room for n more bytes (n at most kMaxBlock + 1) at the returned place.
    unsigned char* room(size_t n)
    {
        if (!direct_ && used_ + n > sizeof(buffer_))
            flush();
        return base_ + used_;
    }
    void wrote(size_t n) { used_ += n; }

private:
    void flush()
    {
        out_.append(reinterpret_cast<const char*>(buffer_), used_);
        used_ = 0;
    }

    std::string& out_;
    const size_t first_;
    bool direct_ = true;
    unsigned char buffer_[4096];
    unsigned char* base_ = buffer_;
    size_t used_ = 0;
};

} // namespace

void AppendScrambled(std::string_view key, std::string_view text, std::string& out)
{
    // Sized once, exactly: the line writer never writes past it.
    const size_t first = out.size();
    out.resize(first + ScrambledSize(text));
    ScrambledLines lines(key, out.data() + first, out.data() + out.size());
    lines.put(text);
}

void AppendUnscrambled(std::string_view key, std::string_view text, std::string& out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    Output output(out, n); // never longer than its scrambled form

    KeyStream keys(key);
    const size_t block = keys.block();
    size_t p = 0;
    size_t streak = kStreak; // most text starts with a run without escapes
    for (size_t i = 0; i < n;) {
        if (streak >= kStreak && block) {
            // Up to the next escape every stored character is one plain one.
            const void* escape = std::memchr(in + i, kEscape, n - i);
            const size_t end =
                escape ? static_cast<size_t>(static_cast<const unsigned char*>(escape) - in) : n;
            while (i < end) {
                const size_t chunk = end - i < block ? end - i : block;
                unsigned char* o = output.room(chunk);
                const unsigned char* k = keys.from(p);
                for (size_t j = 0; j < chunk; ++j)
                    o[j] = plainOf(in[i + j], k[j]);
                output.wrote(chunk);
                i += chunk;
                p = keys.advance(p, chunk);
            }
            streak = 0;
            if (i == n)
                break;
        }
        const unsigned char c = in[i];
        unsigned char* o = output.room(1);
        if (i + 1 == n) {
            if (c != kEscape) { // a trailing escape stands for nothing
                *o = plainOf(c, keys.at(p));
                output.wrote(1);
            }
            break;
        }
        // Without branches on the byte: 8-bit text mixes both kinds at random.
        const unsigned char isEscape = c == kEscape;
        *o = isEscape ? in[i + 1] : plainOf(c, keys.at(p));
        output.wrote(1);
        i += 1u + isEscape;
        streak = isEscape ? 0 : streak + 1;
        p = keys.next(p);
    }
}

ScrambledLines::ScrambledLines(std::string_view key, char* begin, char* end)
    : key_(key), block_(KeyStream(key).block()), repeated_{}, begin_(reinterpret_cast<unsigned char*>(begin)),
      at_(begin_), end_(reinterpret_cast<unsigned char*>(end))
{
    if (!block_)
        return;
    for (size_t i = 0; i + key.size() <= sizeof(repeated_); i += key.size())
        std::memcpy(repeated_ + i, key.data(), key.size());
    // A key position and a block's length stay below 2 * kMaxBlock.
    for (size_t i = 0; i < sizeof(modulo_); ++i)
        modulo_[i] = static_cast<unsigned char>(i % key.size());
}

void ScrambledLines::put(std::string_view text)
{
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    while (n) {
        if (block_) {
            // A block as ASCII, kept unless it held a high byte. A block
            // takes at least its own length scrambled, so the room it needs
            // is there whenever the text fits.
            const size_t chunk = n < block_ ? n : block_;
            if (!room(chunk))
                return;
            if (scrambledAsAscii(in, repeated_ + p_, at_, chunk)) {
                at_ += chunk;
                in += chunk;
                n -= chunk;
                moveKey(chunk);
                continue;
            }
        }
        // A block with high bytes (or any, for a key too long for blocks)
        // one byte at a time, without branches on the byte: 8-bit text
        // mixes both kinds at random.
        const size_t chunk = n < kMaxBlock ? n : kMaxBlock;
        if (!room(ScrambledSize(std::string_view(reinterpret_cast<const char*>(in), chunk))))
            return;
        // Through locals: a byte written through a member pointer could be
        // the pointer itself, as far as the compiler knows.
        const KeyStream keys(key_);
        size_t p = p_;
        unsigned char* o = at_;
        for (size_t j = 0; j < chunk; ++j) {
            const unsigned char c = in[j];
            const unsigned char isHigh = c >> 7;
            o[isHigh] = c; // kept only after an escape, which is written next
            o[0] = isHigh ? kEscape : scrambledAscii(c, keys.at(p));
            o += 1u + isHigh;
            p = keys.next(p);
        }
        at_ = o;
        p_ = p;
        in += chunk;
        n -= chunk;
    }
}

void ScrambledLines::putScrambled(std::string_view scrambled, size_t plainLength)
{
    if (!room(scrambled.size()))
        return;
    std::memcpy(at_, scrambled.data(), scrambled.size());
    at_ += scrambled.size();
    moveKey(plainLength);
}

std::string ScrambleString(std::string_view key, std::string_view text)
{
    std::string out;
    AppendScrambled(key, text, out);
    return out;
}

std::string UnscrambleString(std::string_view key, std::string_view text)
{
    std::string out;
    AppendUnscrambled(key, text, out);
    return out;
}

std::string_view FileScramblerKey()
{
    return {kScramblerKey, sizeof(kScramblerKey) - 1};
}
