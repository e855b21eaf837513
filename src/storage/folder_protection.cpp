#include "storage/folder_protection.h"

#include "storage/atomic_write.h"
#include "storage/file_read.h"
#include "storage/info_copies.h"
#include "storage/info_file.h"
#include "storage/item_store.h"
#include "storage/keep_aside.h"
#include "storage/protected_file.h"
#include "storage/settings_file.h"
#include "storage/unfinished_rewrite.h"
#include "storage/wiped.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

namespace {

std::string quotedNames(const std::vector<QString>& names)
{
    std::string out;
    for (const QString& name : names) {
        if (!out.empty())
            out += ", ";
        out += "\"" + name.toStdString() + "\"";
    }
    return out;
}

// What a pass over the copies did.
struct Recoded {
    int count = 0;
    std::vector<QString> failed;   // could not be opened or written
    std::vector<QString> untouched; // left by sync tools: another device's file
};

// Opens each earlier version and kept-aside copy with `openWith` (plain
// ones need nothing) and writes it sealed with `sealWith` (nullptr: plain).
// A copy that is already as asked stays untouched.
Recoded recodeCopies(const QString& dir, const ProtectionKey* openWith, const ProtectionKey* sealWith)
{
    Recoded done;
    for (const InfoCopy& copy : FindInfoCopies(dir)) {
        if (!IsOwnCopy(copy.kind)) {
            if (sealWith)
                done.untouched.push_back(copy.fileName);
            continue;
        }
        const FileReadResult read = ReadRegularFile(copy.path, MaxStoredInfoFileBytes);
        if (!read.ok()) {
            done.failed.push_back(copy.fileName);
            continue;
        }
        const bool wasSealed = ProtectedFile::looksProtected(read.bytes);
        if (!wasSealed && !sealWith)
            continue;
        WipedString plain;
        // Already sealed with this key (by this switch's first try, or before):
        // written again it would only cost a sync and a new change time.
        if (wasSealed && sealWith && ProtectedFile::open(read.bytes, *sealWith, plain.text) == OpenStatus::Opened)
            continue;
        if (auto opened = InfoBytesOf(read.bytes, openWith, nullptr))
            plain = WipedString(std::move(*opened));
        else {
            done.failed.push_back(copy.fileName);
            continue;
        }
        WriteOptions options;
        options.ownerOnly = true;
        options.refuseSpecialTarget = true;
        const WipedString bytes{sealWith ? ProtectedFile::seal(plain.text, *sealWith) : std::string(plain.text)};
        if (WriteFileAtomically(copy.path, bytes.text, options).ok())
            ++done.count;
        else
            done.failed.push_back(copy.fileName);
    }
    return done;
}

std::string describeRecoded(const Recoded& done, bool sealing)
{
    std::string text;
    if (done.count > 0)
        text += "\n\n" + std::to_string(done.count) + (done.count == 1 ? " earlier version or copy was " : " earlier versions and copies were ")
            + (sealing ? "sealed with the entry password too." : "turned back into the plain format.");
    if (!done.failed.empty())
        text += "\n\nThese could not be " + std::string(sealing ? "sealed" : "opened with this password")
            + " and stay as they were: " + quotedNames(done.failed) + ".";
    if (!done.untouched.empty())
        text += "\n\nThese copies left by sync tools stay plain, as they came: " + quotedNames(done.untouched)
            + ". Remove them in Earlier Versions and Copies once you are done with them.";
    return text;
}

// What became of the file a switch takes away.
enum class RetireStatus { Gone, NotKeptAside, NotRemoved };
struct Retired : StorageResult<RetireStatus> {
    QString keptAs; // another program's content found there, kept under this name
};

// Takes away a file that holds `expected` once opened with `key`; a file
// that holds anything else was written by someone else meanwhile and is
// kept aside first.
Retired retire(const QString& path, const std::string& expected, const ProtectionKey* key)
{
    Retired result;
    const FileReadResult read = ReadRegularFile(path, MaxStoredInfoFileBytes);
    if (read.status == ReadStatus::Missing)
        return result;
    bool same = false;
    if (read.ok()) {
        WipedString plain;
        if (auto opened = InfoBytesOf(read.bytes, key, nullptr))
            plain = WipedString(std::move(*opened));
        same = plain.text == expected;
    }
    if (!same) {
        const KeptAside kept = KeepFileAside(path, QString::fromLatin1(ChangedCopySuffix));
        if (!kept.ok()) {
            result.status = RetireStatus::NotKeptAside;
            result.reason = kept.reason;
            return result;
        }
        result.keptAs = kept.path;
    }
    // Keeping aside leaves the file at its name too: left there, the folder
    // would hold both info files, and the next start would take the switch
    // for one cut short and undo or redo it.
    // (A folder kept aside has moved away already.)
    QFile file(path);
    if (!file.remove() && (QFileInfo::exists(path) || QFileInfo(path).isSymLink())) {
        result.status = RetireStatus::NotRemoved;
        result.reason = file.errorString();
        return result;
    }
    SyncFolderOf(path);
    return result;
}

std::string describeRetired(const QString& path, const Retired& retired)
{
    const std::string name = "\"" + QFileInfo(path).fileName().toStdString() + "\"";
    std::string note;
    if (!retired.keptAs.isEmpty())
        note += "\n\n" + name + " had been changed by another program; it has been kept as \""
            + QFileInfo(retired.keptAs).fileName().toStdString() + "\".";
    if (retired.status == RetireStatus::NotKeptAside)
        note += "\n\n" + name + " could not be kept aside: " + retired.reason.toStdString();
    else if (retired.status == RetireStatus::NotRemoved)
        note += "\n\n" + name + " could not be removed: " + retired.reason.toStdString();
    return note;
}

// What a switch did is told; a file it could not take away leaves both info
// files in the folder, which the next start takes for a switch cut short
// and finishes: a failure the person sees, never a plain notice.
void tellSwitch(MessageSink& sink, const std::string& text, const Retired& retired)
{
    if (retired.ok())
        sink.inform(text);
    else
        sink.error(text + "\n\nQuillock tries again to finish the change at the next start.");
}

// A change of entry password cut short: the versions it had not sealed
// anew yet are, with the old key the journal keeps. A journal that the
// file's key does not open belongs to a change that never took effect.
void finishKeyChange(const QString& dir, const ProtectionKey& key, MessageSink& sink)
{
    const QString journal = KeyChangeJournalPath(dir);
    const FileReadResult read = ReadRegularFile(journal, 4096);
    if (read.status == ReadStatus::Missing)
        return;
    WipedString secret;
    std::unique_ptr<ProtectionKey> old;
    if (read.ok() && ProtectedFile::open(read.bytes, key, secret.text) == OpenStatus::Opened)
        old = ProtectionKey::importSecret(secret.text);
    if (old) {
        const Recoded done = recodeCopies(dir, old.get(), &key);
        if (done.count > 0)
            sink.inform("Changing the entry password was cut short; the earlier versions it had not sealed with "
                        "the new password yet have been sealed now.");
        if (!done.failed.empty())
            sink.inform("These earlier versions stay under the password they were sealed with: "
                        + quotedNames(done.failed) + ".");
    }
    if (QFile::remove(journal))
        SyncFolderOf(journal);
}

} // namespace

