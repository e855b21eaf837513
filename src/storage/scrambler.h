#pragma once

#include <string>
#include <string_view>

// Reversible keyed transformation applied to every line and INI name or value
// written to disk. It obfuscates; it does not encrypt. Bytes in, bytes out:
// the result never holds a byte below 32 other than the escape byte 7, so it
// always fits on one line of a text file.
std::string ScrambleString(std::string_view key, std::string_view text);
std::string UnscrambleString(std::string_view key, std::string_view text);

// The key every file of this build is written with.
std::string_view FileScramblerKey();
