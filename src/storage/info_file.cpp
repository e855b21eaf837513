#include "storage/info_file.h"

#include "storage/atomic_write.h"
#include "storage/scrambler.h"
#include "storage/scrambler_append.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

const char kHeader[] = "Cofferly Info File";
const char kVersion[] = "100";

const char kTruncatedMessage[] =
    "The info file is incomplete: it ends inside a group. "
    "The groups and items before that point were read.";
const char kTooManyItemsMessage[] =
    "The info file holds more than 2500 items. Reading stopped at that limit.";
const char kTooManyGroupsMessage[] =
    "The info file holds more than 500 groups. Reading stopped at that limit.";

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringAsciiCase(std::string_view text, std::string_view lowerTag)
{
    if (text.size() != lowerTag.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (lowerAscii(text[i]) != lowerTag[i])
            return false;
    }
    return true;
}

bool hasTagPrefix(std::string_view line, std::string_view lowerTag)
{
    return line.size() >= lowerTag.size()
        && equalsIgnoringAsciiCase(line.substr(0, lowerTag.size()), lowerTag);
}

// The text after the tag up to, but not including, the line's last character.
std::string valueAfter(std::string_view line, size_t tagLength)
{
    if (line.size() <= tagLength)
        return {};
    return std::string(line.substr(tagLength, line.size() - tagLength - 1));
}

// Hands out the unscrambled lines of the file; a line ends at CR LF, a lone
// CR or a lone LF.
class LineReader {
public:
    explicit LineReader(std::string_view bytes)
        : bytes_(bytes), key_(FileScramblerKey())
    {
    }

    bool atEnd() const { return pos_ >= bytes_.size(); }

    // False at the end of the file, with `line` emptied. The line's buffer
    // is reused.
    bool next(std::string& line)
    {
        line.clear();
        if (atEnd())
            return false;
        const size_t start = pos_;
        pos_ = std::min(nextOf('\r', nextCr_), nextOf('\n', nextLf_));
        AppendUnscrambled(key_, bytes_.substr(start, pos_ - start), line);
        if (pos_ < bytes_.size()) {
            if (bytes_[pos_] == '\r' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\n')
                ++pos_;
            ++pos_;
        }
        return true;
    }

private:
    // Where the next `c` at or after the read position stands (the end when
    // there is none). Each search result is kept until the reading passes
    // it, so a file with only one kind of line end is not searched to its
    // end for the other kind at every line.
    size_t nextOf(char c, size_t& found)
    {
        if (found == kNotSearched || found < pos_) {
            const void* at = std::memchr(bytes_.data() + pos_, c, bytes_.size() - pos_);
            found = at ? static_cast<size_t>(static_cast<const char*>(at) - bytes_.data())
                       : bytes_.size();
        }
        return found;
    }

    std::string_view bytes_;
    std::string_view key_;
    size_t pos_ = 0;
    // Positions of the next CR and LF.
    static constexpr size_t kNotSearched = std::string_view::npos;
    size_t nextCr_ = kNotSearched;
    size_t nextLf_ = kNotSearched;
};

struct EndOfFile {};

void readOrThrow(LineReader& reader, std::string& line)
{
    if (!reader.next(line))
        throw EndOfFile();
}

void appendScrambledLine(std::string& out, std::string_view key, std::string_view line)
{
    AppendScrambled(key, line, out);
    out += "\r\n";
}

bool holdsLineBreak(std::string_view text)
{
    // Two scans at memchr speed; find_first_of would test byte by byte.
    return !text.empty()
        && (std::memchr(text.data(), '\r', text.size()) || std::memchr(text.data(), '\n', text.size()));
}

} // namespace

