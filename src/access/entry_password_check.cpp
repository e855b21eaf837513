#include "access/entry_password_check.h"

#include "access/password_rules.h"
#include "platform/text.h"
#include "storage/data_folder_names.h"
#include "storage/file_read.h"
#include "storage/folder_protection.h"
#include "storage/info_copies.h"
#include "storage/protected_file.h"
#include "storage/settings_file.h"

#include <QFileInfo>

namespace {

// The newest sealed version opened with `password`; a damaged file itself
// stays as it is (the first save keeps it aside).
OpenResult openNewestVersion(const QString& dataDir, const std::string& password)
{
    OpenResult none;
    for (const InfoCopy& copy : FindInfoCopies(dataDir)) {
        if (copy.kind != CopyKind::SavedVersion)
            continue;
        const FileReadResult read = ReadRegularFile(copy.path, MaxStoredInfoFileBytes);
        if (read.ok() && ProtectedFile::looksProtected(read.bytes))
            return ProtectedFile::open(read.bytes, password);
    }
    return none;
}

void openProtected(const QString& dataDir, WayIn& way)
{
    const QString path = ProtectedInfoFilePath(dataDir);
    const std::string name = QFileInfo(path).fileName().toStdString();
    const FileReadResult read = ReadRegularFile(path, MaxStoredInfoFileBytes);
    if (!read.ok() && read.status != ReadStatus::Missing) {
        way.refusal = "The protected info file \"" + name + "\" could not be read: " + ReadFailureReason(read).toStdString();
        return;
    }
    OpenResult opened;
    bool openedTheFile = false; // not an earlier version in its place
    if (read.ok()) {
        opened = ProtectedFile::open(read.bytes, way.password.text);
        openedTheFile = opened.status == OpenStatus::Opened;
    }
    // A file that is gone or damaged cannot tell a right password from a
    // wrong one: the newest sealed version can.
    if (!read.ok() || opened.status == OpenStatus::Damaged) {
        OpenResult version = openNewestVersion(dataDir, way.password.text);
        if (version.status == OpenStatus::Opened || version.status == OpenStatus::WrongPassword) {
            Wipe(version.bytes);
            opened = std::move(version);
        } else if (!read.ok()) {
            way.refusal = "The protected info file \"" + name
                + "\" is missing, and no earlier version is there to check the password.";
            return;
        }
    }
    switch (opened.status) {
    case OpenStatus::Opened:
        way.key = std::move(opened.key);
        way.plainBytes = WipedString(std::move(opened.bytes));
        // The load after the login or unlock opens the file once, not twice.
        if (openedTheFile)
            way.key->keepOpened(read.bytes, way.plainBytes.text);
        return;
    case OpenStatus::WrongPassword:
        way.refusal = "Entry Password Incorrect!";
        return;
    default:
        way.refusal = ProtectedFile::describe(opened.status) + " Quillock leaves \"" + name + "\" as it is.";
        return;
    }
}

} // namespace

WayIn OpenWayIn(const QString& dataDir, const QString& typed)
{
    WayIn way;
    {
        WipedString asTyped{fromUiText(typed)};
        way.password = WipedString(TrimmedText(asTyped.text));
    }
    if (way.password.text.empty()) {
        way.refusal = "Password cannot be blank!";
        return way;
    }
    // A stand-in "?" could match a stored "?": refuse, never compare it.
    if (std::string refusal = unheldTextRefusal("Entry Password", typed); !refusal.empty()) {
        way.refusal = refusal;
        return way;
    }
    // The marker without the file: the file is gone, not the protection.
    if (FolderIsProtected(dataDir) || ReadProtectedMarker(dataDir)) {
        openProtected(dataDir, way);
        return way;
    }
    std::optional<std::string> stored = ReadEntryPassword(dataDir);
    if (!stored || *stored != way.password.text)
        way.refusal = "Entry Password Incorrect!";
    if (stored)
        Wipe(*stored);
    return way;
}
