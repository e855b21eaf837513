#include "storage/ini_file.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

// Any settings file parses and is kept byte for byte; a write sets its own
// entry to a value that reads back byte for byte and leaves every other
// entry as it read before.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const sections[] = {"a", "s", "sec", "", "[x]"};
    static const char* const names[] = {"k", "key", " k ", ";c"};
    constexpr size_t kSections = sizeof(sections) / sizeof(sections[0]);
    constexpr size_t kNames = sizeof(names) / sizeof(names[0]);

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    IniDocument document(bytes);
    if (document.bytes() != bytes)
        std::abort();

    std::optional<std::string> before[kSections][kNames];
    for (size_t s = 0; s < kSections; ++s)
        for (size_t n = 0; n < kNames; ++n)
            before[s][n] = document.read(sections[s], names[n]);

    // The first byte picks the entry to write.
    const size_t pick = size ? data[0] : 0;
    const size_t ws = pick % kSections;
    const size_t wn = (pick / kSections) % kNames;
    const std::string value = " v=a;[b] \"q\"\xE9 ";
    document.write(sections[ws], names[wn], value);
    if (!document.sectionHasEntries(sections[ws]))
        std::abort();

    const IniDocument& written = document;
    const IniDocument reread(document.bytes());
    for (const IniDocument* d : {&written, &reread}) {
        for (size_t s = 0; s < kSections; ++s) {
            for (size_t n = 0; n < kNames; ++n) {
                const auto now = d->read(sections[s], names[n]);
                if (s == ws && n == wn ? now != value : now != before[s][n])
                    std::abort();
            }
        }
    }
    return 0;
}
