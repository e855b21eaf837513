/*
 * Splits one fuzz input into the settings bytes and the info bytes, and joins two files back into
 * that layout to make seeds.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The folder fuzzer's input: a little-endian length, that many bytes of
// user.dat, then Info.cfb.
struct FolderInput {
    std::string settings;
    std::string info;
};

inline FolderInput SplitFolderInput(const uint8_t* data, size_t size)
{
    FolderInput input;
    // Too short for a length: everything goes to the info file and settings stay empty.
    if (size < 4) {
        input.info.assign(reinterpret_cast<const char*>(data), size);
        return input;
    }
    size_t length = size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16 | size_t(data[3]) << 24;
    // A length past the end is cut to what remains. For example, 10 bytes with a length of 100
    // give 6 settings bytes and an empty info.
    length = length > size - 4 ? size - 4 : length;
    input.settings.assign(reinterpret_cast<const char*>(data + 4), length);
    input.info.assign(reinterpret_cast<const char*>(data + 4 + length), size - 4 - length);
    return input;
}

inline std::string JoinFolderInput(const std::string& settings, const std::string& info)
{
    const auto n = static_cast<uint32_t>(settings.size());
    std::string out{char(n & 0xff), char(n >> 8 & 0xff), char(n >> 16 & 0xff), char(n >> 24 & 0xff)};
    return out + settings + info;
}
