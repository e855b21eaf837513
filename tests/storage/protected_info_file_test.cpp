// The info file of a protected folder: a damaged or foreign protected file
// is kept, never overwritten, and the store saves sealed from then on.

#include "storage/file_read.h"
#include "storage/folder_protection.h"
#include "storage/info_file.h"
#include "storage/item_store.h"
#include "storage/protected_file.h"

#include "support/recording_sink.h"
#include "storage_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace storage_test;

namespace {

std::string readAll(const QString& path)
{
    return ReadRegularFile(path, size_t(64) << 20).bytes;
}

void writeAll(const QString& path, const std::string& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), qint64(bytes.size()));
}

std::shared_ptr<ProtectionKey> keyFor(const std::string& password)
{
    return ProtectionKey::make(password, kLeastProtectionCost).key;
}

struct BadFile {
    const char* name;
    // The protected file as found, given a good one sealed with `key`.
    std::string (*spoil)(const std::string& good, const ProtectionKey& key);
    const char* told;
};

TEST(ProtectedInfoFile, AFileThatDoesNotOpenIsKeptAsideAndNeverOverwritten)
{
    const auto key = keyFor("pw");
    ASSERT_TRUE(key);
    const BadFile rows[] = {
        {"a flipped byte in the data",
         [](const std::string& good, const ProtectionKey&) {
             std::string bad = good;
             bad[bad.size() - 30] ^= 0x01;
             return bad;
         },
         "damaged"},
        {"cut short",
         [](const std::string& good, const ProtectionKey&) { return good.substr(0, good.size() / 2); },
         "damaged"},
        {"sealed with another password",
         [](const std::string&, const ProtectionKey&) {
             return ProtectedFile::seal(StartingInfoFile(), *keyFor("other"));
         },
         "another entry password"},
        {"plain bytes under the protected name",
         [](const std::string&, const ProtectionKey&) { return StartingInfoFile(); },
         "Info File"},
    };
    for (const BadFile& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = ProtectedInfoFilePath(dir.path());
        const std::string found = row.spoil(ProtectedFile::seal(StartingInfoFile(), *key), *key);
        writeAll(path, found);

        ItemStore store(path);
        store.useFile(path, key);
        RecordingSink sink;
        const InfoReadStatus status = store.load(sink);
        if (std::string(row.told) == "Info File") {
            // Plain bytes parse: kept as they are, and sealed at the next save.
            EXPECT_EQ(status, InfoReadStatus::Complete);
        } else {
            EXPECT_EQ(status, InfoReadStatus::OpenFailed);
            ASSERT_EQ(sink.informed.size(), 1u);
            EXPECT_NE(sink.informed[0].find(row.told), std::string::npos) << sink.informed[0];
            EXPECT_EQ(readAll(path), found) << "reading changes nothing";
        }

        ASSERT_TRUE(store.addGroup("New", sink));
        const std::string saved = readAll(path);
        ASSERT_TRUE(ProtectedFile::looksProtected(saved));
        std::string plain;
        EXPECT_EQ(ProtectedFile::open(saved, *key, plain), OpenStatus::Opened);
        if (std::string(row.told) != "Info File") {
            EXPECT_EQ(readAll(path + ".damaged"), found) << "the file that did not open is kept";
        }
    }
}

TEST(ProtectedInfoFile, NothingIsSavedWhileTheDataIsDropped)
{
    QTemporaryDir dir;
    const QString path = ProtectedInfoFilePath(dir.path());
    const auto key = keyFor("pw");
    writeAll(path, ProtectedFile::seal(StartingInfoFile(), *key));
    ItemStore store(path);
    store.useFile(path, key);
    RecordingSink sink;
    ASSERT_EQ(store.load(sink), InfoReadStatus::Complete);
    const std::string before = readAll(path);

    store.forget();
    EXPECT_EQ(store.groupCount(), 0);
    EXPECT_FALSE(store.isProtected());
    EXPECT_FALSE(store.save(sink)) << "an empty, plain file must never replace the protected one";
    EXPECT_EQ(readAll(path), before);

    store.useFile(path, key);
    ASSERT_EQ(store.load(sink), InfoReadStatus::Complete);
    EXPECT_EQ(store.groupCount(), 3);
}

// The entry password's check opens the file and hands what it opened to
// the load that follows, so the file is decrypted once per login. The
// hand-over stands in for the file only while the file holds the same
// bytes, and only once. (What is handed over here differs from what the
// file holds, so that the test sees which one was loaded.)
TEST(ProtectedInfoFile, TheLoadAfterTheCheckTakesWhatTheCheckOpenedOnce)
{
    QTemporaryDir dir;
    const QString path = ProtectedInfoFilePath(dir.path());
    const auto sealing = keyFor("pw");
    const std::string sealed = ProtectedFile::seal(StartingInfoFile(), *sealing);
    writeAll(path, sealed);
    auto handed = newTables();
    AppendGroup(*handed, "Handed over");
    const std::string handedBytes = FormatInfoFile(*handed);

    auto opened = [&] {
        OpenResult result = ProtectedFile::open(readAll(path), "pw");
        EXPECT_EQ(result.status, OpenStatus::Opened);
        return std::shared_ptr<const ProtectionKey>(std::move(result.key));
    };
    RecordingSink sink;
    ItemStore store(path);
    const auto key = opened();
    key->keepOpened(sealed, handedBytes);
    store.useFile(path, key);
    ASSERT_EQ(store.load(sink), InfoReadStatus::Complete);
    EXPECT_EQ(store.groupCount(), 1);
    ASSERT_EQ(store.load(sink), InfoReadStatus::Complete);
    EXPECT_EQ(store.groupCount(), 3) << "taken a second time";

    // The file changed meanwhile: it is opened, the hand-over dropped.
    const auto second = opened();
    second->keepOpened(sealed, handedBytes);
    auto five = newTables();
    for (const char* name : {"A", "B", "C", "D", "E"})
        AppendGroup(*five, name);
    writeAll(path, ProtectedFile::seal(FormatInfoFile(*five), *second));
    store.useFile(path, second);
    ASSERT_EQ(store.load(sink), InfoReadStatus::Complete);
    EXPECT_EQ(store.groupCount(), 5);
    EXPECT_FALSE(second->takeOpened(sealed));
}

} // namespace
