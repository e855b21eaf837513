#include "fuzz_support.h"

#include "storage/info_file.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
// The same lines, each ended by a lone LF: CR LF, a lone CR and a lone LF
// all end a line, so the reader must not see a difference.
std::string withLineFeeds(std::string_view bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            out += '\n';
        } else {
            out += bytes[i];
        }
    }
    return out;
}
} // namespace

// Any file content reads without fault or overrun, whatever kind of line
// ends it uses, and whatever was read saves and reads back the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto tables = std::make_unique<ItemTables>();
    static auto again = std::make_unique<ItemTables>();
    NullSink sink;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tables->clear();
    const InfoReadStatus status = ParseInfoFile(bytes, *tables, sink);
    if (tables->DetailCount > MaxDetails || tables->GroupCount > MaxGroups)
        std::abort();

    again->clear();
    if (ParseInfoFile(withLineFeeds(bytes), *again, sink) != status || !SameTables(*tables, *again))
        std::abort();

    if (FindUnstorableRecord(*tables))
        return 0;
    const std::string saved = FormatInfoFile(*tables);
    again->clear();
    if (ParseInfoFile(saved, *again, sink) != InfoReadStatus::Complete)
        std::abort();
    // Items of two groups of one name come back under the first of them, so
    // the second round, not the tables, must match.
    if (FormatInfoFile(*again) != saved)
        std::abort();
    return 0;
}
