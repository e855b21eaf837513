#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An INI document kept as its raw lines, so that a write changes the one
// entry it names and every other byte stays as it was. Names and values are
// taken byte for byte: no trimming, no quotes, no escapes.
//
// A line "[name]" (first byte '[', last byte ']') starts a section. A line
// holding '=' is an entry: its name runs to the first '=', its value is the
// rest. Lines before the first section and other lines are ignored.
class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(std::string_view bytes);

    std::optional<std::string> read(std::string_view section, std::string_view name) const;
    // Replaces the entry's value, or adds the entry (and its section) when
    // missing. New lines end with CR LF.
    void write(std::string_view section, std::string_view name, std::string_view value);
    // A section exists when it holds at least one entry.
    // Removes the entry, when there is one.
    void remove(std::string_view section, std::string_view name);
    bool sectionHasEntries(std::string_view section) const;
    // Whether a header line of that section is there, entries or not.
    bool hasSectionHeader(std::string_view section) const { return findSection(section) != std::string::npos; }

    std::string bytes() const;

private:
    struct Line {
        std::string text;       // without its line end
        std::string terminator; // "\r\n", "\n", "\r" or "" for a last line without one
    };
    // Index of the first line of the first section of that name, or npos.
    size_t findSection(std::string_view section) const;
    // One past the last line of the section starting at `header`.
    size_t sectionEnd(size_t header) const;

    std::vector<Line> lines_;
};
