#pragma once

#include "storage/item_tables.h"
#include "storage/message_sink.h"

#include <QString>
#include <optional>
#include <string>
#include <string_view>

// How far a read of the info file got.
enum class InfoReadStatus {
    Complete,   // every line was read
    Missing,    // there is no file
    OpenFailed, // the file exists but could not be read
    BadHeader,
    BadVersion,
    BadGroup,   // a group did not start with its group line
    Truncated,  // the file ends inside a group
    TooLarge,   // more items or groups than the tables hold
};

// Reads the bytes of an info file into empty tables, reporting each problem
// to `sink`. Every complete group and item before a problem is kept.
InfoReadStatus ParseInfoFile(std::string_view bytes, ItemTables& tables, MessageSink& sink);

// The bytes of the info file for these tables: every line scrambled, CR LF.
std::string FormatInfoFile(const ItemTables& tables);

// The file a new installation starts with: three empty groups.
std::string StartingInfoFile();

// False for a description line the format cannot hold: the reader would end
// the description there and read the rest of the item as a new one.
bool IsStorableDescriptionLine(std::string_view line);

// Why these tables cannot be written so that they read back the same, or
// nullopt when they can.
std::optional<std::string> FindUnstorableRecord(const ItemTables& tables);

// The info file on disk, with the memory of whether the copy on disk was
// read in full: a damaged file is moved aside, never overwritten silently.
class InfoFile {
public:
    static constexpr const char* FileName = "Info.cfb";

    explicit InfoFile(QString path);
    const QString& path() const { return path_; }

    // Reads the file into empty tables.
    InfoReadStatus load(ItemTables& tables, MessageSink& sink);

    // Rewrites the file from the tables in one atomic step. On failure the
    // old file stays whole, `sink` is told, and false is returned.
    bool save(const ItemTables& tables, MessageSink& sink);

private:
    bool moveDamagedFileAside(MessageSink& sink);

    QString path_;
    bool keepAside_ = false;
};
