// What the files on disk go through beside the program: damaged files, files
// changed by someone else, special files and links at every name the program
// reads or writes, folders that refuse new files. Nothing stored is lost,
// and at no moment is there no info file.

#include "storage/atomic_write.h"
#include "storage/data_folder.h"
#include "storage/info_file.h"
#include "storage/settings_file.h"

#include "support/recording_sink.h"
#include "storage_fixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <functional>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace storage_test;

namespace {

class DataSafety : public ::testing::Test {
protected:
    QString path(const QString& name = QString::fromLatin1(InfoFile::FileName)) const { return dir.filePath(name); }
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden,
                                          QDir::Name);
    }
    std::unique_ptr<ItemTables> someTables(const std::string& title = "item") const
    {
        auto tables = newTables();
        AppendGroup(*tables, "Group");
        addToGroup(*tables, 0, item(title, "l", "p", "u", {"d"}));
        return tables;
    }
    static void symlinkTo(const QString& target, const QString& link)
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    }
    static void fifoAt(const QString& where)
    {
        ASSERT_EQ(::mkfifo(QFile::encodeName(where).constData(), 0600), 0);
    }

    QTemporaryDir dir;
    RecordingSink sink;
};

// What a save asks to be told before it replaces a file: the file still
// holds the old bytes then, and a link to it is told as its target.
TEST_F(DataSafety, TheFileAboutToBeReplacedIsToldWhileItIsStillWhole)
{
    std::vector<std::pair<QString, std::string>> told;
    WriteOptions options;
    options.beforeReplace = [&](const QString& replaced, bool byRename) {
        EXPECT_TRUE(byRename);
        told.emplace_back(replaced, readBytes(replaced));
    };
    ASSERT_TRUE(WriteFileAtomically(path("target"), "first", options).ok());
    EXPECT_TRUE(told.empty()) << "nothing was replaced";
    symlinkTo(path("target"), path());
    ASSERT_TRUE(WriteFileAtomically(path(), "second", options).ok());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(QFileInfo(told[0].first).canonicalFilePath(), QFileInfo(path("target")).canonicalFilePath());
    EXPECT_EQ(told[0].second, "first");
    EXPECT_EQ(readBytes(path("target")), "second");
    // A write that fails first tells nothing.
    ASSERT_FALSE(WriteFileAtomically(path("no folder/Info.cfb"), "third", options).ok());
    EXPECT_EQ(told.size(), 1u);
}

// The damaged file is linked aside, never moved: the name Info.cfb holds the
// old bytes until the new ones replace them in one step.
TEST_F(DataSafety, ADamagedFileIsKeptAsideWithoutEverLeavingItsName)
{
    const std::string damaged = infoBytes({"Cofferly Info File", "100", "<Group=A>"});
    writeBytes(path(), damaged);
    InfoFile file(path());
    auto tables = newTables();
    EXPECT_EQ(file.load(*tables, sink), InfoReadStatus::Truncated);
    EXPECT_EQ(readBytes(path()), damaged); // reading moves nothing
    sink.informed.clear();

    ASSERT_TRUE(file.save(*someTables(), sink));
    EXPECT_EQ(readBytes(path("Info.cfb.damaged")), damaged);
    EXPECT_EQ(readBytes(path()), FormatInfoFile(*someTables()));
    EXPECT_EQ(sink.informed, std::vector<std::string>{"The info file could not be read in full at start. It has "
                                                      "been kept as \"Info.cfb.damaged\" beside the new info file."});
}