bool FolderIsProtected(const QString& dir)
{
    const QFileInfo info(ProtectedInfoFilePath(dir));
    return info.exists() || info.isSymLink();
}

bool ProtectFolder(ItemStore& store, const QString& dir, std::shared_ptr<const ProtectionKey> key, MessageSink& sink)
{
    if (store.isProtected() || !key)
        return false;
    const WipedString expectedBytes{FormatInfoFile(store.tables())};
    const std::string& expected = expectedBytes.text;
    if (!store.saveAs(ProtectedInfoFilePath(dir), key, sink))
        return false;
    if (!WriteProtectedMarker(sink, dir)) {
        // Undone: the plain file is still whole and still the folder's file.
        store.useFile(PlainInfoFilePath(dir), nullptr);
        QFile::remove(ProtectedInfoFilePath(dir));
        store.load(sink);
        return false;
    }
    const Recoded done = recodeCopies(dir, key.get(), key.get());
    const Retired plain = retire(PlainInfoFilePath(dir), expected, nullptr);
    tellSwitch(sink,
               "The files of this folder are protected now: they open only with the entry password."
                   + describeRetired(PlainInfoFilePath(dir), plain) + describeRecoded(done, true),
               plain);
    return true;
}

bool UnprotectFolder(ItemStore& store, const QString& dir, const std::string& password, MessageSink& sink)
{
    const std::shared_ptr<const ProtectionKey> key = store.key();
    if (!key)
        return false;
    // The password goes into the settings in place of the key: only the one
    // that made the key may.
    const auto wrongPassword = [&sink] {
        sink.error("The protection was not removed: the entry password does not open the files.");
        return false;
    };
    if (password.empty())
        return wrongPassword();
    const KeyResult again = key->remake(password);
    if (!again.ok()) {
        sink.error("The protection was not removed: the key to check the password could not be made: "
                   + again.reason.toStdString());
        return false;
    }
    if (!again.key->sameAs(*key))
        return wrongPassword();
    const WipedString expectedBytes{FormatInfoFile(store.tables())};
    const std::string& expected = expectedBytes.text;
    // A plain file someone put here meanwhile is kept aside by the save.
    if (!store.saveAs(PlainInfoFilePath(dir), nullptr, sink))
        return false;
    if (!WriteEntryPassword(password, sink, dir)) {
        store.useFile(ProtectedInfoFilePath(dir), key);
        QFile::remove(PlainInfoFilePath(dir));
        store.load(sink);
        return false;
    }
    const Recoded done = recodeCopies(dir, key.get(), nullptr);
    const Retired sealed = retire(ProtectedInfoFilePath(dir), expected, key.get());
    tellSwitch(sink,
               "The files of this folder are plain again: they are only scrambled, as before."
                   + describeRetired(ProtectedInfoFilePath(dir), sealed) + describeRecoded(done, false),
               sealed);
    return true;
}

