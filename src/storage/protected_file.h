#pragma once

#include "storage/storage_result.h"
#include "storage/wiped.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A file whose bytes only the entry password opens: the bytes an info file
// would hold, encrypted with a key stretched from the password. The header
// (what stretched the key, and with which salt and nonce) is authenticated
// with the data, so that no byte of the file can change unnoticed.
//
// Layout, little-endian:
//   "QLCKPROT"  magic, 8 bytes
//   u16 version, u16 length of the fields
//   fields: u16 algorithm (1: Argon2id, XChaCha20-Poly1305), u32 passes,
//           u32 memory in KiB, 16 bytes salt, 24 bytes nonce,
//           16 bytes key check (keyed hash of the fields before it)
//   16 bytes hash of all the above (tells damage from a wrong password)
//   the encrypted bytes and their 16-byte tag

// Where the parts of the header stand, for every reader of the format: the
// stored files of earlier versions must keep opening.
struct ProtectedFileLayout {
    static constexpr std::size_t MagicBytes = 8;
    static constexpr std::size_t VersionAt = MagicBytes;
    static constexpr std::size_t FieldLengthAt = VersionAt + 2;
    static constexpr std::size_t FieldsAt = FieldLengthAt + 2;
    static constexpr std::size_t AlgorithmAt = FieldsAt;
    static constexpr std::size_t PassesAt = AlgorithmAt + 2;
    static constexpr std::size_t MemoryAt = PassesAt + 4;
    static constexpr std::size_t SaltAt = MemoryAt + 4;
    static constexpr std::size_t SaltBytes = 16;
    static constexpr std::size_t NonceAt = SaltAt + SaltBytes;
    static constexpr std::size_t NonceBytes = 24;
    static constexpr std::size_t KeyCheckAt = NonceAt + NonceBytes;
    static constexpr std::size_t KeyCheckBytes = 16;
    static constexpr std::size_t FieldBytes = KeyCheckAt + KeyCheckBytes - FieldsAt;
    static constexpr std::size_t HeaderHashAt = FieldsAt + FieldBytes;
    static constexpr std::size_t HeaderHashBytes = 16;
    static constexpr std::size_t HeaderBytes = HeaderHashAt + HeaderHashBytes;
    static constexpr std::size_t TagBytes = 16;
};

// How much work stretching the password takes.
struct ProtectionCost {
    std::uint32_t passes = 3;
    std::uint32_t memoryKiB = 64 * 1024;
};

// The least a new protection may cost, and the most a file may ask for: a
// file that asks for more is refused rather than let it exhaust the machine.
constexpr ProtectionCost kLeastProtectionCost{3, 64 * 1024};
constexpr std::uint32_t kMostProtectionPasses = 64;
constexpr std::uint32_t kMostProtectionMemoryKiB = 4 * 1024 * 1024;

class ProtectionKey;

// Why a key could not be made.
enum class KeyStatus {
    Made,
    Unavailable, // the cipher library could not start: the system gives no random numbers
    NoMemory,    // the machine did not give the memory the stretching needs
    CostRefused, // passes or memory outside what the stretching takes
};

// The key, or why there is none: the reason words the cause for a person
// ("the machine did not give the memory it needs.").
struct KeyResult : StorageResult<KeyStatus> {
    std::unique_ptr<ProtectionKey> key;
};

// The data key and what it was made with; the key stays in locked memory
// and is wiped when this goes.
class ProtectionKey {
public:
    ~ProtectionKey();
    ProtectionKey(const ProtectionKey&) = delete;
    ProtectionKey& operator=(const ProtectionKey&) = delete;

    // Stretches `password` with a new random salt.
    static KeyResult make(const std::string& password, const ProtectionCost& cost);

    const ProtectionCost& cost() const { return cost_; }
    // `password` stretched with this key's salt and cost: as long as a
    // stretch takes. The same key as this one only from the password that
    // made this one.
    KeyResult remake(const std::string& password) const;
    bool sameAs(const ProtectionKey& other) const;

    // The key as bytes, for a journal that is itself sealed with another
    // key; the caller wipes them. nullptr from bytes that are no key.
    std::string exportSecret() const;
    static std::unique_ptr<ProtectionKey> importSecret(const std::string& bytes);

    // The file this key was just made to open, for the load that follows
    // the entry password's check: that load takes `plain` instead of
    // opening the file again, once, and only while the file still holds
    // `file`. The plain bytes are wiped when taken or when the key goes.
    void keepOpened(const std::string& file, const std::string& plain) const;
    std::optional<std::string> takeOpened(const std::string& file) const;

private:
    ProtectionKey() = default;
    friend class ProtectedFile;
    static KeyResult derive(const std::string& password, const ProtectionCost& cost, const unsigned char* salt);

    ProtectionCost cost_;
    unsigned char salt_[ProtectedFileLayout::SaltBytes] = {};
    unsigned char* keys_ = nullptr; // data key, then check key: locked memory
    mutable std::string openedFile_;
    mutable WipedString openedPlain_;
};

enum class OpenStatus {
    Opened,
    NotProtected,   // no magic: not a file of this kind
    Damaged,        // the frame, the header or the data does not hold together
    FutureVersion,  // written by a newer program
    TooCostly,      // asks for more work than this program allows
    WrongPassword,
    NoMemory,       // the machine could not give what the file asks for
    Unavailable,    // the cipher library could not start
};

// The reason is ProtectedFile::describe's sentence for the status.
struct OpenResult : StorageResult<OpenStatus> {
    std::string bytes;                  // the plain bytes, when opened; wiped when this goes
    std::unique_ptr<ProtectionKey> key; // the key that opened it, for the next save

    OpenResult() : StorageResult(OpenStatus::Damaged) {}
    OpenResult(OpenResult&&) = default;
    OpenResult& operator=(OpenResult&&) = default;
    ~OpenResult();
};

class ProtectedFile {
public:
    // Whether `bytes` begin as a protected file does.
    static bool looksProtected(const std::string& bytes);
    // The file's bytes for `plain`, sealed with `key` and a new nonce.
    static std::string seal(const std::string& plain, const ProtectionKey& key);
    static OpenResult open(const std::string& fileBytes, const std::string& password);
    // Opens with a key already stretched: a file sealed by this key's salt
    // and cost opens at once; another one is WrongPassword.
    static OpenStatus open(const std::string& fileBytes, const ProtectionKey& key, std::string& plain);
    // A user-facing sentence for a status that is not Opened.
    static std::string describe(OpenStatus status);

private:
    static OpenStatus decrypt(const std::string& file, std::size_t checkAt, std::size_t nonceAt,
                              const ProtectionKey& key, std::string& plain);
};

// The cost for a new protection: about `targetSeconds` of stretching on this
// machine, never less than kLeastProtectionCost. `secondsFor` measures one
// stretch at a given cost (a clock in the program, a stand-in in tests).
ProtectionCost CalibrateProtectionCost(double targetSeconds, double (*secondsFor)(const ProtectionCost&));
double MeasureProtectionSeconds(const ProtectionCost& cost);
// About half a second of stretching on this machine: long enough to make
// guessing costly, short enough for a login.
ProtectionCost CalibratedProtectionCost();

// Makes libsodium ready; false when it cannot be (no random source).
bool ProtectionAvailable();
