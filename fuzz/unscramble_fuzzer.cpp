#include "storage/scrambler.h"

#include "../tests/support/reference_scrambler.h"

#include <cstdint>
#include <cstdlib>

// Any bytes unscramble without fault and as the rules say; scrambling any
// bytes gives them back and never writes a line break.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the key: the build's, or one of another length.
    static const std::string keys[] = {std::string(FileScramblerKey()), "!", "qd5182x",
                                       std::string(64, 'k'), std::string(65, '~')};
    const std::string& key = size ? keys[data[0] % 5] : keys[0];
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (UnscrambleString(key, text) != referenceUnscramble(key, text))
        std::abort();
    const std::string scrambled = ScrambleString(key, text);
    if (scrambled != referenceScramble(key, text))
        std::abort();
    for (const char c : scrambled) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0 || b == 9 || b == 10 || b == 13 || b == 26)
            std::abort();
    }
    if (UnscrambleString(key, scrambled) != text)
        std::abort();
    return 0;
}
