/*
 * Splits INI bytes into lines that each keep their own line end, so bytes() returns the input
 * unchanged apart from entries edited since. Every lookup finds the first header line of a section
 * by name and scans up to the next header, a scan shared by read, remove, sectionHasEntries and
 * write. Write replaces the first matching entry or inserts a new one after the section's last
 * entry, and adds a missing section at the end.
 */
#include "storage/ini_file.h"

namespace {

constexpr size_t npos = std::string::npos;

bool isSectionHeader(std::string_view text)
{
    return text.size() >= 2 && text.front() == '[' && text.back() == ']';
}

std::string_view sectionName(std::string_view header)
{
    // isSectionHeader has already ensured at least two bytes, so "[]" yields an empty name.
    return header.substr(1, header.size() - 2);
}

// Splits an entry line into name and value; false when it is no entry.
bool splitEntry(std::string_view text, std::string_view& name, std::string_view& value)
{
    if (isSectionHeader(text))
        return false;
    // The name runs to the first '=': "a=b=c" gives name "a" and value "b=c", and "=x" gives an
    // empty name.
    const size_t eq = text.find('=');
    if (eq == npos)
        return false;
    name = text.substr(0, eq);
    value = text.substr(eq + 1);
    return true;
}

} // namespace

IniDocument::IniDocument(std::string_view bytes)
{
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = pos;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        Line line{std::string(bytes.substr(pos, end - pos)), {}};
        if (end < bytes.size()) {
            // CR LF counts as one terminator, while a lone CR or LF ends a line by itself:
            // "a\r\n\nb" gives "a" with CR LF, "" with LF, and "b" with none.
            const size_t termLength =
                (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1;
            line.terminator.assign(bytes.substr(end, termLength));
            end += termLength;
        }
        lines_.push_back(std::move(line));
        pos = end;
    }
}

size_t IniDocument::findSection(std::string_view section) const
{
    for (size_t i = 0; i < lines_.size(); ++i) {
        // Only the first header of a name counts, so a later section of the same name is never
        // read or written.
        if (isSectionHeader(lines_[i].text) && sectionName(lines_[i].text) == section)
            return i;
    }
    return npos;
}

size_t IniDocument::sectionEnd(size_t header) const
{
    size_t i = header + 1;
    while (i < lines_.size() && !isSectionHeader(lines_[i].text))
        ++i;
    return i;
}

std::optional<std::string> IniDocument::read(std::string_view section, std::string_view name) const
{
    const size_t header = findSection(section);
    if (header == npos)
        return std::nullopt;
    const size_t end = sectionEnd(header);
    // When a section holds several entries of one name, the first one wins.
    for (size_t i = header + 1; i < end; ++i) {
        std::string_view key, value;
        if (splitEntry(lines_[i].text, key, value) && key == name)
            return std::string(value);
    }
    return std::nullopt;
}

void IniDocument::remove(std::string_view section, std::string_view name)
{
    const size_t header = findSection(section);
    if (header == npos)
        return;
    const size_t end = sectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        std::string_view key, value;
        if (splitEntry(lines_[i].text, key, value) && key == name) {
            // Only the first matching entry is erased, and any later duplicates remain.
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

bool IniDocument::sectionHasEntries(std::string_view section) const
{
    const size_t header = findSection(section);
    if (header == npos)
        return false;
    const size_t end = sectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        std::string_view key, value;
        if (splitEntry(lines_[i].text, key, value))
            return true;
    }
    return false;
}

void IniDocument::write(std::string_view section, std::string_view name, std::string_view value)
{
    std::string entry;
    entry.reserve(name.size() + 1 + value.size());
    entry.append(name).append("=").append(value);

    // A new line must not be glued to a last line that has no line end.
    auto terminateLast = [this] {
        if (!lines_.empty() && lines_.back().terminator.empty())
            lines_.back().terminator = "\r\n";
    };

    const size_t header = findSection(section);
    if (header == npos) {
        terminateLast();
        lines_.push_back({"[" + std::string(section) + "]", "\r\n"});
        lines_.push_back({std::move(entry), "\r\n"});
        return;
    }
    const size_t end = sectionEnd(header);
    // Starting at the header puts a section's first entry directly after its header; any blank or
    // other lines after the last entry stay after the new one.
    size_t lastEntry = header;
    for (size_t i = header + 1; i < end; ++i) {
        std::string_view key, oldValue;
        if (splitEntry(lines_[i].text, key, oldValue)) {
            if (key == name) {
                // The replaced line keeps its original terminator.
                lines_[i].text = std::move(entry);
                return;
            }
            lastEntry = i;
        }
    }
    // Every line that has a line after it already ends in a terminator, so only an insert past the
    // final line needs one added.
    if (lastEntry + 1 == lines_.size())
        terminateLast();
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastEntry + 1),
                  Line{std::move(entry), "\r\n"});
}

std::string IniDocument::bytes() const
{
    std::string out;
    for (const auto& line : lines_)
        out.append(line.text).append(line.terminator);
    return out;
}
