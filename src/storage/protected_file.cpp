/*
 * Seals plain bytes into a self-describing encrypted file and opens them again, using a key
 * stretched from a password with Argon2id and the XChaCha20-Poly1305 cipher. Stretching yields two
 * 32-byte keys in sodium_malloc memory: the first encrypts the data and the second keys a password
 * check. seal writes the header fields, the keyed check and an unkeyed header hash, then the
 * encrypted bytes, with the whole header as associated data. open first runs readHeader, which
 * sorts out damage, newer versions and excessive cost before any stretching; it then derives the
 * key and passes it to decrypt, which compares the key check before decrypting. The calibration
 * functions scale the passes, at fixed memory, toward a target time.
 */
#include "storage/protected_file.h"

#include <sodium.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Layout = ProtectedFileLayout;

constexpr char kMagic[Layout::MagicBytes] = {'Q', 'L', 'C', 'K', 'P', 'R', 'O', 'T'};
// seal writes these; readHeader treats a higher version as FutureVersion and any other mismatch as
// Damaged.
constexpr std::uint16_t kVersion = 1;
constexpr std::uint16_t kAlgorithm = 1;
constexpr std::size_t kSaltBytes = Layout::SaltBytes;
constexpr std::size_t kNonceBytes = Layout::NonceBytes;
constexpr std::size_t kCheckBytes = Layout::KeyCheckBytes;
constexpr std::size_t kHashBytes = Layout::HeaderHashBytes;
constexpr std::size_t kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t kFrameBytes = Layout::FieldsAt;
constexpr std::size_t kFieldBytes = Layout::FieldBytes;
constexpr std::size_t kHeaderBytes = Layout::HeaderBytes;

// The layout struct fixes these sizes, so a libsodium with other sizes stops the build instead of
// writing files the layout cannot read.
static_assert(crypto_pwhash_SALTBYTES == kSaltBytes, "the salt's size is part of the format");
static_assert(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == kNonceBytes && kKeyBytes == 32
                  && crypto_aead_xchacha20poly1305_ietf_ABYTES == Layout::TagBytes,
              "the cipher's sizes are part of the format");
// 8 magic bytes, 2 for the version and 2 for the field length, 66 bytes of fields (2+4+4+16+24+16)
// and a 16-byte hash make 94.
static_assert(kFieldBytes == 2 + 4 + 4 + kSaltBytes + kNonceBytes + kCheckBytes && kHeaderBytes == 94,
              "the header's layout is part of the format");

// Little-endian, as everywhere in the format: 0x0102 is written as the bytes 02 01.
void put16(std::string& out, std::uint16_t v)
{
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
}

void put32(std::string& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(char((v >> shift) & 0xff));
}

// Reads `bytes` little-endian bytes from the last one down, shifting each one in, so 02 01 gives
// 0x0102; callers must already have checked that at + bytes lies within `in`.
std::uint32_t get(const std::string& in, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int n = bytes - 1; n >= 0; --n)
        v = (v << 8) | static_cast<unsigned char>(in[at + std::size_t(n)]);
    return v;
}

const unsigned char* bytesOf(const std::string& s, std::size_t at = 0)
{
    return reinterpret_cast<const unsigned char*>(s.data()) + at;
}

// The keyed hash that tells the right password from a wrong one before the
// data is touched.
void keyCheck(unsigned char* out, const std::string& headerSoFar, const unsigned char* checkKey)
{
    // Keyed with the second half of keys_, so a different password gives a different check, while
    // the data key is not yet used.
    crypto_generichash(out, kCheckBytes, bytesOf(headerSoFar), headerSoFar.size(), checkKey, kKeyBytes);
}

void headerHash(unsigned char* out, const std::string& bytes, std::size_t length)
{
    // Unkeyed, so readHeader can catch a damaged header without the costly stretch.
    crypto_generichash(out, kHashBytes, bytesOf(bytes), length, nullptr, 0);
}

} // namespace

