#include "storage/info_file.h"

#include "storage/ascii_case.h"
#include "storage/atomic_write.h"
#include "storage/file_read.h"
#include "storage/keep_aside.h"
#include "storage/protected_file.h"
#include "storage/scrambler.h"
#include "storage/scrambler_append.h"
#include "storage/unfinished_rewrite.h"
#include "storage/version_history.h"
#include "storage/wiped.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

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
const char kFieldTooLongMessage[] =
    "skip record with a field or description longer than 1 MiB";
const char kGroupNameCutMessage[] =
    "A group name longer than 1 MiB was cut to its first 1 MiB (1,048,576 bytes). The group's items were read.";

bool hasTagPrefix(std::string_view line, std::string_view lowerTag)
{
    return line.size() >= lowerTag.size()
        && EqualsIgnoringAsciiCase(line.substr(0, lowerTag.size()), lowerTag);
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

// A line's beginning that never changes, scrambled once per file.
struct InfoTag {
    std::string scrambled;
    size_t length; // before scrambling
};

struct InfoTags {
    InfoTag header, version, group, groupEnd, title, login, password, url, description, descriptionEnd;
};

// The file's lines in their order, handed to `to`: one walk counts the
// file's size, the same walk then writes it.
template <class To>
void walkInfoLines(const ItemTables& tables, const std::vector<std::vector<int>>& recordsOfGroup,
                   const InfoTags& tags, To& to)
{
    to.fixed(tags.header);
    to.fixed(tags.version);
    for (int g = 0; g < tables.GroupCount; ++g) {
        to.tagged(tags.group, tables.Groups[g]);
        for (const int i : recordsOfGroup[static_cast<size_t>(g)]) {
            const TDetail& d = tables.Details[i];
            to.tagged(tags.title, d.Title);
            to.tagged(tags.login, d.Login);
            to.tagged(tags.password, d.Password);
            to.tagged(tags.url, d.URL);
            to.fixed(tags.description);
            for (const auto& l : d.Dscp)
                to.plain(l);
            to.fixed(tags.descriptionEnd);
        }
        to.fixed(tags.groupEnd);
    }
}

// A line is its scrambled text and CR LF; a tagged one ends with '>'.
// Counted exactly, or as if no byte took two.
struct InfoLineSizer {
    bool exact;
    size_t total = 0;
    size_t sizeOf(const std::string& text) const { return exact ? ScrambledSize(text) : text.size(); }
    void fixed(const InfoTag& tag) { total += tag.scrambled.size() + 2; }
    void tagged(const InfoTag& tag, const std::string& value) { total += tag.scrambled.size() + sizeOf(value) + 3; }
    void plain(const std::string& line) { total += sizeOf(line) + 2; }
};

struct InfoLineWriter {
    ScrambledLines& lines;
    void fixed(const InfoTag& tag)
    {
        lines.putScrambled(tag.scrambled, tag.length);
        lines.endLine();
    }
    void tagged(const InfoTag& tag, const std::string& value)
    {
        lines.putScrambled(tag.scrambled, tag.length);
        lines.put(value);
        lines.putChar('>');
        lines.endLine();
    }
    void plain(const std::string& line)
    {
        lines.put(line);
        lines.endLine();
    }
};

// The whole file scrambled into a buffer of `room` bytes; nothing (and the
// buffer wiped) when it does not fit.
std::string writeInfoLines(const ItemTables& tables, const std::vector<std::vector<int>>& recordsOfGroup,
                           const InfoTags& tags, size_t room)
{
    std::string out(room, '\0');
    ScrambledLines lines(FileScramblerKey(), out.data(), out.data() + out.size());
    InfoLineWriter writer{lines};
    walkInfoLines(tables, recordsOfGroup, tags, writer);
    if (lines.overran())
        Wipe(out);
    else
        out.resize(lines.written());
    return out;
}

} // namespace

