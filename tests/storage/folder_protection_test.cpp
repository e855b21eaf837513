// A data folder switched to protected files and back: what is on disk after
// each switch, after a switch cut short at any of its steps, and after the
// program was killed while switching.

#include "storage/data_folder.h"
#include "storage/file_read.h"
#include "storage/folder_protection.h"
#include "storage/info_copies.h"
#include "storage/info_file.h"
#include "storage/item_store.h"
#include "storage/protected_file.h"
#include "storage/settings_file.h"
#include "storage/version_history.h"

#include "crash_contents.h"
#include "support/recording_sink.h"
#include "storage_fixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <csignal>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

using namespace storage_test;

namespace {

const std::string kEntry = "entry pass 1";
const std::string kOtherEntry = "entry pass 2";
const QString kConflict = QStringLiteral("Info.sync-conflict-20240131-235959-ABCDEF7.cfb");

// The least work libsodium allows: the files are the same at any cost.
constexpr ProtectionCost kCheap{1, 8};
// The kill test's helper is killed this long after it started, at most.
constexpr unsigned kKillWithinUs = 300000;

std::shared_ptr<const ProtectionKey> keyFor(const std::string& password)
{
    std::shared_ptr<const ProtectionKey> key = ProtectionKey::make(password, kCheap).key;
    EXPECT_TRUE(key);
    return key;
}

// What the login and the main window do with a folder, without windows: a
// protected file is opened with the password and a switch cut short is
// settled; a plain folder's settings are asked. Then the store reads the file.
struct Login {
    std::string refusal; // empty when the password let us in
    std::shared_ptr<const ProtectionKey> key;
    std::unique_ptr<ItemStore> store;
    InfoReadStatus status = InfoReadStatus::Missing;
};

Login logIn(const QString& dir, const std::string& password, MessageSink& sink)
{
    Login in;
    if (FolderIsProtected(dir)) {
        const FileReadResult read = ReadRegularFile(ProtectedInfoFilePath(dir), MaxStoredInfoFileBytes);
        if (!read.ok()) {
            in.refusal = "unreadable: " + ReadFailureReason(read).toStdString();
            return in;
        }
        OpenResult opened = ProtectedFile::open(read.bytes, password);
        if (opened.status != OpenStatus::Opened) {
            in.refusal = ProtectedFile::describe(opened.status);
            return in;
        }
        in.key = FinishInterruptedSwitch(dir, opened.bytes, password, std::move(opened.key), sink);
    } else if (ReadEntryPassword(dir) != password) {
        in.refusal = "Entry Password Incorrect!";
        return in;
    }
    in.store = std::make_unique<ItemStore>(PlainInfoFilePath(dir));
    if (in.key)
        in.store->useFile(ProtectedInfoFilePath(dir), in.key);
    in.status = in.store->load(sink);
    return in;
}

// Every regular file of the folder and of its versions folder, by its name
// in the folder ("versions/..." for the latter).
std::map<QString, std::string> filesOf(const QString& dir)
{
    std::map<QString, std::string> files;
    for (const QFileInfo& entry : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden))
        files[entry.fileName()] = readBytes(entry.absoluteFilePath());
    const QString versions = QString::fromLatin1(VersionHistory::FolderName);
    for (const QFileInfo& entry : QDir(QDir(dir).filePath(versions)).entryInfoList(QDir::Files | QDir::Hidden))
        files[versions + "/" + entry.fileName()] = readBytes(entry.absoluteFilePath());
    return files;
}

std::vector<std::string> namesOf(const std::map<QString, std::string>& files)
{
    std::vector<std::string> names;
    for (const auto& file : files)
        names.push_back(file.first.toStdString());
    return names;
}

// The secrets that show in `bytes` without a password: as typed, scrambled
// alone (a settings value), or as the scrambled password line of an item.
std::vector<std::string> shownSecrets(const std::string& bytes, const std::vector<std::string>& secrets)
{
    std::vector<std::string> shown;
    for (const std::string& secret : secrets) {
        for (const std::string& form : {secret, ScrambleString(FileScramblerKey(), secret),
                                        ScrambleString(FileScramblerKey(), "<Password=" + secret + ">")}) {
            if (bytes.find(form) != std::string::npos) {
                shown.push_back(secret);
                break;
            }
        }
    }
    return shown;
}

// An info file of one group whose items have these passwords.
std::string infoFileOf(std::initializer_list<const char*> passwords)
{
    auto tables = newTables();
    AppendGroup(*tables, "Mail");
    for (const char* password : passwords)
        addToGroup(*tables, 0, item(std::string("title of ") + password, "login", password, "https://example.com",
                                    {std::string("note of ") + password}));
    return FormatInfoFile(*tables);
}

// The info bytes of a file of the folder: opened with `password` when sealed.
std::optional<std::string> contentOf(const std::string& bytes, const std::string& password)
{
    if (!ProtectedFile::looksProtected(bytes))
        return bytes;
    OpenResult opened = ProtectedFile::open(bytes, password);
    if (opened.status != OpenStatus::Opened)
        return std::nullopt;
    return opened.bytes;
}

