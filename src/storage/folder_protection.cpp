#include "storage/folder_protection.h"

#include "storage/atomic_write.h"
#include "storage/file_read.h"
#include "storage/info_copies.h"
#include "storage/info_file.h"
#include "storage/item_store.h"
#include "storage/keep_aside.h"
#include "storage/protected_file.h"
#include "storage/settings_file.h"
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

bool isOwnCopy(CopyKind kind)
{
    return kind == CopyKind::SavedVersion || kind == CopyKind::RemovedCopy || kind == CopyKind::Damaged
        || kind == CopyKind::Changed;
}

// Opens each earlier version and kept-aside copy with `openWith` (plain
// ones need nothing) and writes it sealed with `sealWith` (nullptr: plain).
// A copy that is already as asked stays untouched.
Recoded recodeCopies(const QString& dir, const ProtectionKey* openWith, const ProtectionKey* sealWith)
{
    Recoded done;
    for (const InfoCopy& copy : FindInfoCopies(dir)) {
        if (!isOwnCopy(copy.kind)) {
            if (sealWith)
                done.untouched.push_back(copy.fileName);
            continue;
        }
        const FileReadResult read = ReadRegularFile(copy.path, InfoFile::MaxFileBytes + 4096);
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

// Takes away a file that holds `expected` once opened with `key`; a file
// that holds anything else was written by someone else meanwhile and is
// kept aside instead. False with the reason when neither could be done.
bool retire(const QString& path, const std::string& expected, const ProtectionKey* key, std::string& note)
{
    const FileReadResult read = ReadRegularFile(path, InfoFile::MaxFileBytes + 4096);
    if (read.status == ReadStatus::Missing)
        return true;
    bool same = false;
    if (read.ok()) {
        WipedString plain;
        if (auto opened = InfoBytesOf(read.bytes, key, nullptr))
            plain = WipedString(std::move(*opened));
        same = plain.text == expected;
    }
    if (same) {
        if (QFile::remove(path)) {
            SyncFolderOf(path);
            return true;
        }
        note += "\n\n\"" + QFileInfo(path).fileName().toStdString() + "\" could not be removed.";
        return false;
    }
    QString reason;
    const auto kept = KeepFileAside(path, QString::fromLatin1(InfoFile::ChangedSuffix), &reason);
    if (!kept) {
        note += "\n\n\"" + QFileInfo(path).fileName().toStdString() + "\" could not be kept aside: " + reason.toStdString();
        return false;
    }
    note += "\n\n\"" + QFileInfo(path).fileName().toStdString()
        + "\" had been changed by another program; it has been kept as \"" + QFileInfo(*kept).fileName().toStdString()
        + "\".";
    // Keeping aside leaves the file at its name too: left there, the folder
    // would hold both info files, and the next start would take the switch
    // for one cut short and undo or redo it.
    if (QFile::remove(path)) {
        SyncFolderOf(path);
        return true;
    }
    note += "\n\n\"" + QFileInfo(path).fileName().toStdString() + "\" could not be removed.";
    return false;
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

QString KeyChangeJournalPath(const QString& dir)
{
    return QDir(dir).filePath(QString::fromLatin1(KeyChangeJournalName));
}

QString ProtectedInfoFilePath(const QString& dir)
{
    return QDir(dir).filePath(QString::fromLatin1(ProtectedInfoFileName));
}

QString PlainInfoFilePath(const QString& dir)
{
    return QDir(dir).filePath(QString::fromLatin1(InfoFile::FileName));
}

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
    std::string note;
    retire(PlainInfoFilePath(dir), expected, nullptr, note);
    sink.inform("The files of this folder are protected now: they open only with the entry password." + note
                + describeRecoded(done, true));
    return true;
}

bool UnprotectFolder(ItemStore& store, const QString& dir, const std::string& password, MessageSink& sink)
{
    const std::shared_ptr<const ProtectionKey> key = store.key();
    if (!key)
        return false;
    // The password goes into the settings in place of the key: only the one
    // that made the key may.
    if (password.empty() || !key->isMadeFrom(password)) {
        sink.error("The protection was not removed: the entry password does not open the files.");
        return false;
    }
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
    std::string note;
    retire(ProtectedInfoFilePath(dir), expected, key.get(), note);
    sink.inform("The files of this folder are plain again: they are only scrambled, as before." + note
                + describeRecoded(done, false));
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
    std::string note;
    if (ReadProtectedMarker(dir)) {
        const Recoded done = recodeCopies(dir, key.get(), key.get());
        retire(plainPath, plainBytes, nullptr, note);
        sink.inform("Protecting the files of this folder was cut short; it has been finished." + note
                    + describeRecoded(done, true));
        return key;
    }
    // Either protection was being removed, or being switched on and had not
    // got as far as the settings: both end with the plain file.
    const FileReadResult plain = ReadRegularFile(plainPath, InfoFile::MaxFileBytes);
    if (!plain.ok() || plain.bytes != plainBytes) {
        // Someone else's plain file: kept, and the protected data written in its place.
        QString reason;
        const auto kept = KeepFileAside(plainPath, QString::fromLatin1(InfoFile::ChangedSuffix), &reason);
        WriteOptions options;
        options.inPlaceFallback = true;
        if (!kept || !WriteFileAtomically(plainPath, plainBytes, options).ok()) {
            sink.error("The plain info file could not be made from the protected one; the folder stays protected.");
            return key;
        }
        note += "\n\nThe plain info file held other data; it has been kept as \""
            + QFileInfo(*kept).fileName().toStdString() + "\".";
    }
    if (!WriteEntryPassword(password, sink, dir))
        return key;
    const Recoded done = recodeCopies(dir, key.get(), nullptr);
    retire(ProtectedInfoFilePath(dir), plainBytes, key.get(), note);
    sink.inform("A change of protection was cut short. The files of this folder are plain, as they were "
                "before the change; choose Protect Files again to protect them."
                + note + describeRecoded(done, false));
    return nullptr;
}
