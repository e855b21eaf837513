/*
 * Finds the records whose chosen field holds a keyword byte for byte, but only where an occurrence
 * starts on a character, as told by a supplied character-length function. FindSearchHits walks
 * records 1 .. DetailCount; recordMatches picks the field and hands each text to TextMatches.
 */
#include "tools/search_hits.h"

#include <algorithm>

bool KeywordIsBlank(const std::string& keyword)
{
    // Every byte from 0 through 32 counts as blank, and an empty keyword is blank too.
    return std::all_of(keyword.begin(), keyword.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

std::size_t SingleByteCharacter(std::string_view bytes)
{
    return bytes.empty() ? 0 : 1;
}

bool TextMatches(const std::string& text, const std::string& keyword,
                 const CharacterLength& characterLength)
{
    if (text.empty())
        return false;
    // Characters are walked only up to an occurrence, and only when there is one.
    const std::string_view all(text);
    std::size_t characterStart = 0;
    // Each occurrence is checked in turn; characterStart advances by whole characters only as far
    // as the occurrence and carries over to the next one.
    for (std::size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at + 1)) {
        while (characterStart < at)
            characterStart += std::max<std::size_t>(1, characterLength(all.substr(characterStart)));
        // Example: a two-byte character at 0 whose second byte is "@", searched for "@":
        // characterStart jumps from 0 to 2, past 1, so that occurrence is skipped and the search
        // goes on.
        if (characterStart == at)
            return true;
    }
    return false;
}

namespace {

bool recordMatches(const TDetail& d, int fieldIndex, const std::string& keyword,
                   const CharacterLength& characterLength)
{
    switch (fieldIndex) {
    case int(SearchField::Title):
        return TextMatches(d.Title, keyword, characterLength);
    case int(SearchField::Login):
        return TextMatches(d.Login, keyword, characterLength);
    case int(SearchField::URL):
        return TextMatches(d.URL, keyword, characterLength);
    case int(SearchField::Description):
        return std::any_of(d.Dscp.begin(), d.Dscp.end(),
                           [&](const std::string& line) { return TextMatches(line, keyword, characterLength); });
    default:
        return true;
    }
}

} // namespace

std::vector<int> FindSearchHits(const ItemTables& tables, int fieldIndex, const std::string& keyword,
                                const CharacterLength& characterLength)
{
    std::vector<int> hits;
    for (int i = 1; i <= tables.DetailCount; ++i) {
        if (recordMatches(tables.Details[i], fieldIndex, keyword, characterLength))
            hits.push_back(i);
    }
    return hits;
}
