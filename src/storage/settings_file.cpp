#include "storage/settings_file.h"

#include "storage/atomic_write.h"
#include "storage/file_read.h"
#include "storage/ini_file.h"
#include "storage/scrambler.h"
#include "storage/unfinished_rewrite.h"
#include "storage/wiped.h"

#include <QFileInfo>

namespace {

// A settings file holds one short line or two; a larger one is not ours.
constexpr size_t kMaxSettingsBytes = size_t(1) << 20;

std::string scrambled(std::string_view text)
{
    return ScrambleString(FileScramblerKey(), text);
}

const std::string& sectionKey()
{
    static const std::string section = scrambled("PeiZhi");
    return section;
}

const std::string& entryKey()
{
    static const std::string name = scrambled("mima");
    return name;
}

// Stands in place of the password while the folder's info file is protected.
const std::string& protectedKey()
{
    static const std::string name = scrambled("Protected");
    return name;
}

// The current document, empty when there is no file yet; nullopt when a
// file exists but cannot be read, so that it is never replaced blindly.
std::optional<IniDocument> readDocument(const QString& path)
{
    const FileReadResult read = ReadRegularFile(path, kMaxSettingsBytes);
    if (read.status == ReadStatus::Missing)
        return IniDocument();
    if (!read.ok())
        return std::nullopt;
    return IniDocument(read.bytes);
}

// Stores the scrambled password, or the marker of a protected folder in its
// place when `scrambledPassword` is nullopt.
bool storeScrambledPassword(const std::optional<std::string>& scrambledPassword, MessageSink& sink,
                            const QString& path)
{
    auto document = readDocument(path);
    if (document) {
        if (scrambledPassword) {
            document->remove(sectionKey(), protectedKey());
            document->write(sectionKey(), entryKey(), *scrambledPassword);
        } else {
            document->remove(sectionKey(), entryKey());
            document->write(sectionKey(), protectedKey(), scrambled("1"));
        }
        WriteOptions options;
        options.inPlaceFallback = RewriteInPlaceKeepingACopy;
        const WipedString bytes{document->bytes()}; // the scrambled password
        const WriteResult result = WriteFileAtomically(path, bytes.text, options);
        if (result.ok())
            return true;
        sink.error("Unable to write to " + QDir::toNativeSeparators(path).toStdString() + ": "
                   + result.reason.toStdString());
        return false;
    }
    sink.error("Unable to write to " + QDir::toNativeSeparators(path).toStdString());
    return false;
}

} // namespace

QString SettingsFilePath(const QString& dir)
{
    return QDir(dir).filePath(QString::fromLatin1(SettingsFileName));
}

bool SettingsFileExists(const QString& dir)
{
    return QFileInfo::exists(SettingsFilePath(dir));
}

std::optional<std::string> ReadEntryPassword(const QString& dir)
{
    const auto document = readDocument(SettingsFilePath(dir));
    if (!document)
        return std::nullopt;
    const auto value = document->read(sectionKey(), entryKey());
    if (!value)
        return std::nullopt;
    return UnscrambleString(FileScramblerKey(), *value);
}

bool WriteEntryPassword(const std::string& password, MessageSink& sink, const QString& dir)
{
    return storeScrambledPassword(scrambled(password), sink, SettingsFilePath(dir));
}

bool WriteProtectedMarker(MessageSink& sink, const QString& dir)
{
    return storeScrambledPassword(std::nullopt, sink, SettingsFilePath(dir));
}

bool ReadProtectedMarker(const QString& dir)
{
    const auto document = readDocument(SettingsFilePath(dir));
    return document && document->read(sectionKey(), protectedKey()).has_value();
}

void ConvertOldSettings(MessageSink& sink, const QString& dir)
{
    const QString path = SettingsFilePath(dir);
    const FileReadResult read = ReadWholeFile(path);
    if (!read.ok()) {
        sink.error("Cannot open file \"" + QDir::toNativeSeparators(path).toStdString() + "\". "
                   + read.reason.toStdString());
        return;
    }
    const std::string* bytes = &read.bytes;
    // A file that has our section, even an empty one, is of the INI layout:
    // reading its header line as an old password would make it guessable.
    const IniDocument document(*bytes);
    if (document.sectionHasEntries(sectionKey()) || document.hasSectionHeader(sectionKey()))
        return;
    const std::string firstLine = bytes->substr(0, bytes->find_first_of("\r\n"));
    // Scrambling the unscrambled line gives the stored value back as it was.
    const std::string password = UnscrambleString(FileScramblerKey(), firstLine);
    storeScrambledPassword(scrambled(password), sink, path);
}
