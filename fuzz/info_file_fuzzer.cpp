#include "storage/info_file.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
class NullSink : public MessageSink {
public:
    void inform(const std::string&) override {}
    void error(const std::string&) override {}
};
} // namespace

// Any file content reads without fault or overrun, and whatever was read
// saves and reads back to the same tables.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto tables = std::make_unique<ItemTables>();
    static auto again = std::make_unique<ItemTables>();
    NullSink sink;
    tables->clear();
    ParseInfoFile(std::string_view(reinterpret_cast<const char*>(data), size), *tables, sink);
    if (tables->DetailCount > MaxDetails || tables->GroupCount > MaxGroups)
        std::abort();
    if (FindUnstorableRecord(*tables))
        return 0;
    const std::string saved = FormatInfoFile(*tables);
    again->clear();
    if (ParseInfoFile(saved, *again, sink) != InfoReadStatus::Complete)
        std::abort();
    if (FormatInfoFile(*again) != saved)
        std::abort();
    return 0;
}
