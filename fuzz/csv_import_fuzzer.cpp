#include "import_fuzz_support.h"

#include "exchange/csv_import.h"
#include "exchange/csv_reader.h"

#include <QStringList>
#include <cstdint>

// Any text read as the CSV of another keeper; and any table the reader
// gives back is written and read again unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const CsvTable table = ReadCsv(text);
    if (table.ok()) {
        QString written;
        for (const QStringList& row : table.rows) {
            QStringList fields;
            for (const QString& field : row)
                fields << CsvField(field);
            written += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
        }
        const CsvTable again = ReadCsv(written);
        if (!again.ok() || again.rows != table.rows)
            std::abort();
    }
    CheckImported(ReadCsvImport(table));
    // And the whole way in, detection included.
    CheckImported(ReadImportFile(std::string_view(reinterpret_cast<const char*>(data), size)));
    return 0;
}
