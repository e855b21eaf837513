#pragma once

#include "storage/atomic_write.h"
#include "storage/data_folder_names.h"
#include "storage/file_read.h"
#include "storage/keep_aside.h"
#include "storage/message_sink.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Earlier versions of the info file, kept in a folder of the data folder:
// before a save replaces the file, the bytes it replaces are kept there
// (mode 0600, folder 0700; a folder of this user's found wider is made
// 0700 again). The history is bounded: every version of the
// last day up to MaxVersionsOfLastDay, then the newest of each day for
// DaysKept days; the newest version always stays. A version that cannot be
// kept never stops the save.
class VersionHistory {
public:
    static constexpr const char* FolderName = VersionsFolderName;
    static constexpr int MaxVersionsOfLastDay = 100;
    static constexpr int DaysKept = 30;
    static constexpr qint64 DayMs = qint64(24) * 60 * 60 * 1000;

    // Milliseconds since the epoch, UTC.
    using Clock = std::function<qint64()>;

    // Versions of the info file at `infoFilePath`, kept in the folder beside it.
    explicit VersionHistory(const QString& infoFilePath, Clock clock = {});

    const QString& folder() const { return folder_; }
    // The info file kept from now on: another name in the same folder (the
    // protected file, or the plain one again).
    void followFile(const QString& infoFilePath) { infoFilePath_ = infoFilePath; }

    // Keeps the info file as it stands on disk before it is replaced by
    // `replacement`, then prunes the history. Nothing is kept when there is
    // no file or it already holds `replacement`. A failure is told to `sink`
    // once for the life of this object; false then.
    bool keepBeforeReplacing(const std::string& replacement, MessageSink& sink);

    // The same for a save by WriteFileAtomically with `options`: the file
    // is kept right before it is replaced. A file replaced by a rename that
    // is this user's and owner-only is kept as a second name of itself (a
    // hard link: no bytes written or read; the versions folder is synced
    // after the save); any other by a copy. The file is read now, to see
    // whether it holds `replacement` already, unless the caller knows that
    // it does not (`knownToDiffer`): then only a copy reads it, at the
    // last moment. `sink` must outlive the write.
    void keepOnWrite(const std::string& replacement, MessageSink& sink, WriteOptions& options,
                     bool knownToDiffer = false);

    // Moves a file of the data folder into the versions folder under a free
    // name (its own, else with ".1", ".2", ...): a copy the person is done
    // with stays reachable. The result's path is the new one.
    KeptAside moveIn(const QString& path);

    // The name of a version kept at `ms` ("Info-20250102-030405-678.cfb",
    // UTC), and the time a version's name gives (nullopt for other names).
    static QString versionName(qint64 ms);
    static std::optional<qint64> versionTime(const QString& name);

    // Which of the versions kept at `times` the history rule removes at `now`.
    static std::vector<qint64> versionsToPrune(std::vector<qint64> times, qint64 now);

private:
    // A version linked (its name in `linkedAs`) is synced and pruned after
    // the write; with `laterNotice`, a failure is left there to be told.
    // `current` null: the file is read here when a copy is needed.
    bool keep(const FileReadResult* current, const QString& linkFrom, MessageSink& sink, QString* linkedAs = nullptr,
              std::string* laterNotice = nullptr);
    bool ensureFolder(QString* reason);
    void prune();

    QString infoFilePath_;
    QString folder_;
    Clock clock_;
    bool failureTold_ = false;
};
