#pragma once

#include <string_view>

// The info file's tags match whatever the case of their letters; only ASCII
// letters fold, so a code page's own letters never make a tag.
inline bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view lowerTag)
{
    if (text.size() != lowerTag.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != lowerTag[i])
            return false;
    }
    return true;
}
