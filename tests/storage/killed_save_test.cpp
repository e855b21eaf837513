// Kills a program in the middle of saving the info file, again and again:
// the file on disk must always be one whole save, never a mix or a stub.

#include "storage/info_file.h"

#include "crash_contents.h"
#include "support/recording_sink.h"
#include "storage_fixtures.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

using namespace storage_test;

namespace {

TEST(KilledSave, TheFileIsAlwaysOneWholeSave)
{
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

    QTemporaryDir dir;
    const QString path = dir.filePath(InfoFile::FileName);
    writeBytes(path, contents[0]);

    const auto seed = static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937 random(seed);
    SCOPED_TRACE("random seed " + std::to_string(seed));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    int seen[2] = {0, 0}; // rounds that ended with each content on disk
    int rounds = 0, savesCompleted = 0, onDisk = 0;
    for (; rounds < 200 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        QProcess saver;
        // The first save always changes the file.
        saver.start(QStringLiteral(INFO_SAVE_LOOP_PATH), {path, QString::number(1 - onDisk)});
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
        onDisk = bytes == contents[0] ? 0 : bytes == contents[1] ? 1 : -1;
        ASSERT_NE(onDisk, -1) << "round " << rounds << ": the file holds " << bytes.size()
                              << " bytes that are neither content";
        ++seen[onDisk];
    }

    // What the program reads at its next start: a whole file, nothing to keep aside.
    RecordingSink sink;
    tables->clear();
    EXPECT_EQ(InfoFile(path).load(*tables, sink), InfoReadStatus::Complete);
    EXPECT_TRUE(sink.informed.empty());

    // An interrupted save may leave its temporary file beside the info file,
    // but nothing was kept aside as damaged.
    const QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_TRUE(names.contains("Info.cfb"));
    for (const QString& name : names)
        EXPECT_FALSE(name.endsWith(".damaged")) << name.toStdString();

    std::printf("[          ] %d kills, %d saves completed, %d times the first content, %d "
                "times the second, %lld leftover files\n",
                rounds, savesCompleted, seen[0], seen[1], static_cast<long long>(names.size() - 1));
    EXPECT_GE(rounds, 50);
    // Some kills came before the first save was done, some after.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

} // namespace
