/*
 * Reads and writes three settings kept in an INI file under the user's configuration folder.
 * Reading starts from the defaults of Preferences and replaces each one only with a well-formed
 * value in range, so a missing or unreadable file yields every default. Writing empties the file
 * and sets all three keys at once.
 */
#include "storage/preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const char kClipboardClear[] = "Clipboard/ClearAfterSeconds";
const char kSessionLock[] = "Lock/WhenSessionLocks";
const char kIdleLock[] = "Lock/AfterIdleMinutes";

int readNumber(const QSettings& file, const char* key, int fallback, int max)
{
    bool ok = false;
    // The text is trimmed, so " 30 " reads as 30; "abc", a negative value or one above max gives
    // the fallback.
    const int value = file.value(QString::fromLatin1(key)).toString().trimmed().toInt(&ok);
    return ok && value >= 0 && value <= max ? value : fallback;
}

bool readFlag(const QSettings& file, const char* key, bool fallback)
{
    // Any letter case counts, so "TRUE" is true; "1" or "yes" gives the fallback.
    const QString text = file.value(QString::fromLatin1(key)).toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}

} // namespace

QString PreferencesPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("quillock/quillock.conf"));
}

Preferences ReadPreferences(const QString& path)
{
    const Preferences defaults;
    // A file larger than 64 KiB is not read either, and every value then keeps its default.
    const QFileInfo info(path);
    // Only a regular file is read: a pipe or a device there must not hang us.
    if (!info.isFile() || info.size() > 64 * 1024)
        return defaults;
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return defaults;
    Preferences read;
    read.clipboardClearSeconds =
        readNumber(file, kClipboardClear, defaults.clipboardClearSeconds, Preferences::MaxClipboardClearSeconds);
    read.lockWhenSessionLocks = readFlag(file, kSessionLock, defaults.lockWhenSessionLocks);
    read.lockAfterIdleMinutes = readNumber(file, kIdleLock, defaults.lockAfterIdleMinutes, Preferences::MaxIdleMinutes);
    return read;
}

WriteResult WritePreferences(const Preferences& preferences, const QString& path)
{
    // Missing parent folders are made as well; when that fails, nothing is written.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return {WriteStatus::OpenFailed,
                QStringLiteral("Cannot make the folder \"%1\".").arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()))};
    {
        // QSettings writes a new file beside the old one and renames it.
        QSettings file(path, QSettings::IniFormat);
        // Keys other than the three are dropped, so the file holds exactly these settings.
        file.clear();
        file.setValue(QString::fromLatin1(kClipboardClear), preferences.clipboardClearSeconds);
        file.setValue(QString::fromLatin1(kSessionLock), preferences.lockWhenSessionLocks);
        file.setValue(QString::fromLatin1(kIdleLock), preferences.lockAfterIdleMinutes);
        // Writes now, so that the status checked below tells whether the write succeeded.
        file.sync();
        if (file.status() != QSettings::NoError)
            return {WriteStatus::WriteFailed, QStringLiteral("Cannot write the file \"%1\".").arg(QDir::toNativeSeparators(path))};
    }
    return {};
}
