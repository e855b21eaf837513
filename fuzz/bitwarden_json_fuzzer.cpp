/*
 * Reads arbitrary bytes as JSON and, when they form an object, reads it as a Bitwarden export and
 * runs the shared import checks, which abort on any broken rule.
 */
#include "import_fuzz_support.h"

#include "exchange/bitwarden_json_import.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>

// Any JSON object read as a Bitwarden export.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // Arrays, scalars and bytes that do not parse are skipped.
    if (document.isObject())
        CheckImported(ReadBitwardenJson(document.object()));
    return 0;
}
