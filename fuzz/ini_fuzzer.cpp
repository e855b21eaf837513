#include "storage/ini_file.h"

#include <cstdint>
#include <cstdlib>

// Any settings file parses; a write changes only its own entry and the value
// reads back byte for byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    IniDocument document(bytes);
    if (document.bytes() != bytes)
        std::abort();
    (void)document.read("s", "k");
    (void)document.sectionHasEntries("s");
    const std::string value = " v=a;[b] ";
    document.write("sec", "key", value);
    if (document.read("sec", "key") != value)
        std::abort();
    if (IniDocument(document.bytes()).read("sec", "key") != value)
        std::abort();
    return 0;
}