class FolderProtection : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }

    // A plain folder after some work: the settings with the entry password,
    // the info file, earlier versions made by saves, a copy kept aside, one
    // the person moved into the versions folder, and a sync tool's copy.
    std::unique_ptr<ItemStore> plainFolder()
    {
        RecordingSink quiet;
        EXPECT_TRUE(WriteEntryPassword(kEntry, quiet, dir.path()));
        writeBytes(path("Info.cfb"), infoFileOf({"first-1", "first-2"}));
        auto store = std::make_unique<ItemStore>(path("Info.cfb"));
        EXPECT_EQ(store->load(quiet), InfoReadStatus::Complete);
        for (const char* password : {"saved-1", "saved-2", "saved-3"})
            EXPECT_TRUE(store->commitItem(1, "login", password, "https://example.com", {"note"}, quiet).saved);
        writeBytes(path("Info.cfb.changed"), infoFileOf({"aside-1"}));
        writeBytes(path("versions/Info (1).cfb"), infoFileOf({"removed-1"}));
        writeBytes(path(kConflict), infoFileOf({"conflict-1"}));
        EXPECT_TRUE(quiet.errors.empty());
        EXPECT_EQ(FindInfoCopies(dir.path()).size(), 6u) << "three versions, three copies";
        secrets = {kEntry, "first-1", "first-2", "saved-1", "saved-2", "saved-3", "aside-1", "removed-1"};
        return store;
    }

    std::unique_ptr<ItemStore> protectedFolder(std::map<QString, std::string>* plainFiles = nullptr)
    {
        auto store = plainFolder();
        if (plainFiles)
            *plainFiles = filesOf(dir.path());
        RecordingSink quiet;
        EXPECT_TRUE(ProtectFolder(*store, dir.path(), keyFor(kEntry), quiet));
        EXPECT_TRUE(quiet.errors.empty());
        return store;
    }

    QTemporaryDir dir;
    RecordingSink sink;
    std::vector<std::string> secrets; // every password the folder has held
};

TEST_F(FolderProtection, SwitchedOnEveryFileButTheSyncCopyOpensOnlyWithThePassword)
{
    auto store = plainFolder();
    const auto before = filesOf(dir.path());
    const std::vector<std::string> items = describeAll(store->tables());

    ASSERT_TRUE(ProtectFolder(*store, dir.path(), keyFor(kEntry), sink));
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_TRUE(store->isProtected());
    EXPECT_TRUE(FolderIsProtected(dir.path()));
    EXPECT_EQ(ReadEntryPassword(dir.path()), std::nullopt);
    EXPECT_TRUE(ReadProtectedMarker(dir.path()));

    const auto after = filesOf(dir.path());
    std::vector<std::string> names = namesOf(before);
    names.erase(std::find(names.begin(), names.end(), "Info.cfb"));
    names.push_back("Info.qlock");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(namesOf(after), names);
    for (const auto& [name, bytes] : after) {
        SCOPED_TRACE(name.toStdString());
        if (name == "user.dat") {
            EXPECT_EQ(shownSecrets(bytes, secrets), std::vector<std::string>());
            continue;
        }
        const std::string& was = before.count(name) ? before.at(name) : before.at("Info.cfb");
        if (name == kConflict) {
            EXPECT_EQ(bytes, was) << "another device's file is left as it came";
            continue;
        }
        EXPECT_TRUE(ProtectedFile::looksProtected(bytes));
        EXPECT_EQ(contentOf(bytes, kEntry), was);
        EXPECT_EQ(ProtectedFile::open(bytes, kOtherEntry).status, OpenStatus::WrongPassword);
    }
    ASSERT_EQ(sink.informed.size(), 1u);
    const std::string& told = sink.informed[0];
    EXPECT_NE(told.find("5 earlier versions and copies were sealed"), std::string::npos) << told;
    EXPECT_NE(told.find("stay plain"), std::string::npos) << told;
    EXPECT_NE(told.find(kConflict.toStdString()), std::string::npos) << told;

    // Saving goes on sealed; the file it replaces is kept as a version, sealed as it was.
    RecordingSink later;
    EXPECT_TRUE(store->commitItem(2, "login", "later-1", "", {}, later).saved);
    secrets.push_back("later-1");
    const auto saved = filesOf(dir.path());
    EXPECT_EQ(saved.size(), after.size() + 1);
    for (const auto& [name, bytes] : saved) {
        if (name == kConflict)
            continue;
        EXPECT_TRUE(name == "user.dat" || ProtectedFile::looksProtected(bytes)) << name.toStdString();
        EXPECT_EQ(shownSecrets(bytes, secrets), std::vector<std::string>()) << name.toStdString();
    }
    EXPECT_NE(contentOf(saved.at("Info.qlock"), kEntry)->find(ScrambleString(FileScramblerKey(), "<Password=later-1>")),
              std::string::npos);

    // The next start: the password opens it, and nothing is left to finish.
    RecordingSink start;
    EXPECT_FALSE(logIn(dir.path(), kOtherEntry, start).refusal.empty());
    const Login in = logIn(dir.path(), kEntry, start);
    ASSERT_EQ(in.refusal, "");
    EXPECT_EQ(in.status, InfoReadStatus::Complete);
    EXPECT_EQ(describeAll(in.store->tables()), describeAll(store->tables()));
    EXPECT_TRUE(start.informed.empty()) << start.informed[0];
    EXPECT_TRUE(in.store->isProtected());
    EXPECT_NE(items, describeAll(store->tables()));
}

