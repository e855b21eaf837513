// Kills a program in the middle of saving the info file, again and again:
// the file on disk must always be one whole save, never a mix or a stub.

#include "storage/info_file.h"
#include "storage/unfinished_rewrite.h"
#include "storage/version_history.h"

#include "crash_contents.h"
#include "support/recording_sink.h"
#include "storage_fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace storage_test;

namespace {

struct KillRow {
    const char* name;
    bool damagedAtStart; // the program starts on a damaged file and keeps it aside
    bool versions;       // earlier versions are kept beside the file
};

class KilledSave : public ::testing::TestWithParam<KillRow> {};

// The figure: kills, and files found intact after them. It must be N of N.
TEST_P(KilledSave, TheFileIsAlwaysOneWholeSave)
{
    const KillRow row = GetParam();
    const std::string contents[] = {FormatInfoFile(*crashContents(0)),
                                    FormatInfoFile(*crashContents(1))};
    ASSERT_NE(contents[0].size(), contents[1].size());
    auto tables = newTables();
    for (const auto& content : contents) {
        RecordingSink sink;
        tables->clear();
        ASSERT_EQ(ParseInfoFile(content, *tables, sink), InfoReadStatus::Complete);
        ASSERT_EQ(tables->DetailCount, MaxDetails);
    }
    // A file cut in its last group: every item but the last is readable.
    const std::string damaged = contents[0].substr(0, contents[0].size() - 40);

    QTemporaryDir dir;
    const QString path = dir.filePath(InfoFile::FileName);
    writeBytes(path, row.damagedAtStart ? damaged : contents[0]);
    // Owner-only, as the program writes it: each version is then the
    // replaced file itself, linked before the rename.
    if (row.versions) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    }

    const auto seed = static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937 random(seed);
    SCOPED_TRACE("random seed " + std::to_string(seed));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    int seen[3] = {0, 0, 0}; // rounds that ended with each content on disk (2: the damaged one)
    int rounds = 0, intact = 0, savesCompleted = 0, onDisk = 0;
    QSet<QString> checkedVersions;
    for (; rounds < 200 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        if (row.damagedAtStart) {
            // Every round starts anew on the damaged file, with nothing kept aside yet.
            for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(dir.filePath(name));
            writeBytes(path, damaged);
        }
        QProcess saver;
        // Read first, as the program does at start; the first save then changes the file.
        QStringList arguments{path, QString::number(1 - (onDisk == 1 ? 1 : 0)), QStringLiteral("load")};
        if (row.versions)
            arguments << QStringLiteral("versions");
        saver.start(QStringLiteral(INFO_SAVE_LOOP_PATH), arguments);
        ASSERT_TRUE(saver.waitForStarted(10000)) << saver.errorString().toStdString();
        QByteArray output;
        while (!output.contains("ready\n")) {
            ASSERT_TRUE(saver.waitForReadyRead(10000)) << "the helper did not start";
            output += saver.readAllStandardOutput();
        }
        // From right at the first save to two or three saves later.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        ASSERT_EQ(::kill(static_cast<pid_t>(saver.processId()), SIGKILL), 0);
        ASSERT_TRUE(saver.waitForFinished(10000));
        output += saver.readAllStandardOutput();
        ASSERT_EQ(saver.exitStatus(), QProcess::CrashExit)
            << "the helper stopped by itself: " << saver.readAllStandardError().toStdString();
        savesCompleted += static_cast<int>(output.count('.'));

        const std::string bytes = readBytes(path);
        onDisk = bytes == contents[0] ? 0 : bytes == contents[1] ? 1 : bytes == damaged ? 2 : -1;
        bool whole = onDisk != -1 && (row.damagedAtStart || onDisk != 2);
        // The damaged file's bytes survive: at its name, or kept aside.
        if (row.damagedAtStart && onDisk != 2)
            whole = whole && readBytes(path + ".damaged") == damaged;
        // Every version is one whole earlier file, or absent.
        const QDir versions(dir.filePath(VersionHistory::FolderName));
        for (const QString& name : versions.entryList(QDir::Files | QDir::Hidden)) {
            if (!VersionHistory::versionTime(name) || checkedVersions.contains(name))
                continue;
            checkedVersions.insert(name);
            const std::string version = readBytes(versions.filePath(name));
            if (version != contents[0] && version != contents[1] && version != damaged) {
                whole = false;
                ADD_FAILURE() << "round " << rounds << ": version " << name.toStdString() << " holds "
                              << version.size() << " bytes";
            }
        }
        EXPECT_TRUE(whole) << "round " << rounds << ": the file holds " << bytes.size() << " bytes";
        if (onDisk >= 0)
            ++seen[onDisk];
        intact += whole ? 1 : 0;
    }

    // What the program reads at its next start: a whole file.
    if (!row.damagedAtStart) {
        RecordingSink sink;
        tables->clear();
        EXPECT_EQ(InfoFile(path).load(*tables, sink), InfoReadStatus::Complete);
        EXPECT_TRUE(sink.informed.empty());
    }
    const QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_TRUE(names.contains("Info.cfb"));

