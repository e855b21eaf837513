/*
 * Tests sealing bytes under a password-derived key and opening them again, checking that each kind
 * of failure is reported with its own status. ProtectedFile::seal encrypts with a ProtectionKey,
 * and ProtectedFile::open takes a password and returns an OpenResult holding a status, the plain
 * bytes, the key that worked and a reason text. Keys are made at the least cost libsodium allows,
 * so the tests stay fast. Two helpers build a full info file and rewrite a header field with its
 * hash made valid again. The tests cover round trips, single-bit damage, wrong passwords, cut
 * files, altered headers, key-making failures and cost calibration.
 */
#include "storage/info_file.h"
#include "storage/protected_file.h"
#include "storage_fixtures.h"

#include <gtest/gtest.h>
#include <sodium.h>

using namespace storage_test;

namespace {

// The least work libsodium allows: the format is the same at any cost.
constexpr ProtectionCost kCheap{1, 8};

// The EXPECT marks the test as failed when make returns no key, but the test keeps running and the
// null pointer is still returned.
std::unique_ptr<ProtectionKey> cheapKey(const std::string& password)
{
    auto key = ProtectionKey::make(password, kCheap).key;
    EXPECT_TRUE(key);
    return key;
}

// Fills group 0 with MaxDetails items, each with a two-line description, so the sealed text is as
// large as the tables allow. Titles and passwords carry their number, as in "title 1" and "pw1".
std::string fullInfoFile()
{
    auto tables = newTables();
    tables->Groups[0] = "Group";
    tables->GroupCount = 1;
    for (int n = 0; n < MaxDetails; ++n)
        addToGroup(*tables, 0, item("title " + std::to_string(n), "login", "pw" + std::to_string(n),
                                    "https://example.com", {"line one", "line two"}));
    return FormatInfoFile(*tables);
}

// A header changed on purpose and hashed again, as a newer or a hostile
// writer would make it.
std::string rehashed(std::string file, std::size_t at, const std::string& bytes)
{
    // replace removes bytes.size() characters and inserts as many, so the file keeps its length
    // and every later field keeps its offset.
    file.replace(at, bytes.size(), bytes);
    const std::size_t hashAt = ProtectedFileLayout::HeaderHashAt;
    // Hashes every byte before HeaderHashAt and writes HeaderHashBytes of the result there. open
    // then passes its header check and judges the changed field itself.
    crypto_generichash(reinterpret_cast<unsigned char*>(&file[hashAt]), ProtectedFileLayout::HeaderHashBytes,
                       reinterpret_cast<const unsigned char*>(file.data()), hashAt, nullptr, 0);
    return file;
}

TEST(ProtectedFile, AFullInfoFileComesBackWithItsKey)
{
    const std::string plain = fullInfoFile();
    auto key = cheapKey("entry pass");
    const std::string sealed = ProtectedFile::seal(plain, *key);
    EXPECT_TRUE(ProtectedFile::looksProtected(sealed));
    // Neither a title nor the first 64 bytes of the plain text may show in the sealed output.
    EXPECT_EQ(sealed.find("title 1"), std::string::npos);
    EXPECT_EQ(sealed.find(plain.substr(0, 64)), std::string::npos) << "not even scrambled text shows";

    OpenResult opened = ProtectedFile::open(sealed, "entry pass");
    ASSERT_EQ(opened.status, OpenStatus::Opened);
    EXPECT_EQ(opened.bytes, plain);
    // The key that opened it seals the next save, with a nonce of its own.
    ASSERT_TRUE(opened.key);
    const std::string again = ProtectedFile::seal("next save", *opened.key);
    // The bytes before KeyCheckAt must differ between two seals made with the same key.
    EXPECT_NE(again.substr(0, ProtectedFileLayout::KeyCheckAt), sealed.substr(0, ProtectedFileLayout::KeyCheckAt));
    EXPECT_EQ(ProtectedFile::open(again, "entry pass").bytes, "next save");
    // An empty text also seals and opens.
    EXPECT_EQ(ProtectedFile::open(ProtectedFile::seal("", *key), "entry pass").status, OpenStatus::Opened);
}

// Flips the lowest and the highest bit of each byte in turn. A change inside the first MagicBytes
// leaves the file unrecognised. Any later change must read as Damaged, never as other text or as a
// wrong password.
TEST(ProtectedFile, EveryChangedByteIsDamageNeverAnotherText)
{
    const std::string sealed = ProtectedFile::seal("group\r\nitem\r\n", *cheapKey("pw"));
    for (std::size_t at = 0; at < sealed.size(); ++at) {
        for (const unsigned char flip : {0x01, 0x80}) {
            std::string changed = sealed;
            changed[at] = char(changed[at] ^ flip);
            const OpenStatus status = ProtectedFile::open(changed, "pw").status;
            if (at < ProtectedFileLayout::MagicBytes)
                EXPECT_EQ(status, OpenStatus::NotProtected) << "byte " << at;
            else
                EXPECT_EQ(status, OpenStatus::Damaged) << "byte " << at;
        }
    }
}

TEST(ProtectedFile, WrongPasswordsCutFilesAndStrangeHeadersAreToldApart)
{
    using Layout = ProtectedFileLayout;
    const std::string sealed = ProtectedFile::seal("data", *cheapKey("right"));
    // A case change, a trailing space, a missing letter and the empty password all count as wrong
    // passwords, not as damage.
    for (const char* wrong : {"", "Right", "right ", "righ"})
        EXPECT_EQ(ProtectedFile::open(sealed, wrong).status, OpenStatus::WrongPassword) << wrong;

    // Tries every prefix shorter than the whole file. Below MagicBytes the prefix is not
    // recognised, and from there on it is Damaged.
    for (std::size_t size = 0; size < sealed.size(); ++size) {
        const OpenStatus status = ProtectedFile::open(sealed.substr(0, size), "right").status;
        EXPECT_EQ(status, size < ProtectedFileLayout::MagicBytes ? OpenStatus::NotProtected : OpenStatus::Damaged) << "cut at " << size;
    }

    const struct {
        const char* name;
        std::size_t at;
        std::string bytes;
        OpenStatus status;
    } headers[] = {
        {"a newer version", Layout::VersionAt, std::string("\x02\x00", 2), OpenStatus::FutureVersion},
        {"an older version", Layout::VersionAt, std::string("\x00\x00", 2), OpenStatus::Damaged},
        {"an unknown cipher", Layout::AlgorithmAt, std::string("\x07\x00", 2), OpenStatus::Damaged},
        {"a thousand passes", Layout::PassesAt, std::string("\xe8\x03\x00\x00", 4), OpenStatus::TooCostly},
        {"a terabyte of memory", Layout::MemoryAt, std::string("\x00\x00\x00\x40", 4), OpenStatus::TooCostly},
        {"no passes", Layout::PassesAt, std::string("\x00\x00\x00\x00", 4), OpenStatus::Damaged},
        {"another salt", Layout::SaltAt, "another salt....", OpenStatus::WrongPassword},
    };
    // Each altered header is rehashed, so its status comes from the changed field and not from a
    // hash mismatch. A different salt gives a different key, so that case reads as WrongPassword.
    for (const auto& h : headers)
        EXPECT_EQ(ProtectedFile::open(rehashed(sealed, h.at, h.bytes), "right").status, h.status) << h.name;

    // A plain info file is not taken for a protected one.
    EXPECT_EQ(ProtectedFile::open(infoBytes(header()), "right").status, OpenStatus::NotProtected);
    // Every status has a non-empty description, including NoMemory and Unavailable, which no case
    // here produces.
    for (OpenStatus status : {OpenStatus::NotProtected, OpenStatus::Damaged, OpenStatus::FutureVersion,
                              OpenStatus::TooCostly, OpenStatus::WrongPassword, OpenStatus::NoMemory,
                              OpenStatus::Unavailable})
        EXPECT_FALSE(ProtectedFile::describe(status).empty());
    // A file cut to 20 bytes must open as Damaged, and its reason must be exactly that status's
    // description.
    const OpenResult cut = ProtectedFile::open(sealed.substr(0, 20), "right");
    EXPECT_EQ(cut.reason.toStdString(), ProtectedFile::describe(OpenStatus::Damaged));
}

// A key that cannot be made says why: the cause, not always "memory".
TEST(ProtectedFile, AKeyThatCannotBeMadeSaysWhy)
{
    const struct {
        const char* name;
        ProtectionCost cost;
        KeyStatus status;
        const char* reason;
    } cases[] = {
        {"the least cost", kCheap, KeyStatus::Made, ""},
        {"no passes", {0, 8}, KeyStatus::CostRefused, "the work asked of it is outside what the key stretching allows."},
        {"too little memory", {1, 7}, KeyStatus::CostRefused, "the work asked of it is outside what the key stretching allows."},
    };
    // A refused cost returns no key and a reason naming the cost. A key that is made has an empty
    // reason.
    for (const auto& c : cases) {
        const KeyResult made = ProtectionKey::make("pw", c.cost);
        EXPECT_EQ(made.status, c.status) << c.name;
        EXPECT_EQ(bool(made.key), c.status == KeyStatus::Made) << c.name;
        EXPECT_EQ(made.reason.toStdString(), c.reason) << c.name;
    }
}

TEST(ProtectedFile, TheCostIsMeasuredOnTheMachineAndNeverBelowTheLeast)
{
    const struct {
        double secondsAtLeast;
        std::uint32_t passes;
    } cases[] = {
        {0.05, 30},  // a fast machine stretches longer
        {0.25, 6},
        {0.5, 3},
        {2.0, 3},    // a slow one keeps the least
        {0.001, kMostProtectionPasses},
    };
    // The measure is a function-local static so that the capture-free lambda can read it. Time is
    // modelled as growing in proportion to passes. With 0.25 s at the least passes of 3, six
    // passes measure 0.25·6/3 = 0.5 s, which meets the 0.5 s target. A measure of 0.001 s stops at
    // kMostProtectionPasses.
    for (const auto& c : cases) {
        static double seconds;
        seconds = c.secondsAtLeast;
        const ProtectionCost cost = CalibrateProtectionCost(0.5, [](const ProtectionCost& at) {
            return seconds * at.passes / kLeastProtectionCost.passes;
        });
        EXPECT_EQ(cost.passes, c.passes) << c.secondsAtLeast;
        // Calibration changes only the passes; the memory always stays at the least cost.
        EXPECT_EQ(cost.memoryKiB, kLeastProtectionCost.memoryKiB);
    }
}

} // namespace