TEST_F(FolderProtection, SwitchedOffTheFolderHoldsWhatItHeldBeforeItWasSwitchedOn)
{
    std::map<QString, std::string> before;
    auto store = protectedFolder(&before);
    ASSERT_TRUE(UnprotectFolder(*store, dir.path(), kEntry, sink));
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_FALSE(store->isProtected());
    EXPECT_FALSE(FolderIsProtected(dir.path()));
    EXPECT_EQ(ReadEntryPassword(dir.path()), kEntry);
    EXPECT_FALSE(ReadProtectedMarker(dir.path()));

    // Byte for byte: every version and copy, and the info file in the plain format.
    auto after = filesOf(dir.path());
    before.erase("user.dat");
    after.erase("user.dat");
    ASSERT_EQ(namesOf(after), namesOf(before));
    for (const auto& [name, bytes] : after)
        EXPECT_EQ(bytes, before.at(name)) << name.toStdString();
    auto tables = newTables();
    EXPECT_EQ(ParseInfoFile(after.at("Info.cfb"), *tables, sink), InfoReadStatus::Complete);
    EXPECT_EQ(describeAll(*tables), describeAll(store->tables()));
    ASSERT_EQ(sink.informed.size(), 1u);
    EXPECT_NE(sink.informed[0].find("5 earlier versions and copies were turned back"), std::string::npos)
        << sink.informed[0];

    // Saving goes on plain, versions too.
    EXPECT_TRUE(store->commitItem(1, "login", "later-1", "", {}, sink).saved);
    for (const auto& [name, bytes] : filesOf(dir.path()))
        EXPECT_FALSE(ProtectedFile::looksProtected(bytes)) << name.toStdString();
    RecordingSink start;
    const Login in = logIn(dir.path(), kEntry, start);
    ASSERT_EQ(in.refusal, "");
    EXPECT_EQ(in.status, InfoReadStatus::Complete);
    EXPECT_FALSE(in.key);
    EXPECT_EQ(describeAll(in.store->tables()), describeAll(store->tables()));
}

TEST_F(FolderProtection, ANewEntryPasswordOpensTheFileAndEveryVersionAndTheOldOneNothing)
{
    std::map<QString, std::string> plain;
    auto store = protectedFolder(&plain);
    const std::string newEntry = "a new entry pass";
    ASSERT_TRUE(ChangeFolderKey(*store, dir.path(), keyFor(newEntry), sink));
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_TRUE(ReadProtectedMarker(dir.path()));
    EXPECT_EQ(ReadEntryPassword(dir.path()), std::nullopt);

    // The file sealed with the old key that the change replaced is one more
    // version, and it too is sealed anew.
    const auto after = filesOf(dir.path());
    EXPECT_EQ(after.size(), plain.size() + 1);
    for (const auto& [name, bytes] : after) {
        if (name == kConflict || name == "user.dat")
            continue;
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(ProtectedFile::open(bytes, kEntry).status, OpenStatus::WrongPassword);
        EXPECT_EQ(contentOf(bytes, newEntry), plain.count(name) ? plain.at(name) : plain.at("Info.cfb"));
    }
    ASSERT_EQ(sink.informed.size(), 1u);
    EXPECT_NE(sink.informed[0].find("6 earlier versions and copies were sealed anew"), std::string::npos)
        << sink.informed[0];

    RecordingSink start;
    EXPECT_EQ(logIn(dir.path(), kEntry, start).refusal, ProtectedFile::describe(OpenStatus::WrongPassword));
    EXPECT_TRUE(store->commitItem(1, "login", "later-1", "", {}, sink).saved);
    const Login in = logIn(dir.path(), newEntry, start);
    ASSERT_EQ(in.refusal, "");
    EXPECT_EQ(in.status, InfoReadStatus::Complete);
    EXPECT_EQ(describeAll(in.store->tables()), describeAll(store->tables()));
    EXPECT_TRUE(start.informed.empty());
}

// A change of password killed after the file was sealed anew, or before:
// the next login finishes it with the new password, or drops the journal
// of a change that never took effect.
class CutShortChange : public FolderProtection, public ::testing::WithParamInterface<bool> {};