    std::printf("[          ] %s: %d kills, %d intact; %d saves completed; ended %d times with the first "
                "content, %d with the second, %d with the damaged file\n",
                row.name, rounds, intact, savesCompleted, seen[0], seen[1], seen[2]);
    EXPECT_EQ(intact, rounds);
    EXPECT_GE(rounds, 50);
    // Some kills came before the first save was done, some after.
    EXPECT_GT(seen[row.damagedAtStart ? 2 : 0], 0);
    EXPECT_GT(seen[1] + (row.damagedAtStart ? seen[0] : 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, KilledSave,
                         ::testing::Values(KillRow{"whole file at start", false, false},
                                           KillRow{"damaged at start", true, false},
                                           KillRow{"with earlier versions", false, true}),
                         [](const ::testing::TestParamInfo<KillRow>& info) {
                             return std::string(info.param.versions ? "WithVersions"
                                                : info.param.damagedAtStart ? "DamagedAtStart" : "WholeAtStart");
                         });

// The order of the syncs of one save, seen by strace: the new file is synced
// once, before the rename, and the folder after it. A kill test cannot see a
// dropped sync, since the page cache outlives the process.
TEST(SaveSyncOrder, TheDataIsSyncedOnceBeforeTheRenameAndTheFolderAfter)
{
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        GTEST_SKIP() << "strace is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(InfoFile::FileName);
    const QString trace = dir.filePath("trace");
    QProcess strace;
    strace.start(QStringLiteral("strace"),
                 {"-f", "-y", "-o", trace, "-e", "trace=fsync,fdatasync,rename,renameat,renameat2,msync,sync_file_range",
                  QStringLiteral(INFO_SAVE_LOOP_PATH), path, "0", "once"});
    ASSERT_TRUE(strace.waitForFinished(60000));
    ASSERT_EQ(strace.exitCode(), 0) << strace.readAllStandardError().toStdString();
    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList calls;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.contains("fsync(") || text.contains("fdatasync(") || text.contains("rename"))
            calls << text;
    }
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    // Expected: fsync(<tmp>) ; rename(tmp, Info.cfb) ; fsync(<folder>)
    ASSERT_EQ(calls.size(), 3) << calls.join("\n").toStdString();
    EXPECT_TRUE(calls[0].contains("fsync(") && calls[0].contains(".quillock-tmp-")) << calls[0].toStdString();
    EXPECT_TRUE(calls[1].contains("rename") && calls[1].contains("Info.cfb\"")) << calls[1].toStdString();
    EXPECT_TRUE(calls[2].contains("fsync(") && calls[2].contains("<" + folder + ">")) << calls[2].toStdString();
}

struct InPlaceRow {
    const char* name;
    const char* injection; // strace's fault, at the helper's n-th write
    int write;
};

class CutRewriteInPlace : public ::testing::TestWithParam<InPlaceRow> {};

// A folder that takes no new files makes the save rewrite Info.cfb in place.
// Killed or stopped by a full disk at any write of that save, the next start
// finds the old content or finishes the new one: never a file cut short.
// (The helper's first write is its "ready".)
TEST_P(CutRewriteInPlace, TheNextStartFindsAWholeFile)
{
    const InPlaceRow row = GetParam();
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        GTEST_SKIP() << "strace is not installed";
    const std::string before = FormatInfoFile(*crashContents(1));
    const std::string after = FormatInfoFile(*crashContents(0));

    QTemporaryDir outer;
    ::chmod(QFile::encodeName(outer.path()).constData(), 0755);
    const QString folder = outer.filePath("data");
    const QString state = outer.filePath("state");
    ASSERT_TRUE(QDir().mkdir(folder) && QDir().mkdir(state));
    const QString path = QDir(folder).filePath(InfoFile::FileName);
    writeBytes(path, before);
    QStringList strace{"-f", "-o", outer.filePath("trace"), "-e", "trace=write",
                       "-e", QStringLiteral("inject=write:%1:when=%2").arg(row.injection).arg(row.write)};
    // Root writes into any folder: the helper runs as nobody.
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        for (const QString& p : {folder, state, path})
            ASSERT_EQ(::chown(QFile::encodeName(p).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        strace << "-u" << "nobody";
    }
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));

    // A copy of the helper that nobody may run: the build folder may be
    // closed to other users.
    const QString helper = outer.filePath("info_save_loop");
    ASSERT_TRUE(QFile::copy(QStringLiteral(INFO_SAVE_LOOP_PATH), helper));
    ::chmod(QFile::encodeName(helper).constData(), 0755);

    QProcess saver;
    saver.start(QStringLiteral("strace"), strace + QStringList{helper, path, "0", "load-once"});
    ASSERT_TRUE(saver.waitForFinished(60000));
    const std::string onDisk = readBytes(path);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_NE(saver.exitCode(), 0) << "the fault did not stop the save";
    EXPECT_TRUE(onDisk != after) << "the fault came after the rewrite";
    // Before the rewrite, the file is untouched; in it, the file is cut.
    EXPECT_EQ(onDisk == before, row.write == 2) << onDisk.size() << " bytes after the fault";

    // The next start.
    RecordingSink sink;
    auto tables = newTables();
    EXPECT_EQ(InfoFile(path).load(*tables, sink), InfoReadStatus::Complete);
    const std::string now = readBytes(path);
    EXPECT_TRUE(now == before || now == after) << "Info.cfb holds " << now.size() << " bytes";
    EXPECT_EQ(tables->DetailCount, MaxDetails);
    EXPECT_TRUE(QDir(UnfinishedRewritesFolder()).isEmpty()) << "the copy outlived the finished save";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Info.cfb"});
    qunsetenv("XDG_STATE_HOME");
}

INSTANTIATE_TEST_SUITE_P(Faults, CutRewriteInPlace,
                         ::testing::Values(InPlaceRow{"KilledKeepingTheCopy", "signal=SIGKILL", 2},
                                           InPlaceRow{"KilledRewriting", "signal=SIGKILL", 3},
                                           InPlaceRow{"DiskFullKeepingTheCopy", "error=ENOSPC", 2},
                                           InPlaceRow{"DiskFullRewriting", "error=ENOSPC", 3}),
                         [](const ::testing::TestParamInfo<InPlaceRow>& info) { return std::string(info.param.name); });

} // namespace