InfoReadStatus ParseInfoFile(std::string_view bytes, ItemTables& tables, MessageSink& sink)
{
    LineReader reader(bytes);
    std::string line;
    reader.next(line);
    if (!equalsIgnoringAsciiCase(line, "cofferly info file")) {
        sink.inform("InfoFile damaged while checking");
        return InfoReadStatus::BadHeader;
    }
    reader.next(line);
    if (line != kVersion) {
        sink.inform("Version Error");
        return InfoReadStatus::BadVersion;
    }

    tables.DetailCount = 0;
    tables.GroupCount = 0;
    std::vector<std::string> description;
    while (!reader.atEnd()) {
        reader.next(line);
        if (!hasTagPrefix(line, "<group=")) {
            sink.inform("Cannot read group");
            return InfoReadStatus::BadGroup;
        }
        if (tables.GroupCount >= MaxGroups) {
            sink.inform(kTooManyGroupsMessage);
            return InfoReadStatus::TooLarge;
        }
        const int g = tables.GroupCount;
        AppendGroup(tables, valueAfter(line, 7));
        const std::string& groupName = tables.Groups[g];
        const int firstRecord = tables.DetailCount + 1;

        // Gives the records stored so far in this group their codes.
        auto closeGroup = [&] {
            for (int i = firstRecord; i <= tables.DetailCount; ++i)
                tables.Details[i].NodeCode = NodeCode(g, i - firstRecord);
        };

        try {
            readOrThrow(reader, line);
            while (!equalsIgnoringAsciiCase(line, "</group>")) {
                TDetail record;
                if (hasTagPrefix(line, "<title="))
                    record.Title = valueAfter(line, 7);
                readOrThrow(reader, line);
                if (hasTagPrefix(line, "<login="))
                    record.Login = valueAfter(line, 7);
                readOrThrow(reader, line);
                if (hasTagPrefix(line, "<password="))
                    record.Password = valueAfter(line, 10);
                readOrThrow(reader, line);
                if (hasTagPrefix(line, "<url="))
                    record.URL = valueAfter(line, 5);
                record.NodeCode = -1;
                readOrThrow(reader, line);
                if (equalsIgnoringAsciiCase(line, "<dscp>")) {
                    // Gathered first, so that the record's list is allocated
                    // once at its final size.
                    description.clear();
                    readOrThrow(reader, line);
                    while (!equalsIgnoringAsciiCase(line, "</dscp>")) {
                        description.push_back(std::move(line));
                        readOrThrow(reader, line);
                    }
                    record.Dscp.assign(std::make_move_iterator(description.begin()),
                                       std::make_move_iterator(description.end()));
                }

                if (record.Title.empty()) {
                    sink.inform("skip record withoud title");
                } else if (record.Login.empty()) {
                    sink.inform("skip record withoud login");
                } else if (record.Password.empty()) {
                    sink.inform("skip record withoud password");
                } else {
                    if (tables.DetailCount >= MaxDetails) {
                        closeGroup();
                        sink.inform(kTooManyItemsMessage);
                        return InfoReadStatus::TooLarge;
                    }
                    record.Group = groupName;
                    tables.Details[++tables.DetailCount] = std::move(record);
                }
                readOrThrow(reader, line);
            }
        } catch (const EndOfFile&) {
            closeGroup();
            sink.inform(kTruncatedMessage);
            return InfoReadStatus::Truncated;
        }
        closeGroup();
    }
    return InfoReadStatus::Complete;
}

std::string FormatInfoFile(const ItemTables& tables)
{
    const std::string_view key = FileScramblerKey();
    std::unordered_map<std::string_view, std::vector<int>> recordsOfGroup;
    size_t estimate = 64;
    for (int i = 1; i <= tables.DetailCount; ++i) {
        const TDetail& d = tables.Details[i];
        recordsOfGroup[d.Group].push_back(i);
        estimate += 96 + d.Title.size() + d.Login.size() + d.Password.size() + d.URL.size();
        for (const auto& l : d.Dscp)
            estimate += l.size() + 4;
    }

    std::string out;
    out.reserve(estimate + estimate / 8);
    appendScrambledLine(out, key, kHeader);
    appendScrambledLine(out, key, kVersion);
    std::string line;
    auto tagLine = [&](const char* tag, const std::string& value) -> const std::string& {
        line.assign(tag);
        line += value;
        line += '>';
        return line;
    };
    for (int g = 0; g < tables.GroupCount; ++g) {
        appendScrambledLine(out, key, tagLine("<Group=", tables.Groups[g]));
        // Each record is written once, under the first group of its name:
        // two groups of one name must not copy each other's items.
        const auto found = recordsOfGroup.find(tables.Groups[g]);
        if (found != recordsOfGroup.end() && !found->second.empty()) {
            for (const int i : found->second) {
                const TDetail& d = tables.Details[i];
                appendScrambledLine(out, key, tagLine("<Title=", d.Title));
                appendScrambledLine(out, key, tagLine("<Login=", d.Login));
                appendScrambledLine(out, key, tagLine("<Password=", d.Password));
                appendScrambledLine(out, key, tagLine("<URL=", d.URL));
                appendScrambledLine(out, key, "<Dscp>");
                for (const auto& l : d.Dscp)
                    appendScrambledLine(out, key, l);
                appendScrambledLine(out, key, "</Dscp>");
            }
            found->second.clear();
        }
        appendScrambledLine(out, key, "</Group>");
    }
    return out;
}