TEST_P(CutShortChange, IsFinishedOrForgottenByTheNextLogin)
{
    const bool fileSealedAnew = GetParam();
    const std::string newEntry = "a new entry pass";
    auto store = protectedFolder();
    const auto key = keyFor(newEntry);
    writeBytes(KeyChangeJournalPath(dir.path()), ProtectedFile::seal(store->key()->exportSecret(), *key));
    if (fileSealedAnew) {
        ASSERT_TRUE(store->saveAs(ProtectedInfoFilePath(dir.path()), key, sink));
    }
    const std::string& password = fileSealedAnew ? newEntry : kEntry;

    RecordingSink start;
    const Login in = logIn(dir.path(), password, start);
    ASSERT_EQ(in.refusal, "");
    EXPECT_EQ(in.status, InfoReadStatus::Complete);
    EXPECT_FALSE(QFileInfo::exists(KeyChangeJournalPath(dir.path())));
    int versions = 0;
    for (const auto& [name, bytes] : filesOf(dir.path())) {
        if (!name.startsWith("versions/"))
            continue;
        SCOPED_TRACE(name.toStdString());
        ++versions;
        EXPECT_EQ(ProtectedFile::open(bytes, password).status, OpenStatus::Opened);
    }
    EXPECT_GT(versions, 0);
    EXPECT_EQ(start.informed.empty(), !fileSealedAnew) << (start.informed.empty() ? "" : start.informed[0]);
    RecordingSink again;
    logIn(dir.path(), password, again);
    EXPECT_TRUE(again.informed.empty());
}

INSTANTIATE_TEST_SUITE_P(AfterOrBeforeTheFileWasSealedAnew, CutShortChange, ::testing::Bool());

// Another program (a sync tool) wrote the file the switch retires after the
// store last read it: its data is kept aside, and the switch still ends
// with one info file.
TEST_F(FolderProtection, AFileWrittenByAnotherProgramMeanwhileIsKeptAsideAndTheSwitchEnds)
{
    for (const bool switchingOn : {true, false}) {
        SCOPED_TRACE(switchingOn ? "switching on" : "switching off");
        auto store = switchingOn ? plainFolder() : protectedFolder();
        const std::string other = infoFileOf({"other-1"});
        const QString retired = switchingOn ? "Info.cfb" : "Info.qlock";
        writeBytes(path(retired), switchingOn ? other : ProtectedFile::seal(other, *keyFor(kEntry)));
        RecordingSink told;
        ASSERT_TRUE(switchingOn ? ProtectFolder(*store, dir.path(), keyFor(kEntry), told)
                                : UnprotectFolder(*store, dir.path(), kEntry, told));
        EXPECT_TRUE(told.errors.empty());
        ASSERT_EQ(told.informed.size(), 1u);
        // The folder has an Info.cfb.changed of its own already.
        const QString keptAs = switchingOn ? "Info.cfb.changed.1" : "Info.qlock.changed";
        EXPECT_NE(told.informed[0].find("kept as \"" + keptAs.toStdString() + "\""), std::string::npos)
            << told.informed[0];
        EXPECT_FALSE(QFileInfo::exists(path(retired)));
        EXPECT_EQ(contentOf(readBytes(path(keptAs)), kEntry), other);
        EXPECT_EQ(FolderIsProtected(dir.path()), switchingOn);

        RecordingSink start;
        const Login in = logIn(dir.path(), kEntry, start);
        ASSERT_EQ(in.refusal, "");
        EXPECT_EQ(in.status, InfoReadStatus::Complete);
        EXPECT_EQ(describeAll(in.store->tables()), describeAll(store->tables()));
        EXPECT_TRUE(start.informed.empty()) << start.informed[0];

        store.reset();
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }
}

// Another program's plain file that the switch cannot take away (every name
// to keep it under is taken) is told as a failure, never as done, and stays
// whole; the next start finishes the switch once it can.
TEST_F(FolderProtection, AFileTheSwitchCannotTakeAwayIsAFailureAndTheNextStartFinishesIt)
{
    RecordingSink quiet;
    ASSERT_TRUE(WriteEntryPassword(kEntry, quiet, dir.path()));
    writeBytes(path("Info.cfb"), infoFileOf({"first-1"}));
    ItemStore store(path("Info.cfb"));
    ASSERT_EQ(store.load(quiet), InfoReadStatus::Complete);
    const std::string other = infoFileOf({"other-1"});
    writeBytes(path("Info.cfb"), other);
    // Dangling links: never written through, and no copy of the info file.
    for (int n = 0; n < 10000; ++n)
        ASSERT_TRUE(QFile::link("nowhere", path(n == 0 ? QString("Info.cfb.changed") : "Info.cfb.changed." + QString::number(n))));

    RecordingSink told;
    EXPECT_TRUE(ProtectFolder(store, dir.path(), keyFor(kEntry), told)) << "the folder is protected";
    EXPECT_TRUE(told.informed.empty()) << told.informed[0];
    ASSERT_EQ(told.errors.size(), 1u);
    EXPECT_NE(told.errors[0].find("\"Info.cfb\" could not be kept aside: "), std::string::npos) << told.errors[0];
    EXPECT_NE(told.errors[0].find("at the next start"), std::string::npos) << told.errors[0];
    EXPECT_TRUE(FolderIsProtected(dir.path()));
    EXPECT_EQ(readBytes(path("Info.cfb")), other);

    ASSERT_TRUE(QFile::remove(path("Info.cfb.changed")));
    RecordingSink next;
    const Login in = logIn(dir.path(), kEntry, next);
    EXPECT_EQ(in.refusal, "");
    EXPECT_TRUE(next.errors.empty()) << next.errors[0];
    ASSERT_EQ(next.informed.size(), 1u);
    EXPECT_NE(next.informed[0].find("it has been finished"), std::string::npos) << next.informed[0];
    EXPECT_NE(next.informed[0].find("kept as \"Info.cfb.changed\""), std::string::npos) << next.informed[0];
    EXPECT_FALSE(QFileInfo::exists(path("Info.cfb")));
    EXPECT_EQ(readBytes(path("Info.cfb.changed")), other);
}

