#include "tools/search_hits.h"

#include <algorithm>

bool KeywordIsBlank(const std::string& keyword)
{
    return std::all_of(keyword.begin(), keyword.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

bool TextMatches(const std::string& text, const std::string& keyword)
{
    return !text.empty() && text.find(keyword) != std::string::npos;
}

namespace {

bool recordMatches(const TDetail& d, int fieldIndex, const std::string& keyword)
{
    switch (fieldIndex) {
    case int(SearchField::Title):
        return TextMatches(d.Title, keyword);
    case int(SearchField::Login):
        return TextMatches(d.Login, keyword);
    case int(SearchField::URL):
        return TextMatches(d.URL, keyword);
    case int(SearchField::Description):
        return std::any_of(d.Dscp.begin(), d.Dscp.end(),
                           [&](const std::string& line) { return TextMatches(line, keyword); });
    default:
        return true;
    }
}

} // namespace

std::vector<int> FindSearchHits(const ItemTables& tables, int fieldIndex, const std::string& keyword)
{
    std::vector<int> hits;
    for (int i = 1; i <= tables.DetailCount; ++i) {
        if (recordMatches(tables.Details[i], fieldIndex, keyword))
            hits.push_back(i);
    }
    return hits;
}