std::string StartingInfoFile()
{
    auto tables = std::make_unique<ItemTables>();
    for (const char* name : {"Web Mail", "eShop", "Forum"})
        AppendGroup(*tables, name);
    return FormatInfoFile(*tables);
}

bool IsStorableDescriptionLine(std::string_view line)
{
    return !holdsLineBreak(line) && !equalsIgnoringAsciiCase(line, "</dscp>");
}

std::optional<std::string> FindUnstorableRecord(const ItemTables& tables)
{
    for (int g = 0; g < tables.GroupCount; ++g) {
        if (holdsLineBreak(tables.Groups[g]))
            return "The group name \"" + tables.Groups[g] + "\" holds a line break.";
    }
    for (int i = 1; i <= tables.DetailCount; ++i) {
        const TDetail& d = tables.Details[i];
        // Named only when something is wrong: this runs before every save.
        auto which = [&d] { return "The item \"" + d.Title + "\" in the group \"" + d.Group + "\" "; };
        if (d.Title.empty() || d.Login.empty() || d.Password.empty())
            return which() + "has an empty title, login name or password.";
        if (holdsLineBreak(d.Title) || holdsLineBreak(d.Login) || holdsLineBreak(d.Password)
            || holdsLineBreak(d.URL))
            return which() + "holds a line break in a field.";
        for (const auto& l : d.Dscp) {
            if (!IsStorableDescriptionLine(l))
                return which() + "has a description line that cannot be stored: \"" + l + "\".";
        }
    }
    return std::nullopt;
}

InfoFile::InfoFile(QString path)
    : path_(std::move(path))
{
}

InfoReadStatus InfoFile::load(ItemTables& tables, MessageSink& sink)
{
    if (!QFileInfo::exists(path_)) {
        sink.inform("Info File does not exist.");
        return InfoReadStatus::Missing;
    }
    // Parsed where it was read: the file may be large, so it is not copied.
    QFile file(path_);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    InfoReadStatus status = InfoReadStatus::OpenFailed;
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
        sink.inform("Open InfoFile error while init");
    else
        status = ParseInfoFile(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                               tables, sink);
    keepAside_ = status != InfoReadStatus::Complete;
    return status;
}

bool InfoFile::moveDamagedFileAside(MessageSink& sink)
{
    if (!QFileInfo::exists(path_)) {
        keepAside_ = false;
        return true;
    }
    QString aside = path_ + QStringLiteral(".damaged");
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = path_ + QStringLiteral(".damaged.") + QString::number(n);
    QFile file(path_);
    if (!file.rename(aside)) {
        sink.error("The info file could not be read in full at start, and it could not be kept "
                   "aside before saving, so nothing was saved: "
                   + file.errorString().toStdString());
        return false;
    }
    keepAside_ = false;
    sink.inform("The info file could not be read in full at start. It has been kept as \""
                + QFileInfo(aside).fileName().toStdString()
                + "\" beside the new info file.");
    return true;
}

bool InfoFile::save(const ItemTables& tables, MessageSink& sink)
{
    if (const auto problem = FindUnstorableRecord(tables)) {
        sink.error(*problem + " Nothing was saved.");
        return false;
    }
    if (keepAside_ && !moveDamagedFileAside(sink))
        return false;
    const WriteResult result = WriteFileAtomically(path_, FormatInfoFile(tables));
    if (result.status == WriteStatus::OpenFailed) {
        sink.inform("Open InfoFile error while init");
        return false;
    }
    if (!result.ok()) {
        sink.error("I/O error while writing \"" + QFileInfo(path_).fileName().toStdString()
                   + "\": " + result.reason.toStdString());
        return false;
    }
    return true;
}