// The settings file cannot be written (a folder stands at its name): the
// switch is undone, and the folder and the store go on as they were.
TEST_F(FolderProtection, ASwitchThatCannotWriteTheSettingsLeavesEverythingAsItWas)
{
    for (const bool switchingOn : {true, false}) {
        SCOPED_TRACE(switchingOn ? "switching on" : "switching off");
        auto store = switchingOn ? plainFolder() : protectedFolder();
        ASSERT_TRUE(QFile::remove(path("user.dat")) && QDir().mkdir(path("user.dat")));
        const auto before = filesOf(dir.path());
        RecordingSink told;
        EXPECT_FALSE(switchingOn ? ProtectFolder(*store, dir.path(), keyFor(kEntry), told)
                                 : UnprotectFolder(*store, dir.path(), kEntry, told));
        EXPECT_FALSE(told.errors.empty());
        EXPECT_EQ(store->isProtected(), !switchingOn);
        const auto after = filesOf(dir.path());
        ASSERT_EQ(namesOf(after), namesOf(before));
        for (const auto& [name, bytes] : after)
            EXPECT_EQ(bytes, before.at(name)) << name.toStdString();

        EXPECT_TRUE(store->commitItem(1, "login", "later-1", "", {}, told).saved);
        const std::string saved = readBytes(store->infoFilePath());
        EXPECT_EQ(ProtectedFile::looksProtected(saved), !switchingOn);
        EXPECT_EQ(QFileInfo(store->infoFilePath()).fileName(), switchingOn ? "Info.cfb" : "Info.qlock");
        EXPECT_NE(contentOf(saved, kEntry)->find(ScrambleString(FileScramblerKey(), "<Password=later-1>")),
                  std::string::npos);

        store.reset();
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }
}

enum class Settings { Password, Marker };
enum class PlainFile { None, Same, Other };

struct CutShort {
    const char* name;
    Settings settings;
    PlainFile plain;    // the protected file is always there
    int sealedVersions; // how many of the three versions are sealed already
    bool changedBefore; // a copy was kept aside as Info.cfb.changed long ago
    bool endsProtected;
};

class InterruptedSwitch : public ::testing::TestWithParam<CutShort> {};

// Each state a switch leaves when cut short, built by hand; a plain file
// that is not the protected file's data was written by another program. The
// next login settles it: one folder that the password opens, with every
// item and version, and nothing lost.
TEST_P(InterruptedSwitch, TheNextLoginEndsWithOneWholeFolder)
{
    const CutShort row = GetParam();
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const std::string data = infoFileOf({"now-1", "now-2"});
    const std::string other = infoFileOf({"other-1"});
    const std::string aside = infoFileOf({"aside-1"});
    const std::string versions[] = {infoFileOf({"old-1"}), infoFileOf({"old-2"}), infoFileOf({"old-3"})};
    const auto key = keyFor(kEntry);

    RecordingSink quiet;
    ASSERT_TRUE(WriteEntryPassword(kEntry, quiet, dir.path()));
    if (row.settings == Settings::Marker) {
        ASSERT_TRUE(WriteProtectedMarker(quiet, dir.path()));
    }
    writeBytes(dir.filePath("Info.qlock"), ProtectedFile::seal(data, *key));
    if (row.plain != PlainFile::None)
        writeBytes(dir.filePath("Info.cfb"), row.plain == PlainFile::Same ? data : other);
    if (row.changedBefore)
        writeBytes(dir.filePath("Info.cfb.changed"), aside);
    ASSERT_TRUE(dir.mkdir("versions"));
    QStringList versionNames;
    const qint64 hourAgo = QDateTime::currentMSecsSinceEpoch() - 3600 * 1000;
    for (int n = 0; n < 3; ++n) {
        versionNames << "versions/" + VersionHistory::versionName(hourAgo + n * 1000);
        writeBytes(dir.filePath(versionNames.back()),
                   n < row.sealedVersions ? ProtectedFile::seal(versions[n], *key) : versions[n]);
    }

    RecordingSink told;
    const Login in = logIn(dir.path(), kEntry, told);
    ASSERT_EQ(in.refusal, "");
    EXPECT_EQ(in.status, InfoReadStatus::Complete);
    EXPECT_EQ(FormatInfoFile(in.store->tables()), data);
    EXPECT_EQ(in.key != nullptr, row.endsProtected);
    EXPECT_EQ(in.store->isProtected(), row.endsProtected);
    EXPECT_TRUE(told.errors.empty()) << told.errors[0];
    EXPECT_EQ(told.informed.size(), row.plain == PlainFile::None ? 0u : 1u);

    // One info file, and the settings that go with it.
    const auto files = filesOf(dir.path());
    EXPECT_EQ(FolderIsProtected(dir.path()), row.endsProtected);
    EXPECT_EQ(ReadProtectedMarker(dir.path()), row.endsProtected);
    EXPECT_EQ(ReadEntryPassword(dir.path()), row.endsProtected ? std::nullopt : std::optional<std::string>(kEntry));
    std::vector<std::string> names = {row.endsProtected ? "Info.qlock" : "Info.cfb", "user.dat"};
    if (row.changedBefore)
        names.push_back("Info.cfb.changed");
    const std::string otherKeptAs = row.changedBefore ? "Info.cfb.changed.1" : "Info.cfb.changed";
    if (row.plain == PlainFile::Other)
        names.push_back(otherKeptAs);
    for (const QString& name : versionNames)
        names.push_back(name.toStdString());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(namesOf(files), names);

    // Every version sealed or plain as the folder is, each with its own data.
    const std::string& info = files.at(row.endsProtected ? "Info.qlock" : "Info.cfb");
    EXPECT_EQ(ProtectedFile::looksProtected(info), row.endsProtected);
    EXPECT_EQ(contentOf(info, kEntry), data);
    for (int n = 0; n < 3; ++n) {
        const std::string& version = files.at(versionNames[n]);
        EXPECT_EQ(ProtectedFile::looksProtected(version), row.endsProtected) << n;
        EXPECT_EQ(contentOf(version, kEntry), versions[n]) << n;
    }
    // The other program's file, and the copy kept before, are still there.
    if (row.plain == PlainFile::Other) {
        EXPECT_EQ(contentOf(files.at(QString::fromStdString(otherKeptAs)), kEntry), other);
        EXPECT_NE(told.informed[0].find(otherKeptAs), std::string::npos) << told.informed[0];
    }
    if (row.changedBefore) {
        EXPECT_EQ(contentOf(files.at("Info.cfb.changed"), kEntry), aside);
    }

    // Settled: the login after it finds nothing to do.
    RecordingSink again;
    const Login next = logIn(dir.path(), kEntry, again);
    ASSERT_EQ(next.refusal, "");
    EXPECT_EQ(next.status, InfoReadStatus::Complete);
    EXPECT_TRUE(again.informed.empty()) << again.informed[0];
    EXPECT_EQ(namesOf(filesOf(dir.path())), names);
}

