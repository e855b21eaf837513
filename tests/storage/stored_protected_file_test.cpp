#include "storage/info_file.h"
#include "storage/protected_file.h"
#include "storage_fixtures.h"
#include "support/recording_sink.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace storage_test;

namespace {

// A protected file as the first version of the format wrote it, kept
// unchanged in the repository: every build must open it to these items.
// Sealing and opening with one build cannot see a change made to both.
const QString kStoredFile = QStringLiteral(STORAGE_TEST_DATA "/protected_v1.qlock");
const std::string kStoredPassword = "Stored p\xc3\xa4ssword \xe2\x82\xac 1";
constexpr ProtectionCost kStoredCost{1, 8};

// What it holds; the text is bytes, in UTF-8 and in windows-1252 alike.
const std::vector<std::string> kStoredItems = {
    "group Mail",
    "group Z\xc3\xbcrich",
    "Mail|Post office|anna@example.org|pa55 w\xc3\xb6rd|https://mail.example.org|first line|second line @0",
    "Mail|Caf\xe9|\xe6\x97\xa5\xe6\x9c\xac|\xe2\x82\xac| @1",
    "Z\xc3\xbcrich|Bank|4711|0000|https://bank.example.ch/login?a=1&b=2|PIN \xe2\x86\x92 card @10000",
};

TEST(StoredProtectedFile, EveryBuildOpensTheFileOfTheFirstFormatToItsItems)
{
    const std::string stored = readBytes(kStoredFile);
    ASSERT_TRUE(ProtectedFile::looksProtected(stored)) << kStoredFile.toStdString() << " is missing or not protected";

    OpenResult opened = ProtectedFile::open(stored, kStoredPassword);
    ASSERT_EQ(opened.status, OpenStatus::Opened) << ProtectedFile::describe(opened.status);
    ASSERT_TRUE(opened.key);
    EXPECT_EQ(opened.key->cost().passes, kStoredCost.passes);
    EXPECT_EQ(opened.key->cost().memoryKiB, kStoredCost.memoryKiB);
    auto tables = newTables();
    RecordingSink sink;
    EXPECT_EQ(ParseInfoFile(opened.bytes, *tables, sink), InfoReadStatus::Complete);
    EXPECT_EQ(describeAll(*tables), kStoredItems);

    // The way a save and the earlier versions open it: with the key.
    std::string plain;
    EXPECT_EQ(ProtectedFile::open(stored, *opened.key, plain), OpenStatus::Opened);
    EXPECT_EQ(plain, opened.bytes);
    // And the way the program reads its info file.
    QTemporaryDir dir;
    writeBytes(dir.filePath("Info.qlock"), stored);
    InfoFile file(dir.filePath("Info.qlock"));
    file.protectWith(std::move(opened.key));
    auto loaded = newTables();
    EXPECT_EQ(file.load(*loaded, sink), InfoReadStatus::Complete);
    EXPECT_EQ(describeAll(*loaded), kStoredItems);
    EXPECT_TRUE(sink.informed.empty() && sink.errors.empty());

    for (const std::string& wrong : {std::string("Stored p\xe4ssword \x80 1"), std::string("stored p\xc3\xa4ssword \xe2\x82\xac 1")})
        EXPECT_EQ(ProtectedFile::open(stored, wrong).status, OpenStatus::WrongPassword);
}

} // namespace
