/*
 * Tests InfoFile loading and saving against real files in a fresh temporary folder, with the
 * fixture giving each test its paths, a sorted folder listing and the permission bits of a file.
 * Each test loads first and then saves, because a save's behaviour depends on the status the load
 * gave: a complete file is rewritten in place, while a file not read in full is kept aside under a
 * new name on the first save only. The full-disk tests hold a FileSizeLimit for one save inside a
 * block, then save again outside it to show the same tables go through. The last test checks that
 * the settings writer keeps its old file under the same limit.
 */
#include "storage/info_file.h"
#include "storage/settings_file.h"

#include "support/recording_sink.h"
#include "file_size_limit.h"
#include "storage_fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace storage_test;

namespace {

class InfoFileOnDisk : public ::testing::Test {
protected:
    // Paths default to the info file's own name in the test folder, which the listings below show
    // as "Info.cfb".
    QString path(const char* name = InfoFile::FileName) const { return dir.filePath(name); }
    QStringList entries() const
    {
        // Hidden entries are listed too, so a leftover beside the info file cannot escape the
        // listing; sorting by name keeps the comparisons with fixed lists stable.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                          QDir::Name);
    }
    // The mask keeps the permission bits, including set-id and sticky, and drops the file-type
    // bits. A failed stat records a test failure and the zeroed struct then gives mode 0.
    static mode_t modeOf(const QString& file)
    {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        return st.st_mode & 07777;
    }

    // Builds one group holding one item with two description lines; the title argument lets a test
    // tell two saves apart by their bytes.
    std::unique_ptr<ItemTables> someTables(const std::string& title = "item") const
    {
        auto tables = newTables();
        AppendGroup(*tables, "Group");
        addToGroup(*tables, 0, item(title, "l", "p", "u", {"d1", "d2"}));
        return tables;
    }

    // Each test gets its own folder, removed when the fixture goes away, so no file carries over
    // from one test to the next.
    QTemporaryDir dir;
    // Collects what InfoFile reports: informed messages and errors are kept apart, and the tests
    // check each on its own.
    RecordingSink sink;
};

// A missing file is not an error: load reports Missing with one message and leaves the tables
// empty.
TEST_F(InfoFileOnDisk, MissingFileReadsEmptyAndTheFirstSaveCreatesItPrivate)
{
    InfoFile file(path());
    auto tables = newTables();
    EXPECT_EQ(file.load(*tables, sink), InfoReadStatus::Missing);
    EXPECT_EQ(sink.informed, std::vector<std::string>{"Info File does not exist."});
    EXPECT_EQ(tables->GroupCount, 0);
    // Cleared so the checks after the save see only the save's own messages.
    sink.informed.clear();

    // Even with a permissive umask the new file is the owner's only.
    const mode_t oldMask = ::umask(0);
    // With umask 0 a file created with a default mode would come out readable by everyone, so a
    // result of 0600 shows that the save sets the mode itself.
    const bool saved = file.save(*someTables(), sink);
    ::umask(oldMask);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(sink.informed.empty());
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_EQ(modeOf(path()), mode_t(0600));
    // Exactly one entry: no temporary or aside file is left in the folder.
    EXPECT_EQ(entries(), QStringList{"Info.cfb"});
    EXPECT_EQ(readBytes(path()), FormatInfoFile(*someTables()));
}

// Permissions are set to 0640 before the load, and the rewritten file must come out with 0640, not
// the 0600 a new file gets.
TEST_F(InfoFileOnDisk, SavingKeepsThePermissionsOfAnExistingFile)
{
    writeBytes(path(), StartingInfoFile());
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0640), 0);
    InfoFile file(path());
    auto tables = newTables();
    ASSERT_EQ(file.load(*tables, sink), InfoReadStatus::Complete);
    ASSERT_TRUE(file.save(*someTables(), sink));
    EXPECT_EQ(modeOf(path()), mode_t(0640));
}