INSTANTIATE_TEST_SUITE_P(
    States, InterruptedSwitch,
    ::testing::Values(
        // Switching on: 1 protected file, 2 marker, 3 versions, 4 plain file goes.
        CutShort{"OnAfterTheProtectedFile", Settings::Password, PlainFile::Same, 0, false, false},
        CutShort{"OnAfterTheMarker", Settings::Marker, PlainFile::Same, 0, false, true},
        CutShort{"OnWithVersionsHalfSealed", Settings::Marker, PlainFile::Same, 2, false, true},
        // Also switching off, after its plain file.
        CutShort{"OnBeforeThePlainFileWent", Settings::Marker, PlainFile::Same, 3, false, true},
        // Switching off: 1 plain file, 2 password, 3 versions, 4 protected file goes.
        CutShort{"OffAfterThePassword", Settings::Password, PlainFile::Same, 3, false, false},
        CutShort{"OffWithVersionsHalfOpened", Settings::Password, PlainFile::Same, 1, false, false},
        CutShort{"NothingCutShort", Settings::Marker, PlainFile::None, 3, false, true},
        // A plain file that another program wrote meanwhile.
        CutShort{"OnMarkedPlainFileChanged", Settings::Marker, PlainFile::Other, 1, false, true},
        CutShort{"OnNotMarkedPlainFileChanged", Settings::Password, PlainFile::Other, 0, false, false},
        CutShort{"OffPlainFileChanged", Settings::Password, PlainFile::Other, 2, false, false},
        CutShort{"OnMarkedPlainFileChangedTwice", Settings::Marker, PlainFile::Other, 3, true, true},
        CutShort{"OffPlainFileChangedTwice", Settings::Password, PlainFile::Other, 3, true, false}),
    [](const ::testing::TestParamInfo<CutShort>& info) { return std::string(info.param.name); });

TEST(ProtectedFolderNames, TheProtectedFileAndItsCopiesAreTheProgramsOwn)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        bool own;
        std::optional<CopyKind> kind;
    } rows[] = {
        {"Info.qlock", true, std::nullopt},
        {"Info.qlock.damaged", true, CopyKind::Damaged},
        {"Info.qlock.damaged.2", true, CopyKind::Damaged},
        {"Info.qlock.changed", true, CopyKind::Changed},
        {"Info.qlock.changed.1", true, CopyKind::Changed},
        {"Info.qlock.quillock-tmp-abcdef", true, std::nullopt},
        {"Info.qlock.rekey", true, std::nullopt},
        {"Info.sync-conflict-20240131-235959-ABCDEF7.qlock", false, CopyKind::SyncConflict},
        {"Info (1).qlock", false, CopyKind::Duplicate},
        {"Info.qlock.txt", false, std::nullopt},
        {"info.qlock", false, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsDataFolderFile(dir.path(), dir.filePath(row.name)), row.own);
        const auto copy = ClassifyCopyName(QString::fromLatin1(row.name));
        ASSERT_EQ(copy.has_value(), row.kind.has_value());
        if (copy) {
            EXPECT_EQ(copy->kind, *row.kind);
        }
    }
}