// A link already standing at an aside name, dangling or not, is never
// written through: its target is neither made nor changed.
TEST_F(DataSafety, LinksAtTheAsideNamesAreNeverWrittenThrough)
{
    QTemporaryDir elsewhere;
    const QString dangling = elsewhere.filePath("made through the link");
    const QString victim = elsewhere.filePath("victim");
    writeBytes(victim, "keep me");
    symlinkTo(dangling, path("Info.cfb.damaged"));
    symlinkTo(victim, path("Info.cfb.damaged.1"));
    writeBytes(path(), "not an info file");

    InfoFile file(path());
    auto tables = newTables();
    EXPECT_EQ(file.load(*tables, sink), InfoReadStatus::BadHeader);
    ASSERT_TRUE(file.save(*someTables(), sink));
    EXPECT_FALSE(QFileInfo::exists(dangling));
    EXPECT_EQ(readBytes(victim), "keep me");
    EXPECT_EQ(readBytes(path("Info.cfb.damaged.2")), "not an info file");
}

TEST_F(DataSafety, AFileWithDroppedRecordsIsKeptAsideBeforeTheFirstSave)
{
    std::vector<std::string> lines = header();
    append(lines, {"<Group=A>"});
    append(lines, itemLines("", "login without title", "p", ""));
    append(lines, itemLines("kept", "l", "p", ""));
    append(lines, itemLines("huge", std::string(MaxFieldBytes + 1, 'l'), "p", ""));
    append(lines, {"</Group>"});
    const std::string bytes = infoBytes(lines);
    writeBytes(path(), bytes);
    InfoFile file(path());
    auto tables = newTables();
    EXPECT_EQ(file.load(*tables, sink), InfoReadStatus::Dropped);
    EXPECT_EQ(tables->DetailCount, 1);
    EXPECT_EQ(sink.informed, (std::vector<std::string>{"skip record withoud title",
                                                       "skip record with a field or description longer than 1 MiB"}));
    ASSERT_TRUE(file.save(*tables, sink));
    EXPECT_EQ(readBytes(path("Info.cfb.damaged")), bytes);
}