bool ProtectionAvailable()
{
    // sodium_init returns 1 when it is already initialised and a negative value on failure, so
    // calling it before every use costs little.
    return sodium_init() >= 0;
}

ProtectionKey::~ProtectionKey()
{
    sodium_free(keys_); // wipes before it frees
}

void ProtectionKey::keepOpened(const std::string& file, const std::string& plain) const
{
    openedFile_ = file;
    openedPlain_ = WipedString(std::string(plain));
}

std::optional<std::string> ProtectionKey::takeOpened(const std::string& file) const
{
    std::optional<std::string> plain;
    if (!openedFile_.empty() && openedFile_ == file)
        plain = std::move(openedPlain_.text); // the buffer moves: the caller wipes it
    Wipe(openedPlain_.text);
    openedFile_.clear();
    return plain;
}

namespace {

// Sets only the status and a reason, leaving the key null; Made gets no reason.
KeyResult keyFailure(KeyStatus status)
{
    KeyResult result;
    result.status = status;
    switch (status) {
    case KeyStatus::Made:
        break;
    case KeyStatus::Unavailable:
        result.reason = QStringLiteral("the system gives no random numbers for the encryption.");
        break;
    case KeyStatus::NoMemory:
        result.reason = QStringLiteral("the machine did not give the memory it needs.");
        break;
    case KeyStatus::CostRefused:
        result.reason = QStringLiteral("the work asked of it is outside what the key stretching allows.");
        break;
    }
    return result;
}

} // namespace

