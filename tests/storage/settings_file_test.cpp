/*
 * Tests the settings file user.dat in a fresh temporary folder. It covers the first write,
 * replacing the value, reading, converting the old layout, and reporting errors. The file is
 * INI-like: a section line whose name is scrambled, then an entry line with a scrambled key and
 * value, each ended by CR LF. WriteEntryPassword rewrites only the value and keeps every other
 * byte. ReadEntryPassword returns nullopt when the section or the entry is missing.
 * ConvertOldSettings turns an old file, whose first line held the scrambled password, into the new
 * layout once. Errors are collected in a RecordingSink.
 */
#include "storage/settings_file.h"

#include "storage/scrambler.h"

#include "support/recording_sink.h"
#include "storage_fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace storage_test;

namespace {

// Scrambles with the program's own key, which is how every name and value is stored in the file.
std::string S(std::string_view plain)
{
    return ScrambleString(FileScramblerKey(), plain);
}

std::string sectionLine()
{
    return "[" + S("PeiZhi") + "]\r\n";
}

std::string entryLine(std::string_view password)
{
    return S("mima") + "=" + S(password) + "\r\n";
}

// Each test gets its own empty folder and its own sink.
class SettingsFile : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("user.dat"); }
    std::string bytes() const { return readBytes(path()); }
    QStringList entries() const
    {
        // Hidden entries are listed as well, so checks that the folder holds nothing else also see
        // dot files.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir dir;
    RecordingSink sink;
};