// The switch a kill landed in, from what the helper printed: a save is
// followed by the next switch, and a switch by a save ('.').
char switchCutShort(const QByteArray& output, bool startedProtected)
{
    char next = startedProtected ? 'k' : 'p';
    for (const char c : output) {
        if (c == 'p' || c == 'k' || c == 'u')
            next = c == 'p' ? 'k' : c == 'k' ? 'u' : 'p';
    }
    return output.endsWith('.') ? next : 0;
}

// The figure: kills of a program switching a folder on, to a new password
// and off again, and folders that the login after each kill found whole.
//
// A change of password cut short after the new file leaves the versions it
// had not sealed anew under the old password: no start can finish it, since
// it does not know that password. Such versions are counted apart, and only
// from the kill inside a change that left them; any other version must be
// as its folder is.
TEST(KilledSwitch, EveryKillLeavesAFolderThatOnePasswordOpensWithEveryItem)
{
    const std::string passwords[2] = {"first entry pass", "second entry pass"};
    const std::string contents[2] = {FormatInfoFile(*crashContents(0, kSwitchItems)),
                                     FormatInfoFile(*crashContents(1, kSwitchItems))};
    auto isContent = [&](const std::optional<std::string>& bytes) {
        return bytes && (*bytes == contents[0] || *bytes == contents[1]);
    };
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    {
        RecordingSink quiet;
        ASSERT_TRUE(WriteEntryPassword(passwords[0], quiet, dir.path()));
        writeBytes(dir.filePath("Info.cfb"), contents[0]);
    }

    const auto seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937 random(seed);
    SCOPED_TRACE("random seed " + std::to_string(seed));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    int rounds = 0, intact = 0, bothFiles = 0, halfRecoded = 0, saves = 0;
    int switches[3] = {0, 0, 0};   // on, new password, off: completed
    int cutShort[3] = {0, 0, 0};   // the same: killed inside
    int versionsAtEnd = 0; // in the folder the last login left
    for (; rounds < 300 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        const bool startedProtected = FolderIsProtected(dir.path());
        QProcess helper;
        helper.start(QStringLiteral(FOLDER_SWITCH_LOOP_PATH),
                     {dir.path(), QString::fromStdString(passwords[0]), QString::fromStdString(passwords[1])});
        ASSERT_TRUE(helper.waitForStarted(10000)) << helper.errorString().toStdString();
        QByteArray output;
        while (!output.contains("ready\n")) {
            ASSERT_TRUE(helper.waitForReadyRead(10000))
                << "the helper did not start: " << helper.readAllStandardError().toStdString();
            output += helper.readAllStandardOutput();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % kKillWithinUs));
        ASSERT_EQ(::kill(static_cast<pid_t>(helper.processId()), SIGKILL), 0);
        ASSERT_TRUE(helper.waitForFinished(10000));
        output += helper.readAllStandardOutput();
        ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit)
            << "the helper stopped by itself: " << helper.readAllStandardError().toStdString();
        output = output.mid(output.indexOf("ready\n") + 6);
        saves += int(output.count('.'));
        const char* kinds = "pku";
        for (int n = 0; n < 3; ++n)
            switches[n] += int(output.count(kinds[n]));
        const char cut = switchCutShort(output, startedProtected);
        if (cut)
            ++cutShort[std::strchr(kinds, cut) - kinds];

        // What the kill left, before the login settles it.
        bothFiles += dir.exists("Info.cfb") && dir.exists("Info.qlock") ? 1 : 0;
        int sealedVersions = 0, plainVersions = 0;
        for (const auto& [name, bytes] : filesOf(dir.path())) {
            if (name.startsWith("versions/Info-") && !name.contains(".quillock-tmp-"))
                ++(ProtectedFile::looksProtected(bytes) ? sealedVersions : plainVersions);
        }
        halfRecoded += sealedVersions > 0 && plainVersions > 0 ? 1 : 0;

        // One of the two passwords opens the folder, the other does not.
        RecordingSink told;
        Login in;
        std::string password;
        std::string problems;
        for (const std::string& candidate : passwords) {
            Login attempt = logIn(dir.path(), candidate, told);
            if (!attempt.refusal.empty())
                continue;
            if (!password.empty())
                problems += " both passwords open it;";
            password = candidate;
            in = std::move(attempt);
        }
        if (password.empty())
            problems += " no password opens it;";
        else if (in.status != InfoReadStatus::Complete || !isContent(FormatInfoFile(in.store->tables())))
            problems += " the items are not one whole save;";
        if (!told.errors.empty())
            problems += " " + told.errors[0] + ";";
        // One info file, and the settings that go with it.
        const bool isProtected = in.key != nullptr;
        if (FolderIsProtected(dir.path()) != isProtected || dir.exists("Info.cfb") == isProtected)
            problems += " not one info file;";
        if (ReadProtectedMarker(dir.path()) != isProtected
            || ReadEntryPassword(dir.path()) != (isProtected ? std::nullopt : std::optional<std::string>(password)))
            problems += " the settings do not go with the folder;";
        // Every version whole, and as its folder is.
        const std::string& other = password == passwords[0] ? passwords[1] : passwords[0];
        versionsAtEnd = 0;
        for (const auto& [name, bytes] : filesOf(dir.path())) {
            if (name.contains(".quillock-tmp-"))
                continue;
            // No one else writes here: none of the helper's files is ever taken for another program's.
            if (name.contains(".changed") || name.contains(".damaged"))
                problems += " " + name.toStdString() + " was kept aside;";
            if (!name.startsWith("versions/"))
                continue;
            ++versionsAtEnd;
            const bool isSealed = ProtectedFile::looksProtected(bytes);
            if (!isContent(contentOf(bytes, password)) && !isContent(contentOf(bytes, other)))
                problems += " " + name.toStdString() + " is not one whole save;";
            else if (!isSealed && isProtected)
                problems += " " + name.toStdString() + " is plain in a protected folder;";
            else if (isSealed && !(isProtected && InfoBytesOf(bytes, in.key.get(), nullptr)))
                problems += " " + name.toStdString() + " is not under the folder's key;";
        }
        // Settled: the next login finds nothing to finish.
        RecordingSink again;
        const Login next = logIn(dir.path(), password, again);
        if (!next.refusal.empty() || !again.informed.empty() || !again.errors.empty())
            problems += " the next login " + (again.informed.empty() ? next.refusal : again.informed[0]) + ";";
        EXPECT_EQ(problems, "") << "round " << rounds << ", " << (isProtected ? "protected" : "plain")
                                << "; the login told: " << (told.informed.empty() ? "" : told.informed[0]);
        intact += problems.empty() ? 1 : 0;
    }

    std::printf("[          ] %d kills, %d folders intact. %d saves; %d switches on, %d changes of password, %d "
                "switches off completed; kills inside them: %d, %d, %d; %d kills left both info files, %d left the "
                "versions half recoded; %d versions at the end\n",
                rounds, intact, saves, switches[0], switches[1], switches[2], cutShort[0], cutShort[1], cutShort[2],
                bothFiles, halfRecoded, versionsAtEnd);
    EXPECT_EQ(intact, rounds);
    EXPECT_GE(rounds, 50);
    for (int n = 0; n < 3; ++n)
        EXPECT_GT(cutShort[n], 0) << "no kill landed inside a switch of kind " << n;
    EXPECT_GT(bothFiles, 0);
}

} // namespace