KeyResult ProtectionKey::derive(const std::string& password, const ProtectionCost& cost, const unsigned char* salt)
{
    if (!ProtectionAvailable())
        return keyFailure(KeyStatus::Unavailable);
    // Widened to 64 bits before the multiplication: the largest allowed file cost, 4,194,304 KiB,
    // is 4 GiB and would overflow 32 bits.
    const unsigned long long memoryBytes = std::uint64_t(cost.memoryKiB) * 1024;
    if (cost.passes < crypto_pwhash_OPSLIMIT_MIN || memoryBytes < crypto_pwhash_MEMLIMIT_MIN
        || memoryBytes > crypto_pwhash_MEMLIMIT_MAX)
        return keyFailure(KeyStatus::CostRefused);
    KeyResult result;
    result.key.reset(new ProtectionKey);
    ProtectionKey& key = *result.key;
    key.cost_ = cost;
    std::memcpy(key.salt_, salt, kSaltBytes);
    // 64 bytes: the data key, then the check key that keyCheck uses.
    key.keys_ = static_cast<unsigned char*>(sodium_malloc(2 * kKeyBytes));
    if (!key.keys_)
        return keyFailure(KeyStatus::NoMemory);
    // Within those bounds the stretching fails only for want of memory.
    if (crypto_pwhash(key.keys_, 2 * kKeyBytes, password.data(), password.size(), key.salt_, cost.passes,
                      std::size_t(memoryBytes), crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return keyFailure(KeyStatus::NoMemory);
    return result;
}

KeyResult ProtectionKey::make(const std::string& password, const ProtectionCost& cost)
{
    if (!ProtectionAvailable())
        return keyFailure(KeyStatus::Unavailable);
    // A fresh salt each time gives two protections from one password different keys; remake
    // instead reuses salt_ and cost_, so the same password yields the same 64 bytes, which sameAs
    // compares.
    unsigned char salt[kSaltBytes];
    randombytes_buf(salt, sizeof salt);
    return derive(password, cost, salt);
}

KeyResult ProtectionKey::remake(const std::string& password) const
{
    return derive(password, cost_, salt_);
}

bool ProtectionKey::sameAs(const ProtectionKey& other) const
{
    // Compares both keys in constant time.
    return sodium_memcmp(other.keys_, keys_, 2 * kKeyBytes) == 0;
}

std::string ProtectionKey::exportSecret() const
{
    // 4 bytes of passes, 4 of memory, 16 of salt and 64 of keys: 88 bytes, the only length
    // importSecret accepts.
    std::string out;
    put32(out, cost_.passes);
    put32(out, cost_.memoryKiB);
    out.append(reinterpret_cast<const char*>(salt_), kSaltBytes);
    out.append(reinterpret_cast<const char*>(keys_), 2 * kKeyBytes);
    return out;
}

std::unique_ptr<ProtectionKey> ProtectionKey::importSecret(const std::string& bytes)
{
    if (bytes.size() != 8 + kSaltBytes + 2 * kKeyBytes || !ProtectionAvailable())
        return nullptr;
    std::unique_ptr<ProtectionKey> key(new ProtectionKey);
    key->cost_.passes = get(bytes, 0, 4);
    key->cost_.memoryKiB = get(bytes, 4, 4);
    std::memcpy(key->salt_, bytes.data() + 8, kSaltBytes);
    key->keys_ = static_cast<unsigned char*>(sodium_malloc(2 * kKeyBytes));
    if (!key->keys_)
        return nullptr;
    std::memcpy(key->keys_, bytes.data() + 8 + kSaltBytes, 2 * kKeyBytes);
    return key;
}

bool ProtectedFile::looksProtected(const std::string& bytes)
{
    // Checks only the 8 magic bytes; the version and sizes are left to readHeader.
    return bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

std::string ProtectedFile::seal(const std::string& plain, const ProtectionKey& key)
{
    // A new nonce on every seal, so resealing with the same key does not repeat a nonce.
    unsigned char nonce[kNonceBytes];
    randombytes_buf(nonce, sizeof nonce);

    std::string out(kMagic, sizeof kMagic);
    put16(out, kVersion);
    put16(out, std::uint16_t(kFieldBytes));
    put16(out, kAlgorithm);
    put32(out, key.cost_.passes);
    put32(out, key.cost_.memoryKiB);
    out.append(reinterpret_cast<const char*>(key.salt_), kSaltBytes);
    out.append(reinterpret_cast<const char*>(nonce), kNonceBytes);
    unsigned char check[kCheckBytes];
    // The check covers everything from the magic through the nonce; the hash below then covers the
    // check as well.
    keyCheck(check, out, key.keys_ + kKeyBytes);
    out.append(reinterpret_cast<const char*>(check), kCheckBytes);
    unsigned char hash[kHashBytes];
    headerHash(hash, out, out.size());
    out.append(reinterpret_cast<const char*>(hash), kHashBytes);

    const std::size_t headerSize = out.size();
    // Room for the plain bytes plus the 16-byte tag; the size is trimmed afterwards to what the
    // cipher reports.
    out.resize(headerSize + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES);
    unsigned long long sealedSize = 0;
    // The whole 94-byte header is associated data, so a change to any header byte makes decryption
    // fail.
    crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char*>(&out[headerSize]), &sealedSize,
                                               bytesOf(plain), plain.size(), bytesOf(out), headerSize, nullptr,
                                               nonce, key.keys_);
    out.resize(headerSize + std::size_t(sealedSize));
    return out;
}

namespace {

// Where the parts of a checked header stand.
struct Header {
    // Offsets into the file bytes for the salt, nonce and check, which decrypt and open read from.
    ProtectionCost cost;
    std::size_t saltAt = 0, nonceAt = 0, checkAt = 0;
};

// Checks the frame and the fields; a status other than Opened stops the open.
OpenStatus readHeader(const std::string& file, Header& header)
{
    // Order matters: the magic first (NotProtected), then enough bytes for the 12-byte frame, then
    // the hash, before the version is trusted. A damaged version field therefore reads as Damaged,
    // not FutureVersion. A newer file with another field length still passes the hash, because its
    // length comes from the file.
    if (!ProtectedFile::looksProtected(file))
        return OpenStatus::NotProtected;
    if (file.size() < kFrameBytes)
        return OpenStatus::Damaged;
    const std::size_t fieldBytes = get(file, Layout::FieldLengthAt, 2);
    const std::size_t hashAt = kFrameBytes + fieldBytes;
    if (file.size() < hashAt + kHashBytes)
        return OpenStatus::Damaged; // cut off inside its header
    unsigned char hash[kHashBytes];
    headerHash(hash, file, hashAt);
    if (sodium_memcmp(hash, bytesOf(file, hashAt), kHashBytes) != 0)
        return OpenStatus::Damaged;
    const std::uint16_t version = std::uint16_t(get(file, Layout::VersionAt, 2));
    if (version > kVersion)
        return OpenStatus::FutureVersion;
    if (version != kVersion || fieldBytes != kFieldBytes || get(file, Layout::AlgorithmAt, 2) != kAlgorithm)
        return OpenStatus::Damaged;

    header.cost.passes = get(file, Layout::PassesAt, 4);
    header.cost.memoryKiB = get(file, Layout::MemoryAt, 4);
    // memoryKiB is widened before the multiplication; the lower bounds mean damage, while the
    // upper bounds below mean TooCostly, and both are checked before any memory is asked for.
    if (header.cost.passes < crypto_pwhash_OPSLIMIT_MIN || header.cost.memoryKiB * 1024ULL < crypto_pwhash_MEMLIMIT_MIN)
        return OpenStatus::Damaged;
    if (header.cost.passes > kMostProtectionPasses || header.cost.memoryKiB > kMostProtectionMemoryKiB)
        return OpenStatus::TooCostly;
    header.saltAt = Layout::SaltAt;
    header.nonceAt = Layout::NonceAt;
    header.checkAt = Layout::KeyCheckAt;
    // At least the header and a tag: a 100-byte file fails here, since 100 < 94 + 16, which keeps
    // the subtraction in decrypt from wrapping.
    if (file.size() < kHeaderBytes + crypto_aead_xchacha20poly1305_ietf_ABYTES)
        return OpenStatus::Damaged;
    return OpenStatus::Opened;
}

} // namespace

// The offsets are the fixed ones, because readHeader accepts only kFieldBytes of fields. A check
// mismatch means the wrong password. After a matching check, a decryption failure means the data
// changed, so it is Damaged and the partial output is wiped.
OpenStatus ProtectedFile::decrypt(const std::string& file, std::size_t checkAt, std::size_t nonceAt,
                                  const ProtectionKey& key, std::string& plain)
{
    unsigned char check[kCheckBytes];
    // The first 62 bytes, magic through nonce, exactly as seal hashed them.
    keyCheck(check, file.substr(0, checkAt), key.keys_ + kKeyBytes);
    if (sodium_memcmp(check, bytesOf(file, checkAt), kCheckBytes) != 0)
        return OpenStatus::WrongPassword;

    // For example, a 130-byte file has 36 sealed bytes and 20 plain ones.
    const std::size_t sealedSize = file.size() - kHeaderBytes;
    plain.assign(sealedSize - crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
    unsigned long long plainSize = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &plainSize,
                                                   nullptr, bytesOf(file, kHeaderBytes), sealedSize,
                                                   bytesOf(file), kHeaderBytes, bytesOf(file, nonceAt),
                                                   key.keys_)
        != 0) {
        Wipe(plain);
        return OpenStatus::Damaged;
    }
    plain.resize(std::size_t(plainSize));
    return OpenStatus::Opened;
}

OpenResult::~OpenResult()
{
    Wipe(bytes);
}

// Stretches with the file's own cost and salt, maps a key failure to the matching OpenStatus, and
// sets a reason only when the result is not Opened.
OpenResult ProtectedFile::open(const std::string& file, const std::string& password)
{
    OpenResult result;
    Header header;
    result.status = readHeader(file, header);
    if (result.status != OpenStatus::Opened) {
        result.reason = QString::fromStdString(describe(result.status));
        return result;
    }
    KeyResult made = ProtectionKey::derive(password, header.cost, bytesOf(file, header.saltAt));
    switch (made.status) {
    case KeyStatus::Made:
        result.status = decrypt(file, header.checkAt, header.nonceAt, *made.key, result.bytes);
        break;
    case KeyStatus::Unavailable:
        result.status = OpenStatus::Unavailable;
        break;
    case KeyStatus::NoMemory:
        result.status = OpenStatus::NoMemory;
        break;
    case KeyStatus::CostRefused:
        result.status = OpenStatus::TooCostly;
        break;
    }
    // The key that opened the file goes with the result, so the next seal keeps this salt and
    // cost.
    if (result.status == OpenStatus::Opened)
        result.key = std::move(made.key);
    else
        result.reason = QString::fromStdString(describe(result.status));
    return result;
}

// Runs no stretching and sets no reason; only the status reports the outcome.
OpenStatus ProtectedFile::open(const std::string& file, const ProtectionKey& key, std::string& plain)
{
    Header header;
    const OpenStatus status = readHeader(file, header);
    if (status != OpenStatus::Opened)
        return status;
    // Stretched with another salt or cost: another password's key.
    if (header.cost.passes != key.cost_.passes || header.cost.memoryKiB != key.cost_.memoryKiB
        || sodium_memcmp(key.salt_, bytesOf(file, header.saltAt), kSaltBytes) != 0)
        return OpenStatus::WrongPassword;
    return decrypt(file, header.checkAt, header.nonceAt, key, plain);
}

std::string ProtectedFile::describe(OpenStatus status)
{
    switch (status) {
    case OpenStatus::Opened:
        return {};
    case OpenStatus::NotProtected:
        return "The file is not a protected Quillock file.";
    case OpenStatus::Damaged:
        return "The protected file is damaged: its contents do not match what was written.";
    case OpenStatus::FutureVersion:
        return "The protected file was written by a newer version of Quillock. Please use that version.";
    case OpenStatus::TooCostly:
        return "The protected file asks for more memory or time to open than Quillock allows; it may be damaged.";
    case OpenStatus::WrongPassword:
        return "The password is wrong.";
    case OpenStatus::NoMemory:
        return "There is not enough memory to open the protected file.";
    case OpenStatus::Unavailable:
        return "The protected file cannot be opened: the system gives no random numbers for the encryption.";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

// Measures once at the least cost; a failed measurement (0 or less) or one already at the target
// keeps that cost. Otherwise passes scale linearly: 3 passes taking 0.2 s toward a 0.5 s target
// gives round(7.5) = 8 passes, clamped to between 3 and 64.
ProtectionCost CalibrateProtectionCost(double targetSeconds, double (*secondsFor)(const ProtectionCost&))
{
    ProtectionCost cost = kLeastProtectionCost;
    const double seconds = secondsFor(cost);
    if (seconds <= 0 || seconds >= targetSeconds)
        return cost;
    // The time grows with the passes, at a fixed memory.
    const double passes = std::round(double(cost.passes) * targetSeconds / seconds);
    cost.passes = std::uint32_t(std::clamp(passes, double(kLeastProtectionCost.passes), double(kMostProtectionPasses)));
    return cost;
}

// Times a whole make, including initialisation, the random salt and the locked allocation; -1 on
// failure makes the calibration fall back to the least cost.
double MeasureProtectionSeconds(const ProtectionCost& cost)
{
    QElapsedTimer timer;
    timer.start();
    if (!ProtectionKey::make("calibration", cost).ok())
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

ProtectionCost CalibratedProtectionCost()
{
    return CalibrateProtectionCost(0.5, MeasureProtectionSeconds);
}