TEST_F(SettingsFile, TheFirstWriteCreatesHeaderAndEntryOnly)
{
    EXPECT_FALSE(SettingsFileExists(dir.path()));
    EXPECT_EQ(ReadEntryPassword(dir.path()), std::nullopt);

    // With a zero umask a new file would get wide permissions, so the 0600 check shows that the
    // code sets the mode itself.
    const mode_t oldMask = ::umask(0);
    const bool written = WriteEntryPassword("Secret1", sink, dir.path());
    ::umask(oldMask);

    ASSERT_TRUE(written);
    EXPECT_TRUE(SettingsFileExists(dir.path()));
    EXPECT_EQ(bytes(), sectionLine() + entryLine("Secret1"));
    EXPECT_EQ(ReadEntryPassword(dir.path()), "Secret1");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(SettingsFile, AChangeReplacesTheValueAndKeepsEverythingElse)
{
    // Comments, another section, a lone LF, and an entry with the same key in a later section must
    // all survive byte for byte. Only the value inside the scrambled section changes.
    const std::string head = "; written by hand\r\n[Mine]\r\nx=1\r\n";
    const std::string tail = "; after\n[Later]\r\n" + S("mima") + "=" + "not ours";
    writeBytes(path(), head + sectionLine() + entryLine("old") + tail);

    ASSERT_TRUE(WriteEntryPassword("newer", sink, dir.path()));
    EXPECT_EQ(bytes(), head + sectionLine() + entryLine("newer") + tail);
    EXPECT_EQ(ReadEntryPassword(dir.path()), "newer");
}

TEST_F(SettingsFile, AMissingEntryIsNone)
{
    // None of these counts as an entry: an entry under another section, another key, an entry
    // before the section, a key without "=", or a section name differing only in case.
    const std::string files[] = {
        "",
        "[Other]\r\n" + S("mima") + "=x\r\n",
        sectionLine() + S("other") + "=x\r\n",
        S("mima") + "=" + S("before any section") + "\r\n" + sectionLine(),
        sectionLine() + S("mima") + "\r\n", // no "=": no entry
        "[" + S("peizhi") + "]\r\n" + entryLine("other case"),
    };
    for (const auto& content : files) {
        writeBytes(path(), content);
        EXPECT_EQ(ReadEntryPassword(dir.path()), std::nullopt) << content;
    }
    // An empty value is a stored empty password, not a missing one.
    writeBytes(path(), sectionLine() + S("mima") + "=\r\n");
    EXPECT_EQ(ReadEntryPassword(dir.path()), "");
}

TEST_F(SettingsFile, PasswordsWhoseStoredFormINISyntaxCouldMisreadComeBack)
{
    // Each password is chosen by the form it takes in the file.
    const std::string storedForms[] = {" lead", "trail ", "  ", "a=b", "=x", "x=", ";c",
                                       "[x]", "\"q\"", "'q'", " = "};
    std::vector<std::string> passwords;
    for (const auto& stored : storedForms) {
        // Unscrambling the wanted stored form gives the password that scrambles to it, which the
        // next line confirms.
        const std::string password = UnscrambleString(FileScramblerKey(), stored);
        ASSERT_EQ(S(password), stored);
        passwords.push_back(password);
    }
    // Passwords with invalid UTF-8 high bytes and with 300 characters must also come back
    // unchanged.
    passwords.push_back("p\xC3\xA4sswort\xFF\x80");
    passwords.push_back(std::string(300, 'x'));
    for (const auto& password : passwords) {
        ASSERT_TRUE(WriteEntryPassword(password, sink, dir.path()));
        EXPECT_EQ(ReadEntryPassword(dir.path()), password);
        // Each write leaves exactly one section and one entry, with the previous password's line
        // replaced.
        EXPECT_EQ(bytes(), sectionLine() + entryLine(password));
    }
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(SettingsFile, TheOldLayoutIsConvertedOnce)
{
    struct Case {
        const char* name;
        std::string old;
        std::string password;
        std::string converted;
    };
    // In the old layout, the unscrambled first line is the password. Conversion keeps the old
    // bytes, adds CR LF only when the last line has no line end, and appends the section and the
    // entry. An empty first line gives an empty password.
    const Case cases[] = {
        {"lines after the password", S("Old pass") + "\r\n" + S("ignored") + "\r\n", "Old pass",
         S("Old pass") + "\r\n" + S("ignored") + "\r\n" + sectionLine() + entryLine("Old pass")},
        {"a single line without line end", S("Qx=[y]"), "Qx=[y]",
         S("Qx=[y]") + "\r\n" + sectionLine() + entryLine("Qx=[y]")},
        {"lone line feeds", S("pw\xE9") + "\n" + S("more") + "\n", "pw\xE9",
         S("pw\xE9") + "\n" + S("more") + "\n" + sectionLine() + entryLine("pw\xE9")},
        {"an empty first line", "\r\nrest\r\n", "",
         "\r\nrest\r\n" + sectionLine() + entryLine("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path(), c.old);
        ConvertOldSettings(sink, dir.path());
        EXPECT_TRUE(sink.errors.empty());
        EXPECT_EQ(bytes(), c.converted);
        EXPECT_EQ(ReadEntryPassword(dir.path()), c.password);

        // Later starts find the section and leave the file alone.
        ConvertOldSettings(sink, dir.path());
        EXPECT_EQ(bytes(), c.converted);
    }

    // A file that is already in the INI layout is not touched.
    const std::string current = "junk\r\n" + sectionLine() + entryLine("kept");
    // A file that holds the section anywhere, even after junk, counts as converted.
    writeBytes(path(), current);
    ConvertOldSettings(sink, dir.path());
    EXPECT_EQ(bytes(), current);
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(SettingsFile, AnUnreadableFileIsReportedAndNothingIsWritten)
{
    // A folder in the file's place cannot be opened as a file, even by root.
    ASSERT_TRUE(QDir(dir.path()).mkdir("user.dat"));
    // The read fails and reports one error naming the path with native separators. Nothing else is
    // created, and the folder is left empty.
    ConvertOldSettings(sink, dir.path());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].rfind("Cannot open file \"" + QDir::toNativeSeparators(path()).toStdString() + "\".", 0), 0u)
        << sink.errors[0];
    EXPECT_EQ(entries(), QStringList{"user.dat"});
    EXPECT_TRUE(QFileInfo(path()).isDir());
    EXPECT_TRUE(QDir(path()).isEmpty());

    // A write never replaces a file it could not read.
    sink.errors.clear();
    // Because the existing file could not be read, the write refuses instead of replacing it with
    // a fresh file.
    EXPECT_FALSE(WriteEntryPassword("pw", sink, dir.path()));
    EXPECT_EQ(sink.errors, std::vector<std::string>{"Unable to write to "
                                                    + QDir::toNativeSeparators(path()).toStdString()});
    EXPECT_TRUE(QFileInfo(path()).isDir());
    EXPECT_EQ(ReadEntryPassword(dir.path()), std::nullopt);
}

TEST_F(SettingsFile, AFolderThatCannotHoldTheFileIsReported)
{
    const QString missing = dir.filePath("no such folder");
    // The folder does not exist. The error adds the system's message after the path, and nothing
    // is created.
    EXPECT_FALSE(WriteEntryPassword("pw", sink, missing));
    EXPECT_EQ(sink.errors, std::vector<std::string>{"Unable to write to "
                                                    + QDir::toNativeSeparators(QDir(missing).filePath("user.dat")).toStdString()
                                                    + ": No such file or directory"});
    EXPECT_TRUE(entries().isEmpty());
}

} // namespace
