#include "storage/scrambler.h"

#include <cstdint>
#include <cstdlib>

// Any bytes unscramble without fault; scrambling any bytes gives them back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string_view key = FileScramblerKey();
    (void)UnscrambleString(key, text);
    const std::string scrambled = ScrambleString(key, text);
    for (const char c : scrambled) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0 || b == 9 || b == 10 || b == 13 || b == 26)
            std::abort();
    }
    if (UnscrambleString(key, scrambled) != text)
        std::abort();
    return 0;
}