namespace {

// One password protects two folders: each gets a salt of its own, so the
// key of one opens nothing of the other; and a folder's key is switched off
// only by its own password.
TEST(FolderKeys, OnePasswordGivesEachFolderAKeyOfItsOwn)
{
    QTemporaryDir one, two;
    std::vector<std::shared_ptr<const ProtectionKey>> keys;
    std::vector<std::unique_ptr<ItemStore>> stores;
    for (QTemporaryDir* folder : {&one, &two}) {
        RecordingSink sink;
        ASSERT_TRUE(WriteEntryPassword(kEntry, sink, folder->path()));
        writeBytes(folder->filePath("Info.cfb"), infoFileOf({"same-1"}));
        stores.push_back(std::make_unique<ItemStore>(folder->filePath("Info.cfb")));
        ASSERT_EQ(stores.back()->load(sink), InfoReadStatus::Complete);
        keys.push_back(keyFor(kEntry));
        ASSERT_TRUE(ProtectFolder(*stores.back(), folder->path(), keys.back(), sink));
    }
    const std::string first = readBytes(ProtectedInfoFilePath(one.path()));
    const std::string second = readBytes(ProtectedInfoFilePath(two.path()));
    EXPECT_NE(first.substr(ProtectedFileLayout::SaltAt, ProtectedFileLayout::SaltBytes),
              second.substr(ProtectedFileLayout::SaltAt, ProtectedFileLayout::SaltBytes))
        << "the same salt";
    EXPECT_NE(keys[0]->exportSecret().substr(8), keys[1]->exportSecret().substr(8)) << "the same salt or key";
    std::string plain;
    EXPECT_EQ(ProtectedFile::open(second, *keys[0], plain), OpenStatus::WrongPassword);
    EXPECT_EQ(ProtectedFile::open(first, *keys[1], plain), OpenStatus::WrongPassword);
    EXPECT_EQ(ProtectedFile::open(second, *keys[1], plain), OpenStatus::Opened);

    for (const std::string& wrong : {std::string(), std::string("wrong"), kOtherEntry}) {
        RecordingSink sink;
        EXPECT_FALSE(UnprotectFolder(*stores[0], one.path(), wrong, sink)) << wrong;
        EXPECT_TRUE(FolderIsProtected(one.path()));
        EXPECT_FALSE(QFileInfo::exists(PlainInfoFilePath(one.path())));
        EXPECT_EQ(ReadEntryPassword(one.path()), std::nullopt);
        EXPECT_EQ(readBytes(ProtectedInfoFilePath(one.path())), first) << "the file is untouched";
    }
    RecordingSink sink;
    EXPECT_TRUE(UnprotectFolder(*stores[0], one.path(), kEntry, sink));
    EXPECT_EQ(ReadEntryPassword(one.path()), std::optional<std::string>(kEntry));
}

} // namespace