bool ChangeFolderKey(ItemStore& store, const QString& dir, std::shared_ptr<const ProtectionKey> key, MessageSink& sink)
{
    const std::shared_ptr<const ProtectionKey> old = store.key();
    if (!old || !key)
        return false;
    // The old key, sealed with the new one: a change cut short after the
    // file was sealed anew is finished by the next login, which knows only
    // the new password.
    const QString journal = KeyChangeJournalPath(dir);
    {
        WipedString secret{old->exportSecret()};
        WriteOptions options;
        options.ownerOnly = true;
        options.refuseSpecialTarget = true;
        const WriteResult written = WriteFileAtomically(journal, ProtectedFile::seal(secret.text, *key), options);
        if (!written.ok()) {
            sink.error("The entry password was not changed: \"" + QFileInfo(journal).fileName().toStdString()
                       + "\" could not be written: " + written.reason.toStdString());
            return false;
        }
    }
    if (!store.saveAs(ProtectedInfoFilePath(dir), key, sink)) {
        QFile::remove(journal);
        return false;
    }
    const Recoded done = recodeCopies(dir, old.get(), key.get());
    if (QFile::remove(journal))
        SyncFolderOf(journal);
    std::string text = "The new entry password protects the files from now on.";
    if (done.count > 0)
        text += " " + std::to_string(done.count)
            + (done.count == 1 ? " earlier version or copy was" : " earlier versions and copies were")
            + " sealed anew, so the old password opens none of them.";
    if (!done.failed.empty())
        text += "\n\nThese stay under the password they were sealed with: " + quotedNames(done.failed) + ".";
    sink.inform(text);
    return true;
}

std::shared_ptr<const ProtectionKey> FinishInterruptedSwitch(const QString& dir, const std::string& plainBytes,
                                                             const std::string& password,
                                                             std::shared_ptr<const ProtectionKey> key,
                                                             MessageSink& sink)
{
    finishKeyChange(dir, *key, sink);
    const QString plainPath = PlainInfoFilePath(dir);
    if (!QFileInfo::exists(plainPath))
        return key;
    if (ReadProtectedMarker(dir)) {
        const Recoded done = recodeCopies(dir, key.get(), key.get());
        const Retired plain = retire(plainPath, plainBytes, nullptr);
        tellSwitch(sink,
                   std::string(plain.ok() ? "Protecting the files of this folder was cut short; it has been finished."
                                          : "Protecting the files of this folder was cut short, and it could not be "
                                            "finished.")
                       + describeRetired(plainPath, plain) + describeRecoded(done, true),
                   plain);
        return key;
    }
    // Either protection was being removed, or being switched on and had not
    // got as far as the settings: both end with the plain file.
    std::string note;
    const FileReadResult plain = ReadRegularFile(plainPath, InfoFile::MaxFileBytes);
    if (!plain.ok() || plain.bytes != plainBytes) {
        // Someone else's plain file: kept, and the protected data written in its place.
        const KeptAside kept = KeepFileAside(plainPath, QString::fromLatin1(ChangedCopySuffix));
        WriteOptions options;
        options.inPlaceFallback = RewriteInPlaceKeepingACopy;
        if (!kept.ok() || !WriteFileAtomically(plainPath, plainBytes, options).ok()) {
            sink.error("The plain info file could not be made from the protected one; the folder stays protected.");
            return key;
        }
        note += "\n\nThe plain info file held other data; it has been kept as \""
            + QFileInfo(kept.path).fileName().toStdString() + "\".";
    }
    if (!WriteEntryPassword(password, sink, dir))
        return key;
    const Recoded done = recodeCopies(dir, key.get(), nullptr);
    const Retired sealed = retire(ProtectedInfoFilePath(dir), plainBytes, key.get());
    tellSwitch(sink,
               "A change of protection was cut short. The files of this folder are plain, as they were "
               "before the change; choose Protect Files again to protect them."
                   + note + describeRetired(ProtectedInfoFilePath(dir), sealed) + describeRecoded(done, false),
               sealed);
    return nullptr;
}
