#pragma once

#include "storage/item_tables.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The item fields a search can look in, in the order of the field list.
enum class SearchField { Title = 0, Login = 1, URL = 2, Description = 3 };

// True when the keyword holds nothing but blanks and control characters.
bool KeywordIsBlank(const std::string& keyword);

// The length in bytes of the character that starts the given bytes, in
// the code page of the stored text (at least 1). A double-byte code page's
// second byte can look like a character of its own ("@" in GBK): a match
// must begin where a character begins.
using CharacterLength = std::function<std::size_t(std::string_view)>;

// Every byte a character of its own, as in a single-byte code page.
std::size_t SingleByteCharacter(std::string_view bytes);

// True when `keyword` stands in `text` as one contiguous run that begins on
// a character, letter case included. An empty text never matches.
bool TextMatches(const std::string& text, const std::string& keyword,
                 const CharacterLength& characterLength);

// The indexes of the records whose chosen field holds the keyword exactly as
// given, in ascending order. A description is tested line by line, so a
// keyword never matches across a line end. `fieldIndex` is the field list's
// index; with none chosen (any other value) no field is tested and every
// record is a hit.
std::vector<int> FindSearchHits(const ItemTables& tables, int fieldIndex, const std::string& keyword,
                                const CharacterLength& characterLength);
