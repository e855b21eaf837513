#pragma once

#include "storage/data_folder_names.h"
#include "storage/item_rules.h"
#include "storage/item_tables.h"
#include "storage/message_sink.h"

#include <QString>
#include <memory>
#include <optional>

class ProtectionKey;
class VersionHistory;
#include <string>
#include <string_view>
#include <vector>

// How far a read of the info file got.
enum class InfoReadStatus {
    Complete,   // every line was read
    Dropped,    // every line was read, but the reader dropped some records
    Missing,    // there is no file
    OpenFailed, // the file exists but could not be read (or is no regular file)
    BadHeader,
    BadVersion,
    BadGroup,   // a group did not start with its group line
    Truncated,  // the file ends inside a group, or its last group line is cut
    TooLarge,   // more items or groups than the tables hold, or a huge file
};

// Reads the bytes of an info file into empty tables, reporting each problem
// to `sink`. Every complete group and item before a problem is kept.
InfoReadStatus ParseInfoFile(std::string_view bytes, ItemTables& tables, MessageSink& sink);

// The bytes of the info file for these tables: every line scrambled, CR LF.
std::string FormatInfoFile(const ItemTables& tables);

// The info-file bytes a file holds: its bytes as they are, or opened with
// `key` when the file is protected. nullopt, with the reason, when a
// protected file does not open with it.
std::optional<std::string> InfoBytesOf(const std::string& fileBytes, const ProtectionKey* key, std::string* problem);

// What tells one content of the file from another (not a secret's hash:
// it never leaves the program).
size_t InfoContentHash(std::string_view bytes);

// The file a new installation starts with: three empty groups.
std::string StartingInfoFile();

// The info file on disk. It remembers what this copy last read or wrote, so
// that a file not read in full, or changed on disk by someone else since,
// is kept aside before it is replaced: never overwritten silently, and
// never moved away before its replacement exists.
class InfoFile {
public:
    // The names and the limit, as data_folder_names.h gives them.
    static constexpr const char* FileName = InfoFileName;
    static constexpr const char* DamagedSuffix = DamagedCopySuffix;
    static constexpr const char* ChangedSuffix = ChangedCopySuffix;
    static constexpr size_t MaxFileBytes = MaxInfoFileBytes;

    explicit InfoFile(QString path);
    const QString& path() const { return path_; }

    // Reads the file into empty tables.
    InfoReadStatus load(ItemTables& tables, MessageSink& sink);

    // Before each save replaces the file, the version it replaces is kept
    // in `history` (nullptr: none is kept). The history outlives this file.
    void keepVersionsIn(VersionHistory* history) { history_ = history; }

    // Every save is sealed with `key`, and the file is opened with it;
    // nullptr: the plain format.
    void protectWith(std::shared_ptr<const ProtectionKey> key) { key_ = std::move(key); }
    const std::shared_ptr<const ProtectionKey>& protection() const { return key_; }

    // Rewrites the file from the tables in one atomic step. On failure the
    // old file stays whole, `sink` is told, and false is returned.
    bool save(const ItemTables& tables, MessageSink& sink);

    // The file on disk is not what this copy last read or wrote: another
    // program replaced or rewrote it.
    bool changedOnDisk();
    // Reads the file as another program left it into empty tables. Only a
    // file read in full counts as read: anything else leaves this copy's
    // knowledge as it was, so that the next save keeps that file aside.
    InfoReadStatus readChanged(ItemTables& tables, MessageSink& sink);

    // The content this copy last read or wrote.
    size_t contentHash() const { return seen_.contentHash; }

    // The copies this copy of the program kept aside itself (told by its save).
    const std::vector<QString>& keptAside() const { return keptAside_; }

    // What this copy knows of the file on disk.
    struct Seen {
        bool exists = false;
        unsigned long long device = 0, inode = 0;
        long long size = 0;
        long long modifiedNs = 0;
        // No program can set the change time back, as `touch -r` does the
        // modification time.
        long long changedNs = 0;
        size_t contentHash = 0;
        bool operator==(const Seen& o) const;
    };

private:
    enum class Aside { None, Damaged, Changed };
    Aside asideNeeded();
    void remember(const std::string& bytes);

    QString path_;
    bool damaged_ = false; // the file on disk was not read in full
    bool unreadable_ = false; // nor opened at all
    Seen seen_;
    VersionHistory* history_ = nullptr;
    std::vector<QString> keptAside_;
    std::shared_ptr<const ProtectionKey> key_;
};
