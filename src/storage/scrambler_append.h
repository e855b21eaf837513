#pragma once

#include <string>
#include <string_view>

// The scrambler's two directions, appending to a caller's string, so that a
// reader or writer of many lines can reuse one buffer instead of allocating
// a string per line. ScrambleString and UnscrambleString are built on them.
void AppendScrambled(std::string_view key, std::string_view text, std::string& out);
void AppendUnscrambled(std::string_view key, std::string_view text, std::string& out);