// A load with status Complete leads to a plain rewrite: no message, and no second file beside the
// info file.
TEST_F(InfoFileOnDisk, ACompleteFileIsRewrittenInPlace)
{
    writeBytes(path(), StartingInfoFile());
    InfoFile file(path());
    auto tables = newTables();
    ASSERT_EQ(file.load(*tables, sink), InfoReadStatus::Complete);
    EXPECT_TRUE(sink.informed.empty());
    addToGroup(*tables, 1, item("new"));
    ASSERT_TRUE(file.save(*tables, sink));
    EXPECT_TRUE(sink.informed.empty());
    EXPECT_EQ(entries(), QStringList{"Info.cfb"});
    EXPECT_EQ(readBytes(path()), FormatInfoFile(*tables));
}

TEST_F(InfoFileOnDisk, AFileNotReadInFullIsMovedAsideBeforeTheFirstSave)
{
    // One item with an empty URL, used to fill the group that the truncated case leaves open.
    const std::string item = infoBytes(itemLines("t", "l", "p", ""));
    std::string tooManyGroups = infoBytes(header());
    // The loop runs from 0 to MaxGroups inclusive, so it writes MaxGroups + 1 groups, one over the
    // limit, which gives TooLarge.
    for (int g = 0; g <= MaxGroups; ++g)
        tooManyGroups += infoBytes({"<Group=g>", "</Group>"});
    struct Case {
        const char* name;
        std::string bytes;
        InfoReadStatus status;
    };
    // Each case is a file the reader stops on early, paired with the status its load must report.
    const Case cases[] = {
        {"bad header", "not an info file", InfoReadStatus::BadHeader},
        {"bad version", infoBytes({"Cofferly Info File", "99"}), InfoReadStatus::BadVersion},
        {"bad group line", infoBytes(header()) + infoBytes({"x"}), InfoReadStatus::BadGroup},
        {"truncated", infoBytes({"Cofferly Info File", "100", "<Group=A>"}) + item,
         InfoReadStatus::Truncated},
        {"too many groups", tooManyGroups, InfoReadStatus::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a folder of its own, so an aside file from one case cannot shift the name
        // chosen in the next.
        QTemporaryDir here;
        const QString info = here.filePath("Info.cfb");
        writeBytes(info, c.bytes);
        RecordingSink messages;
        InfoFile file(info);
        auto tables = newTables();
        EXPECT_EQ(file.load(*tables, messages), c.status);
        messages.informed.clear();

        ASSERT_TRUE(file.save(*someTables("first"), messages));
        EXPECT_EQ(messages.informed,
                  std::vector<std::string>{"The info file could not be read in full at start. It "
                                           "has been kept as \"Info.cfb.damaged\" beside the new "
                                           "info file."});
        // The aside copy holds the old bytes exactly as they were, not a rewritten form.
        EXPECT_EQ(readBytes(here.filePath("Info.cfb.damaged")), c.bytes);
        EXPECT_EQ(readBytes(info), FormatInfoFile(*someTables("first")));

        // Only the first save of the run keeps the old file.
        ASSERT_TRUE(file.save(*someTables("second"), messages));
        // Still one message in all: the second save writes in place and keeps nothing aside.
        EXPECT_EQ(messages.informed.size(), 1u);
        EXPECT_EQ(QDir(here.path()).entryList(QDir::Files), (QStringList{"Info.cfb", "Info.cfb.damaged"}));
        EXPECT_EQ(readBytes(info), FormatInfoFile(*someTables("second")));
    }
}

// All three runs share the fixture's folder, so each run finds the aside files left by the runs
// before it. A new InfoFile per run stands for a fresh start of the program.
TEST_F(InfoFileOnDisk, AsideNamesNeverOverwriteEarlierOnes)
{
    // Three runs, each starting with a damaged file; the third finds a gap.
    struct Run {
        std::string damaged;
        const char* keptAs;
    };
    const Run runs[] = {{"first damaged", "Info.cfb.damaged"},
                        {"second damaged", "Info.cfb.damaged.1"},
                        {"third damaged", "Info.cfb.damaged.3"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.keptAs);
        // On the third run a file is placed at ".2" by hand, so the next free name is ".3". This
        // shows that taken names are skipped and not reused.
        if (std::string(run.keptAs) == "Info.cfb.damaged.3")
            writeBytes(path("Info.cfb.damaged.2"), "put there by hand");
        writeBytes(path(), run.damaged);
        InfoFile file(path());
        auto tables = newTables();
        ASSERT_EQ(file.load(*tables, sink), InfoReadStatus::BadHeader);
        sink.informed.clear();
        ASSERT_TRUE(file.save(*someTables(), sink));
        EXPECT_EQ(sink.informed,
                  std::vector<std::string>{"The info file could not be read in full at start. It "
                                           "has been kept as \"" + std::string(run.keptAs)
                                           + "\" beside the new info file."});
        EXPECT_EQ(readBytes(path(run.keptAs)), run.damaged);
    }
    // The earlier aside files and the hand-placed one keep their contents after all three runs.
    EXPECT_EQ(readBytes(path("Info.cfb.damaged")), "first damaged");
    EXPECT_EQ(readBytes(path("Info.cfb.damaged.1")), "second damaged");
    EXPECT_EQ(readBytes(path("Info.cfb.damaged.2")), "put there by hand");
    EXPECT_EQ(readBytes(path()), FormatInfoFile(*someTables()));
}

TEST_F(InfoFileOnDisk, AFileThatCannotBeOpenedReadsEmptyAndIsKeptAside)
{
    // A folder in the file's place cannot be opened as a file, even by root.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Info.cfb"));
    // The folder is given content so that the checks after the save can show it was moved whole,
    // content and all.
    writeBytes(path("Info.cfb/inside"), "x");
    InfoFile file(path());
    auto tables = newTables();
    EXPECT_EQ(file.load(*tables, sink), InfoReadStatus::OpenFailed);
    // The message names the reason the path could not be opened: it is a folder, not a regular
    // file.
    EXPECT_EQ(sink.informed, std::vector<std::string>{"Open InfoFile error while init\n\nIt is not a regular file."});
    EXPECT_EQ(tables->GroupCount, 0);
    EXPECT_EQ(tables->DetailCount, 0);

    sink.informed.clear();
    // The save moves the folder aside to "Info.cfb.damaged" and writes a new file at the old name.
    ASSERT_TRUE(file.save(*someTables(), sink));
    EXPECT_EQ(readBytes(path("Info.cfb.damaged/inside")), "x");
    EXPECT_EQ(readBytes(path()), FormatInfoFile(*someTables()));
}

TEST_F(InfoFileOnDisk, ARefusedSaveLeavesEverythingAsItWas)
{
    // A damaged file stays where it is too: nothing is saved, nothing moves.
    for (const std::string& old : {StartingInfoFile(), std::string("damaged")}) {
        QTemporaryDir here;
        const QString info = here.filePath("Info.cfb");
        writeBytes(info, old);
        InfoFile file(info);
        auto tables = newTables();
        RecordingSink messages;
        // The load status is not checked here, since it differs between the two inputs.
        file.load(*tables, messages);
        messages.informed.clear();

        auto spoiled = someTables();
        // A description line that reads as the description end tag cannot be stored, so the whole
        // save is refused before anything is written. Details are numbered from 1.
        spoiled->Details[1].Dscp.push_back("</DSCP>");
        EXPECT_FALSE(file.save(*spoiled, messages));
        ASSERT_EQ(messages.errors.size(), 1u);
        EXPECT_NE(messages.errors[0].find("Nothing was saved."), std::string::npos);
        // No informed message either: a refused save does not move a damaged file aside.
        EXPECT_TRUE(messages.informed.empty());
        EXPECT_EQ(readBytes(info), old);
        EXPECT_EQ(QDir(here.path()).entryList(QDir::Files), QStringList{"Info.cfb"});
    }
}

// A path inside a folder that does not exist fails the save. The reason goes to informed messages
// as an open error carrying the system's text, not to errors.
TEST_F(InfoFileOnDisk, AFolderThatCannotHoldTheFileIsReportedAsTheOpenError)
{
    InfoFile file(dir.filePath("no such folder/Info.cfb"));
    EXPECT_FALSE(file.save(*someTables(), sink));
    EXPECT_EQ(sink.informed, std::vector<std::string>{"Open InfoFile error while init\n\nNo such file or directory"});
}

TEST_F(InfoFileOnDisk, AFullDiskKeepsTheOldInfoFile)
{
    writeBytes(path(), StartingInfoFile());
    InfoFile file(path());
    auto tables = newTables();
    ASSERT_EQ(file.load(*tables, sink), InfoReadStatus::Complete);
    // 400 extra items spread over the first three groups make the output far larger than the
    // 4096-byte limit.
    for (int i = 0; i < 400; ++i)
        addToGroup(*tables, i % 3, item("title " + std::to_string(i), "l", "p", "", {"some text"}));
    const std::string bigger = FormatInfoFile(*tables);
    ASSERT_GT(bigger.size(), 16384u);

    bool saved = true;
    {
        // The limit holds only inside this block, so the second save below runs without it.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        saved = file.save(*tables, sink);
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(sink.errors.size(), 1u);
    // The one error names the file and gives the system's text for EFBIG, the code a write past
    // the size limit fails with.
    EXPECT_EQ(sink.errors[0], "I/O error while writing \"Info.cfb\": " + std::string(std::strerror(EFBIG)));
    EXPECT_EQ(readBytes(path()), StartingInfoFile());
    EXPECT_EQ(entries(), QStringList{"Info.cfb"}); // no half-written file left beside it

    // With room again the same tables save.
    sink.errors.clear();
    EXPECT_TRUE(file.save(*tables, sink));
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_EQ(readBytes(path()), bigger);
}

// Damaged at start and then a full disk: the damaged file stays at its name
// and is kept aside; nothing is ever without an Info.cfb.
TEST_F(InfoFileOnDisk, AFullDiskAfterADamagedStartKeepsTheDamagedFile)
{
    // "<Group=cut" lacks its ">", so it opens a group named "cu" (the last character is dropped)
    // and the file ends before that group's end tag, which the load reports as Truncated.
    const std::string damaged = StartingInfoFile() + infoBytes({"<Group=cut"});
    writeBytes(path(), damaged);
    InfoFile file(path());
    auto tables = newTables();
    ASSERT_EQ(file.load(*tables, sink), InfoReadStatus::Truncated);
    for (int i = 0; i < 400; ++i)
        addToGroup(*tables, i % 3, item("title " + std::to_string(i), "l", "p", "", {"some text"}));
    sink.informed.clear();

    bool saved = true;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        saved = file.save(*tables, sink);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(sink.errors, std::vector<std::string>{"I/O error while writing \"Info.cfb\": " +
                                                    std::string(std::strerror(EFBIG))});
    // The failed save leaves the damaged file at its name and also a copy of it aside. The folder
    // therefore always holds an Info.cfb.
    EXPECT_EQ(readBytes(path()), damaged);
    EXPECT_EQ(readBytes(path("Info.cfb.damaged")), damaged);
    EXPECT_EQ(entries(), (QStringList{"Info.cfb", "Info.cfb.damaged"}));
    ASSERT_EQ(sink.informed.size(), 1u);
    // The message explains that the aside copy was made even though the info file itself was not
    // replaced.
    EXPECT_NE(sink.informed[0].find("The info file itself was not replaced."), std::string::npos);

    // With room again the save goes through, and keeps no second copy.
    EXPECT_TRUE(file.save(*tables, sink));
    EXPECT_EQ(readBytes(path()), FormatInfoFile(*tables));
    // Still two entries after the successful save: the aside copy made by the failed save counts
    // as this run's, and no further copy is made.
    EXPECT_EQ(entries(), (QStringList{"Info.cfb", "Info.cfb.damaged"}));
}

TEST_F(InfoFileOnDisk, AFullDiskKeepsTheOldSettingsFile)
{
    // The old settings file is over 3000 bytes, so its rewrite cannot fit within the 1024-byte
    // limit.
    const std::string old = "[other]\r\nk=" + std::string(3000, 'v') + "\r\n";
    writeBytes(path("user.dat"), old);
    bool written = true;
    {
        FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.ok());
        // The settings writer is given the folder, and it writes "user.dat" in it.
        written = WriteEntryPassword("secret", sink, dir.path());
    }
    EXPECT_FALSE(written);
    // The system's reason, not "Unknown error".
    EXPECT_EQ(sink.errors, std::vector<std::string>{"Unable to write to " +
                                                    QDir::toNativeSeparators(path("user.dat")).toStdString() +
                                                    ": " + std::strerror(EFBIG)});
    // The old bytes survive and no other file is left beside "user.dat".
    EXPECT_EQ(readBytes(path("user.dat")), old);
    EXPECT_EQ(entries(), QStringList{"user.dat"});
}

} // namespace