InfoReadStatus ParseInfoFile(std::string_view bytes, ItemTables& tables, MessageSink& sink)
{
    LineReader reader(bytes);
    // Room for the longest line at once: a buffer that grows leaves the
    // lines it held, passwords among them, unwiped.
    WipedString wipedLine;
    std::string& line = wipedLine.text;
    line.reserve(bytes.size());
    reader.next(line);
    if (!EqualsIgnoringAsciiCase(line, "cofferly info file")) {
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
    bool dropped = false;
    std::vector<std::string> description;
    while (!reader.atEnd()) {
        reader.next(line);
        if (!hasTagPrefix(line, "<group=")) {
            sink.inform("Cannot read group");
            return InfoReadStatus::BadGroup;
        }
        // A group line cut short by a truncation is not a group; elsewhere
        // a missing ">" only costs the name its last character.
        if (line.back() != '>' && reader.atEnd()) {
            sink.inform(kTruncatedMessage);
            return InfoReadStatus::Truncated;
        }
        if (tables.GroupCount >= MaxGroups) {
            sink.inform(kTooManyGroupsMessage);
            return InfoReadStatus::TooLarge;
        }
        const int g = tables.GroupCount;
        std::string name = valueAfter(line, 7);
        // No save could keep it: cut, told, and the file kept aside as one
        // with dropped records.
        if (CheckGroupName(name) == Refusal::FieldTooLong) {
            name.resize(MaxFieldBytes);
            sink.inform(kGroupNameCutMessage);
            dropped = true;
        }
        AppendGroup(tables, std::move(name));
        const std::string& groupName = tables.Groups[g];
        const int firstRecord = tables.DetailCount + 1;

        // Gives the records stored so far in this group their codes.
        auto closeGroup = [&] {
            for (int i = firstRecord; i <= tables.DetailCount; ++i)
                tables.Details[i].NodeCode = NodeCode(g, i - firstRecord);
        };

        try {
            readOrThrow(reader, line);
            while (!EqualsIgnoringAsciiCase(line, "</group>")) {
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
                if (EqualsIgnoringAsciiCase(line, "<dscp>")) {
                    // Gathered first, so that the record's list is allocated
                    // once at its final size.
                    description.clear();
                    readOrThrow(reader, line);
                    while (!EqualsIgnoringAsciiCase(line, "</dscp>")) {
                        description.push_back(line); // a copy: the line keeps its room
                        readOrThrow(reader, line);
                    }
                    record.Dscp.assign(std::make_move_iterator(description.begin()),
                                       std::make_move_iterator(description.end()));
                }

                if (record.Title.empty()) {
                    sink.inform("skip record withoud title");
                    dropped = true;
                } else if (record.Login.empty()) {
                    sink.inform("skip record withoud login");
                    dropped = true;
                } else if (record.Password.empty()) {
                    sink.inform("skip record withoud password");
                    dropped = true;
                } else if (CheckItem(record) == Refusal::FieldTooLong) {
                    sink.inform(kFieldTooLongMessage);
                    dropped = true;
                } else {
                    if (tables.DetailCount >= MaxDetails) {
                        closeGroup();
                        sink.inform(kTooManyItemsMessage);
                        return InfoReadStatus::TooLarge;
                    }
                    record.Group = groupName;
                    tables.Details[++tables.DetailCount] = std::move(record);
                }
                for (std::string& left : description)
                    Wipe(left);
                readOrThrow(reader, line);
            }
        } catch (const EndOfFile&) {
            closeGroup();
            sink.inform(kTruncatedMessage);
            return InfoReadStatus::Truncated;
        }
        closeGroup();
    }
    return dropped ? InfoReadStatus::Dropped : InfoReadStatus::Complete;
}

std::string FormatInfoFile(const ItemTables& tables)
{
    const std::string_view key = FileScramblerKey();
    // Records go under their group by position (their node code), so that two
    // groups of one name keep their own items. A record not yet given a code
    // goes under the first group of its name.
    std::vector<std::vector<int>> recordsOfGroup = RecordsByGroup(tables);
    for (int i = 1; i <= tables.DetailCount; ++i) {
        if (tables.Details[i].NodeCode >= 0)
            continue;
        for (int g = 0; g < tables.GroupCount; ++g) {
            if (tables.Groups[g] == tables.Details[i].Group) {
                recordsOfGroup[static_cast<size_t>(g)].push_back(i);
                break;
            }
        }
    }

    auto tag = [&](std::string_view plain) { return InfoTag{ScrambleString(key, plain), plain.size()}; };
    const InfoTags tags{tag(kHeader), tag(kVersion), tag("<Group="), tag("</Group>"), tag("<Title="),
                        tag("<Login="), tag("<Password="), tag("<URL="), tag("<Dscp>"), tag("</Dscp>")};
    // The file is as large as it will be at once: a buffer that grows
    // leaves its old bytes, and every password among them, unwiped. Most
    // files hold few bytes of 128 or more, which take two bytes each: room
    // for the plain text and a little more is tried first, and only a file
    // that does not fit there is counted byte by byte and written again.
    InfoLineSizer plain{false};
    walkInfoLines(tables, recordsOfGroup, tags, plain);
    std::string out = writeInfoLines(tables, recordsOfGroup, tags, plain.total + plain.total / 32 + 64);
    if (out.empty()) {
        InfoLineSizer exact{true};
        walkInfoLines(tables, recordsOfGroup, tags, exact);
        out = writeInfoLines(tables, recordsOfGroup, tags, exact.total);
        // Counted wrong: a file cut short must never be written, and the
        // window's handler tells the person that nothing was saved.
        if (out.empty())
            throw std::logic_error("The info file could not be laid out, so nothing was saved.");
    }
    return out;
}

std::optional<std::string> InfoBytesOf(const std::string& fileBytes, const ProtectionKey* key, std::string* problem)
{
    if (!ProtectedFile::looksProtected(fileBytes))
        return fileBytes;
    if (!key) {
        if (problem)
            *problem = "The file is protected with an entry password, and this folder is not protected.";
        return std::nullopt;
    }
    // Opened just now by the entry password's check: not decrypted again.
    if (std::optional<std::string> opened = key->takeOpened(fileBytes))
        return opened;
    std::string plain;
    const OpenStatus status = ProtectedFile::open(fileBytes, *key, plain);
    if (status == OpenStatus::Opened)
        return plain;
    if (problem)
        *problem = status == OpenStatus::WrongPassword
            ? "The file is protected with another entry password."
            : ProtectedFile::describe(status);
    return std::nullopt;
}

size_t InfoContentHash(std::string_view bytes)
{
    return std::hash<std::string_view>()(bytes);
}

std::string StartingInfoFile()
{
    auto tables = std::make_unique<ItemTables>();
    for (const char* name : {"Web Mail", "eShop", "Forum"})
        AppendGroup(*tables, name);
    return FormatInfoFile(*tables);
}

namespace {

#ifdef Q_OS_UNIX
InfoFile::Seen statOf(const QString& path)
{
    InfoFile::Seen seen;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return seen;
    seen.exists = true;
    seen.device = static_cast<unsigned long long>(st.st_dev);
    seen.inode = static_cast<unsigned long long>(st.st_ino);
    seen.size = static_cast<long long>(st.st_size);
#ifdef Q_OS_MACOS
    const struct timespec& modified = st.st_mtimespec;
    const struct timespec& changed = st.st_ctimespec;
#else
    const struct timespec& modified = st.st_mtim; // POSIX.1-2008
    const struct timespec& changed = st.st_ctim;
#endif
    seen.modifiedNs = static_cast<long long>(modified.tv_sec) * 1000000000LL + modified.tv_nsec;
    seen.changedNs = static_cast<long long>(changed.tv_sec) * 1000000000LL + changed.tv_nsec;
    return seen;
}
#else
InfoFile::Seen statOf(const QString& path)
{
    InfoFile::Seen seen;
    const QFileInfo info(path);
    if (!info.exists())
        return seen;
    seen.exists = true;
    seen.size = info.size();
    seen.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000LL;
    return seen;
}
#endif

size_t hashOf(std::string_view bytes)
{
    return InfoContentHash(bytes);
}

std::string fileName(const QString& path)
{
    return QFileInfo(path).fileName().toStdString();
}

} // namespace

bool InfoFile::Seen::operator==(const Seen& o) const
{
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size
        && modifiedNs == o.modifiedNs && changedNs == o.changedNs;
}

InfoFile::InfoFile(QString path)
    : path_(std::move(path))
{
}

void InfoFile::remember(const std::string& bytes)
{
    seen_ = statOf(path_);
    seen_.contentHash = hashOf(bytes);
}

InfoReadStatus InfoFile::load(ItemTables& tables, MessageSink& sink)
{
    RemoveLeftoverTemporaryFiles(path_);
    FinishUnfinishedRewrite(path_, sink);
    FileReadResult read = ReadRegularFile(path_, MaxStoredInfoFileBytes);
    if (read.status == ReadStatus::Missing) {
        damaged_ = false;
        seen_ = Seen();
        sink.inform("Info File does not exist.");
        return InfoReadStatus::Missing;
    }
    if (!read.ok()) {
        // Whatever stands at the name is kept aside before the first save.
        damaged_ = true;
        unreadable_ = read.status == ReadStatus::Failed;
        seen_ = statOf(path_);
        sink.inform("Open InfoFile error while init\n\n" + ReadFailureReason(read).toStdString());
        return read.status == ReadStatus::TooLarge ? InfoReadStatus::TooLarge : InfoReadStatus::OpenFailed;
    }
    std::string problem;
    std::optional<std::string> bytes = InfoBytesOf(read.bytes, key_.get(), &problem);
    if (!bytes) {
        // Kept aside before the first save, never overwritten.
        damaged_ = true;
        unreadable_ = false;
        remember(read.bytes);
        sink.inform("Open InfoFile error while init\n\n" + problem);
        return InfoReadStatus::OpenFailed;
    }
    const InfoReadStatus status = ParseInfoFile(*bytes, tables, sink);
    Wipe(*bytes);
    damaged_ = status != InfoReadStatus::Complete;
    unreadable_ = false;
    remember(read.bytes);
    return status;
}

bool InfoFile::changedOnDisk()
{
    const Seen now = statOf(path_);
    if (!now.exists)
        return false; // nothing on disk that could be lost
    if (!seen_.exists)
        return true; // made by someone else since this copy looked
    if (now == seen_)
        return false;
    if (now.size != seen_.size)
        return true;
    // Same size, other time or file: only the content can tell.
    const FileReadResult read = ReadRegularFile(path_, MaxStoredInfoFileBytes);
    if (read.ok() && hashOf(read.bytes) == seen_.contentHash) {
        const size_t sameContent = seen_.contentHash;
        seen_ = now;
        seen_.contentHash = sameContent;
        return false;
    }
    return true;
}

InfoReadStatus InfoFile::readChanged(ItemTables& tables, MessageSink& sink)
{
    FileReadResult read = ReadRegularFile(path_, MaxStoredInfoFileBytes);
    if (read.status == ReadStatus::Missing)
        return InfoReadStatus::Missing;
    if (!read.ok())
        return read.status == ReadStatus::TooLarge ? InfoReadStatus::TooLarge : InfoReadStatus::OpenFailed;
    std::optional<std::string> bytes = InfoBytesOf(read.bytes, key_.get(), nullptr);
    if (!bytes)
        return InfoReadStatus::OpenFailed;
    const InfoReadStatus status = ParseInfoFile(*bytes, tables, sink);
    Wipe(*bytes);
    // Anything short of the whole file is kept aside by the next save, as before.
    if (status == InfoReadStatus::Complete) {
        damaged_ = false;
        unreadable_ = false;
        remember(read.bytes);
    }
    return status;
}

InfoFile::Aside InfoFile::asideNeeded()
{
    if (damaged_)
        return statOf(path_).exists ? Aside::Damaged : Aside::None;
    return changedOnDisk() ? Aside::Changed : Aside::None;
}

bool InfoFile::save(const ItemTables& tables, MessageSink& sink)
{
    if (const auto problem = FindUnstorableRecord(tables)) {
        sink.error(*problem + " Nothing was saved.");
        return false;
    }

    const Aside aside = asideNeeded();
    std::string keptNote;
    if (aside != Aside::None) {
        const KeptAside kept = KeepFileAside(path_, QString::fromLatin1(aside == Aside::Damaged ? DamagedSuffix : ChangedSuffix));
        if (!kept.ok()) {
            sink.error((aside == Aside::Damaged
                            ? "The info file could not be read in full at start, and it could not be kept "
                              "aside before saving, so nothing was saved: "
                            : "The info file was changed on disk by another program, and that version could "
                              "not be kept aside before saving, so nothing was saved: ")
                       + kept.reason.toStdString());
            return false;
        }
        damaged_ = false;
        keptAside_.push_back(kept.path);
        // What is on disk now is kept: a failed write below must not keep it twice.
        const FileReadResult onDisk = ReadRegularFile(path_, MaxStoredInfoFileBytes);
        seen_ = statOf(path_);
        seen_.contentHash = hashOf(onDisk.bytes);
        keptNote = aside == Aside::Damaged
            ? "The info file could not be read in full at start. It has been kept as \""
            : "The info file was changed on disk by another program since Quillock read or saved it. "
              "That version has been kept as \"";
        keptNote += fileName(kept.path) + "\"";
    }

    // Wiped when the save is over, even a plain file's: its bytes are only scrambled.
    WipedString written{FormatInfoFile(tables)};
    if (key_)
        written = WipedString(ProtectedFile::seal(written.text, *key_));
    const std::string& bytes = written.text;
    WriteOptions options;
    options.inPlaceFallback = RewriteInPlaceKeepingACopy;
    const size_t bytesHash = hashOf(bytes);
    // Kept or not, the save goes on: the history is a help, never a hurdle.
    // What is on disk was just found to be what this copy knows (or was
    // kept aside and read again): another hash is another content, and the
    // history need not read the file to tell.
    if (history_)
        history_->keepOnWrite(bytes, sink, options, seen_.exists && seen_.contentHash != bytesHash);
    // The rights of a file no one could read are not kept: the next start
    // could not read the new one either.
    options.ownerOnly = unreadable_;
    const WriteResult result = WriteFileAtomically(path_, bytes, options);
    if (result.ok()) {
        unreadable_ = false;
        seen_ = statOf(path_);
        seen_.contentHash = bytesHash;
        if (!keptNote.empty())
            sink.inform(keptNote + " beside the new info file.");
        return true;
    }
    // A rewrite in place cut short leaves a beginning of this save, which is
    // no one else's change: the next save must not keep it aside as one.
    const FileReadResult onDisk = ReadRegularFile(path_, MaxStoredInfoFileBytes);
    if (onDisk.ok() && onDisk.bytes.size() < bytes.size() && bytes.compare(0, onDisk.bytes.size(), onDisk.bytes) == 0)
        remember(onDisk.bytes);
    if (result.status == WriteStatus::OpenFailed)
        sink.inform("Open InfoFile error while init\n\n" + result.reason.toStdString());
    else
        sink.error("I/O error while writing \"" + fileName(path_) + "\": " + result.reason.toStdString());
    if (!keptNote.empty())
        sink.inform(keptNote + ". The info file itself was not replaced.");
    return false;
}