// Someone else (a sync tool, another machine) replaced the file after this
// copy read it: that version is kept aside before the save, and the person
// is told after it.
TEST_F(DataSafety, AFileChangedElsewhereIsKeptAsideBeforeTheSave)
{
    struct Case {
        const char* what;
        std::string theirs; // empty: the file is only touched
        bool keptAside;
    };
    const std::string ours = FormatInfoFile(*someTables("ours"));
    const Case cases[] = {
        {"other size", FormatInfoFile(*someTables("theirs, longer")), true},
        {"same size, other bytes", FormatInfoFile(*someTables("ouRS")), true},
        {"touched, same bytes", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir here;
        const QString info = here.filePath("Info.cfb");
        writeBytes(info, ours);
        InfoFile file(info);
        auto tables = newTables();
        RecordingSink messages;
        ASSERT_EQ(file.load(*tables, messages), InfoReadStatus::Complete);

        // Replaced by rename as sync tools do, a second later.
        const QString theirsPath = here.filePath("incoming");
        writeBytes(theirsPath, c.theirs.empty() ? ours : c.theirs);
        const auto later = QDateTime::currentDateTime().addSecs(2);
        QFile incoming(theirsPath);
        ASSERT_TRUE(incoming.open(QIODevice::ReadWrite));
        ASSERT_TRUE(incoming.setFileTime(later, QFileDevice::FileModificationTime));
        incoming.close();
        ASSERT_EQ(::rename(QFile::encodeName(theirsPath).constData(), QFile::encodeName(info).constData()), 0);

        ASSERT_TRUE(file.save(*someTables("mine"), messages));
        EXPECT_EQ(readBytes(info), FormatInfoFile(*someTables("mine")));
        if (c.keptAside) {
            EXPECT_EQ(readBytes(here.filePath("Info.cfb.changed")), c.theirs);
            ASSERT_EQ(messages.informed.size(), 1u);
            EXPECT_NE(messages.informed[0].find("\"Info.cfb.changed\""), std::string::npos) << messages.informed[0];
        } else {
            EXPECT_FALSE(QFileInfo::exists(here.filePath("Info.cfb.changed")));
            EXPECT_TRUE(messages.informed.empty());
        }
        // This copy's own saves are never taken for someone else's.
        ASSERT_TRUE(file.save(*someTables("again"), messages));
        EXPECT_EQ(QDir(here.path()).entryList(QDir::Files).size(), c.keptAside ? 2 : 1);
    }
}

// Special files at the names the program reads: nothing waits, nothing is
// read without end, and the person is told the reason.
TEST_F(DataSafety, SpecialFilesAreNeverReadAndAnswerAtOnce)
{
    struct Case {
        const char* what;
        std::function<void(const QString&)> plant;
    };
    const Case cases[] = {
        {"FIFO", [](const QString& at) { fifoAt(at); }},
        {"link to a device", [](const QString& at) { symlinkTo("/dev/zero", at); }},
        {"folder", [](const QString& at) { ASSERT_TRUE(QDir().mkdir(at)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir here;
        c.plant(here.filePath("Info.cfb"));
        c.plant(here.filePath("user.dat"));
        const auto start = std::chrono::steady_clock::now();

        InfoFile file(here.filePath("Info.cfb"));
        auto tables = newTables();
        RecordingSink messages;
        EXPECT_EQ(file.load(*tables, messages), InfoReadStatus::OpenFailed);
        ASSERT_EQ(messages.informed.size(), 1u);
        EXPECT_EQ(messages.informed[0], "Open InfoFile error while init\n\nIt is not a regular file.");
        EXPECT_EQ(ReadEntryPassword(here.path()), std::nullopt);
        ConvertOldSettings(messages, here.path());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

// Links at every name the program writes: a dangling one is replaced, never
// written through; one to a regular file writes that file, as a person who
// keeps the data elsewhere expects.
TEST_F(DataSafety, LinksAtTheNamesTheProgramWrites)
{
    QTemporaryDir elsewhere;
    for (const char* name : {"Info.cfb", "user.dat"})
        symlinkTo(elsewhere.filePath(QString::fromLatin1(name) + " target"), path(QString::fromLatin1(name)));
    InfoFile file(path());
    auto tables = newTables();
    EXPECT_EQ(file.load(*tables, sink), InfoReadStatus::Missing);
    ASSERT_TRUE(file.save(*someTables(), sink));
    ASSERT_TRUE(WriteEntryPassword("pw", sink, dir.path()));
    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(readBytes(path()), FormatInfoFile(*someTables()));
    EXPECT_EQ(ReadEntryPassword(dir.path()), std::optional<std::string>("pw"));

    // A link to a regular file elsewhere: that file takes the save.
    const QString kept = elsewhere.filePath("kept Info.cfb");
    writeBytes(kept, FormatInfoFile(*someTables("there")));
    ASSERT_TRUE(QFile::remove(path()));
    symlinkTo(kept, path());
    InfoFile linked(path());
    ASSERT_EQ(linked.load(*tables, sink), InfoReadStatus::Complete);
    ASSERT_TRUE(linked.save(*someTables("saved"), sink));
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(readBytes(kept), FormatInfoFile(*someTables("saved")));
}

TEST_F(DataSafety, LeftoverTemporaryFilesOfAKilledSaveAreRemovedAtTheNextStart)
{
    writeBytes(path(), StartingInfoFile());
    writeBytes(path("Info.cfb.quillock-tmp-Ab12Cd"), "half a save");
    writeBytes(path("Info.cfb.quillock-tmp-not-ours"), "someone else's");
    writeBytes(path("INFO.CFB.QUILLOCK-TMP-AB12CD"), "another name: case counts");
    writeBytes(path("notes.txt"), "the user's");
    // A link of our pattern is not ours to follow or remove.
    ASSERT_TRUE(QFile::link(path("notes.txt"), path("Info.cfb.quillock-tmp-Zz99Yy")));
    InfoFile file(path());
    auto tables = newTables();
    ASSERT_EQ(file.load(*tables, sink), InfoReadStatus::Complete);
    EXPECT_EQ(entries(), (QStringList{"INFO.CFB.QUILLOCK-TMP-AB12CD", "Info.cfb", "Info.cfb.quillock-tmp-Zz99Yy",
                                      "Info.cfb.quillock-tmp-not-ours", "notes.txt"}));
    EXPECT_EQ(readBytes(path("notes.txt")), "the user's");
}

TEST_F(DataSafety, AGroupLineCutShortIsPartOfTheIncompleteTail)
{
    std::string bytes = infoBytes({"Cofferly Info File", "100", "<Group=Web Mail>", "</Group>"});
    bytes += ScrambleString(FileScramblerKey(), "<Group=eSh");
    auto tables = newTables();
    EXPECT_EQ(ParseInfoFile(bytes, *tables, sink), InfoReadStatus::Truncated);
    EXPECT_EQ(tables->GroupCount, 1);
    EXPECT_EQ(tables->Groups[0], "Web Mail");
}

// A settings file that holds our section's header but no entry is of the
// new layout with its entry lost: reading its header as an old password
// would make that password guessable.
TEST_F(DataSafety, ASettingsFileWithAnEmptySectionRefusesEveryPassword)
{
    const std::string headerOnly = "[" + ScrambleString(FileScramblerKey(), "PeiZhi") + "]\r\n";
    writeBytes(path("user.dat"), headerOnly);
    ConvertOldSettings(sink, dir.path());
    EXPECT_EQ(readBytes(path("user.dat")), headerOnly);
    EXPECT_EQ(ReadEntryPassword(dir.path()), std::nullopt);
}

TEST_F(DataSafety, ASettingsFileThatCannotBeReadIsNeverOverwritten)
{
    const std::string tooLarge(size_t(1) << 21, 'x');
    writeBytes(path("user.dat"), tooLarge);
    EXPECT_FALSE(WriteEntryPassword("new", sink, dir.path()));
    EXPECT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(readBytes(path("user.dat")), tooLarge);
}

// Runs `body` in a child process as an unprivileged user (root ignores
// folder permissions); returns the child's exit status.
int asUnprivileged(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
                ::_exit(90);
        }
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// A folder that refuses new files, holding writable files: the saves fall
// back to rewriting the files in place, and only then, after keeping each
// new content whole in the user's state folder; without that copy, nothing
// is rewritten.
TEST_F(DataSafety, AFolderThatRefusesNewFilesIsWrittenInPlaceOnlyAfterACopyIsKept)
{
    QTemporaryDir outer;
    ::chmod(QFile::encodeName(outer.path()).constData(), 0755);
    const QString folder = outer.filePath("data");
    const QString state = outer.filePath("state");
    ASSERT_TRUE(QDir().mkdir(folder) && QDir().mkdir(state));
    const QString info = QDir(folder).filePath("Info.cfb");
    writeBytes(info, StartingInfoFile());
    WriteEntryPassword("old", sink, folder);
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        for (const QString& p : {folder, info, QDir(folder).filePath("user.dat"), state})
            ASSERT_EQ(::chown(QFile::encodeName(p).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    ::chmod(QFile::encodeName(folder).constData(), 0555);

    auto saveBoth = [&](const std::string& title, const std::string& password) {
        return asUnprivileged([&] {
            InfoFile file(info);
            auto tables = newTables();
            RecordingSink quiet;
            if (file.load(*tables, quiet) != InfoReadStatus::Complete)
                return 1;
            if (!file.save(*someTables(title), quiet))
                return 2;
            if (!WriteEntryPassword(password, quiet, folder))
                return 3;
            return 0;
        });
    };
    // No state folder can be made: both saves are refused, both files stay.
    qputenv("XDG_STATE_HOME", QFile::encodeName(QDir(folder).filePath("no such folder")));
    const int refused = saveBoth("refused", "refused");
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));
    const int written = saveBoth("in place", "new");
    qunsetenv("XDG_STATE_HOME");
    ::chmod(QFile::encodeName(folder).constData(), 0755);

    EXPECT_EQ(refused, 2);
    ASSERT_EQ(written, 0);
    EXPECT_EQ(readBytes(info), FormatInfoFile(*someTables("in place")));
    EXPECT_EQ(ReadEntryPassword(folder), std::optional<std::string>("new"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"Info.cfb", "user.dat"}));
    EXPECT_TRUE(QDir(state + "/quillock/unfinished").isEmpty()) << "a copy outlived its finished save";
}

// Rewritten in place by another program with its time put back (`touch -r`,
// `rsync --inplace -t`): the change time, which no program can set back,
// still tells, and that version is kept aside before the save.
TEST_F(DataSafety, AnInPlaceRewriteWithItsTimePutBackIsKeptAside)
{
    const std::string ours = FormatInfoFile(*someTables("ours"));
    struct Case {
        const char* what;
        std::string theirs;
    };
    const Case cases[] = {
        {"same size", FormatInfoFile(*someTables("ouRS"))},
        {"other size", FormatInfoFile(*someTables("theirs, longer"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir here;
        const QString info = here.filePath("Info.cfb");
        writeBytes(info, ours);
        InfoFile file(info);
        auto tables = newTables();
        RecordingSink messages;
        ASSERT_EQ(file.load(*tables, messages), InfoReadStatus::Complete);

        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(info).constData(), &before), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int fd = ::open(QFile::encodeName(info).constData(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, c.theirs.data(), c.theirs.size()), ssize_t(c.theirs.size()));
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);

        ASSERT_TRUE(file.save(*someTables("mine"), messages));
        EXPECT_EQ(readBytes(here.filePath("Info.cfb.changed")), c.theirs);
        EXPECT_EQ(readBytes(info), FormatInfoFile(*someTables("mine")));
    }
}

// A group name too long for any save is cut at load, with a message, and the
// file kept aside: the group's items stay, and the saves go on.
TEST_F(DataSafety, AGroupNameOverTheLimitIsCutAtLoadAndTheFileKeptAside)
{
    std::vector<std::string> lines = header();
    lines.push_back("<Group=" + std::string(MaxFieldBytes + 10, 'g') + ">");
    append(lines, itemLines("t", "l", "p", "u"));
    lines.push_back("</Group>");
    const std::string original = infoBytes(lines);
    writeBytes(path(), original);

    InfoFile file(path());
    auto tables = newTables();
    EXPECT_EQ(file.load(*tables, sink), InfoReadStatus::Dropped);
    ASSERT_EQ(tables->GroupCount, 1);
    EXPECT_EQ(tables->Groups[0], std::string(MaxFieldBytes, 'g'));
    EXPECT_EQ(tables->DetailCount, 1);
    ASSERT_EQ(sink.informed.size(), 1u);
    EXPECT_NE(sink.informed[0].find("group name longer than 1 MiB"), std::string::npos) << sink.informed[0];

    sink.informed.clear();
    EXPECT_TRUE(file.save(*tables, sink));
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_EQ(readBytes(path("Info.cfb.damaged")), original);
}

// A bind mount gives the folder a second path that no link resolution
// finds: only its device and inode tell. Mounting needs the superuser.
TEST_F(DataSafety, TheProgramsOwnFilesAreKnownThroughABindMount)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may mount";
    QTemporaryDir elsewhere;
    const QString mountPoint = elsewhere.filePath("bind");
    ASSERT_TRUE(QDir().mkdir(mountPoint));
    QProcess mount;
    mount.start(QStringLiteral("mount"), {"--bind", dir.path(), mountPoint});
    if (!mount.waitForFinished(10000) || mount.exitCode() != 0)
        GTEST_SKIP() << "no bind mount here: " << mount.readAllStandardError().toStdString();
    struct Unmount {
        QString at;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {at}); }
    } unmount{mountPoint};
    writeBytes(path("Info.cfb"), StartingInfoFile());
    const QString through = QDir(mountPoint).filePath("Info.cfb");
    EXPECT_NE(QFileInfo(through).canonicalFilePath(), QFileInfo(path()).canonicalFilePath());
    EXPECT_TRUE(IsDataFolderFile(dir.path(), through));
    EXPECT_TRUE(IsDataFolderFile(dir.path(), QDir(mountPoint).filePath("user.dat")));
    EXPECT_FALSE(IsDataFolderFile(dir.path(), QDir(mountPoint).filePath("export.txt")));
}

// An info file no one may read is kept aside; the new one is readable by
// its owner, or the next start could not read this session's work either.
TEST_F(DataSafety, TheFileWrittenForAnUnreadableOneIsOwnerOnly)
{
    QTemporaryDir outer;
    ::chmod(QFile::encodeName(outer.path()).constData(), 0755);
    const QString folder = outer.filePath("data");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString info = QDir(folder).filePath("Info.cfb");
    writeBytes(info, StartingInfoFile());
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        for (const QString& p : {folder, info})
            ASSERT_EQ(::chown(QFile::encodeName(p).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    ::chmod(QFile::encodeName(info).constData(), 0);

    const int status = asUnprivileged([&] {
        InfoFile file(info);
        auto tables = newTables();
        RecordingSink quiet;
        if (file.load(*tables, quiet) != InfoReadStatus::OpenFailed)
            return 1;
        if (!file.save(*someTables("new work"), quiet))
            return 2;
        // The next start reads it.
        tables->clear();
        return InfoFile(info).load(*tables, quiet) == InfoReadStatus::Complete ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(info).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(QFileInfo::exists(info + ".damaged"));
}

TEST_F(DataSafety, TheProgramsOwnFilesAreKnownByName)
{
    QTemporaryDir elsewhere;
    writeBytes(path("Info.cfb"), StartingInfoFile());
    symlinkTo(path("Info.cfb"), elsewhere.filePath("innocent.txt"));
    symlinkTo(dir.path(), elsewhere.filePath("data"));
    ASSERT_EQ(::link(QFile::encodeName(path("Info.cfb")).constData(),
                     QFile::encodeName(elsewhere.filePath("hard.txt")).constData()), 0);
    writeBytes(elsewhere.filePath("other.txt"), "other");
    struct Case {
        QString path;
        bool own;
    };
    const Case cases[] = {
        {path("Info.cfb"), true},
        {path("user.dat"), true},
        {path("Info.cfb.damaged"), true},
        {path("Info.cfb.changed.3"), true},
        {path("quillock.lock"), true},
        {path("Info.cfb.quillock-tmp-abcdef"), true},
        {dir.path() + "/sub/../Info.cfb", true},
        {elsewhere.filePath("innocent.txt"), true},
        // A second path to the folder, for every own name; a second name of the file.
        {elsewhere.filePath("data/Info.cfb"), true},
        {elsewhere.filePath("data/user.dat"), true},
        {elsewhere.filePath("data/Info.cfb.damaged.2"), true},
        {elsewhere.filePath("hard.txt"), true},
        {elsewhere.filePath("data/export.txt"), false},
        {elsewhere.filePath("other.txt"), false},
        {path("export.txt"), false},
        {path("Info.cfb.txt"), false},
        {elsewhere.filePath("Info.cfb"), false},
        // Near misses of the own names.
        {path("Info.cfb.damaged."), false},
        {path("Info.cfb.damaged.x"), false},
        {path("Info.cfb.changed.12"), true},
        {path("Info.cfb.damaged.\u0663"), false},
        {path("Info.cfb.damaged.sync-conflict-20240131-235959-ABCDEF7.cfb"), false},
        {path("user.dat.damaged"), false},
        {path("user.dat.quillock-tmp-"), true},
        {path("user.dat.quillock-tmp-a b\nc"), true},
        {path("user.dat.txt"), false},
        {path("Info.qlock.rekey"), true},
        {path("Info.cfb.rekey"), false},
        {path("INFO.CFB"), false},
        {path("quillock.lock.1"), false},
        {path("Info.cfb\n"), false},
    };
    QDir().mkdir(path("sub"));
    for (const auto& c : cases)
        EXPECT_EQ(IsDataFolderFile(dir.path(), c.path), c.own) << c.path.toStdString();
}

} // namespace
