#include "import_fuzz_support.h"

#include "exchange/keepass_xml_import.h"

#include <cstdint>

// Any bytes read as KeePass XML: no fault, no hang, no entity expanded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckImported(ReadKeePassXml(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    return 0;
}
