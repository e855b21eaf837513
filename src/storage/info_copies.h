#pragma once

#include "storage/data_folder_names.h"
#include "storage/info_file.h"
#include "storage/item_tables.h"
#include "storage/message_sink.h"

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A copy of the info file that lies about; its kinds: data_folder_names.h.
struct InfoCopy {
    QString path;
    QString fileName;
    CopyKind kind = CopyKind::SavedVersion;
    // When the copy was made: from its name where the name says, else the
    // file's last change; milliseconds since the epoch, UTC. 0 when unknown.
    qint64 time = 0;
    bool timeFromName = false;
    // The person the name gives (Dropbox); empty otherwise. Syncthing's
    // device in a name is the one whose version won, not the copy's maker.
    QString origin;
};

// What a name in the data folder is, by exact rules; nullopt for any other
// name, the info file's own included.
std::optional<InfoCopy> ClassifyCopyName(const QString& fileName);

// What a name in the versions folder is; nullopt for leftovers of a write.
std::optional<InfoCopy> ClassifyVersionsFolderName(const QString& fileName);

// Every copy in the data folder and its versions folder, newest first.
// Names only: nothing is opened.
std::vector<InfoCopy> FindInfoCopies(const QString& dataDir);
// The versions folder is a link to another place: it is neither listed nor
// written to.
bool VersionsFolderIsLink(const QString& dataDir);
// Only those of the data folder itself (not the versions folder).
std::vector<InfoCopy> FindCopiesBesideInfoFile(const QString& dataDir);

// What tells one copy at a name from a later one there: its name, size and
// modification time. A copy is looked at once for each.
QString CopyIdentity(const InfoCopy& copy);

// How the person is told what a copy is: "saved version", "Syncthing
// conflict copy", ... It names the tool, never a device it cannot know.
std::string DescribeCopyKind(const InfoCopy& copy);
// The same, with the time the name gives: "Syncthing conflict copy of 2024-01-31 23:59".
std::string DescribeCopy(const InfoCopy& copy);

// A copy read with the info file's own reader: bounded, regular files only.
struct ReadCopy {
    std::unique_ptr<ItemTables> tables;
    InfoReadStatus status = InfoReadStatus::Complete;
    // What the reader said, in order; empty for a copy read in full.
    std::vector<std::string> problems;
    bool complete() const { return status == InfoReadStatus::Complete; }
};
// A protected copy is opened with `key`.
ReadCopy ReadInfoCopy(const QString& path, const ProtectionKey* key = nullptr);
