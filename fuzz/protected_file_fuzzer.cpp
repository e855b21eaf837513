#include "storage/protected_file.h"

#include <sodium.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kPassword[] = "fuzz";

// A header the reader accepts, so that mutations reach the key stretching
// and the data, not only the frame check; kept cheap so runs stay fast.
std::string withValidFrame(std::string file)
{
    using Layout = ProtectedFileLayout;
    if (file.size() < Layout::HeaderBytes || !ProtectedFile::looksProtected(file))
        return file;
    file[Layout::FieldLengthAt] = char(Layout::FieldBytes);
    file[Layout::FieldLengthAt + 1] = 0;
    const unsigned char passes[4] = {1, 0, 0, 0};
    const unsigned char memoryKiB[4] = {8, 0, 0, 0};
    std::memcpy(&file[Layout::PassesAt], passes, 4);
    std::memcpy(&file[Layout::MemoryAt], memoryKiB, 4);
    crypto_generichash(reinterpret_cast<unsigned char*>(&file[Layout::HeaderHashAt]), Layout::HeaderHashBytes,
                       reinterpret_cast<const unsigned char*>(file.data()), Layout::HeaderHashAt, nullptr, 0);
    return file;
}

void check(const std::string& file)
{
    const OpenResult result = ProtectedFile::open(file, kPassword);
    if ((result.status == OpenStatus::Opened) != bool(result.key))
        std::abort();
    if (result.status != OpenStatus::Opened && !result.bytes.empty())
        std::abort(); // nothing unauthenticated is handed out
    if (result.status == OpenStatus::Opened
        && ProtectedFile::open(ProtectedFile::seal(result.bytes, *result.key), kPassword).bytes != result.bytes)
        std::abort();
}

} // namespace

// Any bytes, and any change of a real protected file, are opened or refused
// without fault; only an authentic file gives bytes back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string valid = [] {
        auto key = ProtectionKey::make(kPassword, ProtectionCost{1, 8}).key;
        if (!key)
            std::abort();
        return ProtectedFile::seal("group\r\ntitle\r\nlogin\r\n", *key);
    }();
    const std::string input(reinterpret_cast<const char*>(data), size);
    check(input);
    check(withValidFrame(input));

    // The input as a change of the valid file: its first byte says where.
    if (size > 0) {
        std::string changed = valid;
        const std::size_t at = data[0] % valid.size();
        for (std::size_t n = 1; n < size && at + n - 1 < changed.size(); ++n)
            changed[at + n - 1] = char(changed[at + n - 1] ^ data[n]);
        const std::string framed = withValidFrame(changed);
        if (framed != valid && ProtectedFile::open(framed, kPassword).status == OpenStatus::Opened)
            std::abort(); // a changed file was taken as authentic
    }
    return 0;
}
