/*
 * Sorts an export file by its bytes and routes it to the matching reader. Both entry points first
 * reject the encrypted database signature, then look at the first non-space character after any
 * byte order mark: '<' goes to the XML reader, '{' to JSON, anything else is taken for CSV.
 * DetectImportFormat only sniffs, reading a bounded XML head and the CSV header line, while
 * ReadImportFile also enforces the size limit, decodes the text and returns a full ImportedFile
 * whose error says why it was refused.
 */
#include "exchange/import_file.h"

#include "exchange/bitwarden_json_import.h"
#include "exchange/csv_import.h"
#include "exchange/csv_reader.h"
#include "exchange/keepass_xml_import.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace {

const char kUnknownFormat[] =
    "Quillock cannot read this file: it is none of the formats it imports (KeePass 2 XML, KeePassXC CSV, "
    "Bitwarden CSV or JSON, the passwords CSV of Firefox or Chromium).";

constexpr unsigned char kBom[] = {0xEF, 0xBB, 0xBF};

// Shorter input than three bytes never matches.
bool startsWithBom(std::string_view bytes)
{
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == kBom[0]
        && static_cast<unsigned char>(bytes[1]) == kBom[1] && static_cast<unsigned char>(bytes[2]) == kBom[2];
}

// The first character that is not white space, after a byte order mark.
char firstSignificant(std::string_view bytes)
{
    // Only space, tab, CR and LF are skipped; an empty or all-blank file gives a NUL character,
    // which matches no test and so falls through to the CSV path.
    size_t i = startsWithBom(bytes) ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return i < bytes.size() ? bytes[i] : '\0';
}

bool isKeePassDatabase(std::string_view bytes)
{
    // The signature every KDBX file begins with.
    static const char kSignature[] = {char(0x03), char(0xD9), char(0xA2), char(0x9A)};
    // Checked before the first-character test, so such a database is never read as text.
    return bytes.size() >= 4 && std::string_view(bytes.data(), 4) == std::string_view(kSignature, 4);
}

bool decodeUtf8(std::string_view bytes, QString* text)
{
    // Stateless decodes this buffer on its own; hasError turns true when any byte sequence is not
    // valid UTF-8, even though text is still set.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return !decoder.hasError();
}

ImportedFile failure(ImportFormat format, const QString& error)
{
    ImportedFile file;
    file.format = format;
    file.error = error;
    return file;
}

ImportedFile readJson(std::string_view bytes)
{
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(bytes.data(), qsizetype(bytes.size())), &error);
    // A null document means a parse failure; valid JSON of another shape gets the general
    // unknown-format message instead.
    if (document.isNull())
        return failure(ImportFormat::Unknown,
                       QStringLiteral("The file looks like JSON but cannot be read: %1.").arg(error.errorString()));
    if (!document.isObject() || !IsBitwardenJson(document.object()))
        return failure(ImportFormat::Unknown, QString::fromLatin1(kUnknownFormat));
    return ReadBitwardenJson(document.object());
}

} // namespace

ImportFormat DetectImportFormat(std::string_view bytes)
{
    if (isKeePassDatabase(bytes))
        return ImportFormat::Unknown;
    const char first = firstSignificant(bytes);
    if (first == '<') {
        // The root element within the first few lines.
        const std::string_view head = bytes.substr(0, 4096);
        return head.find("<KeePassFile") != std::string_view::npos ? ImportFormat::KeePassXml
                                                                    : ImportFormat::Unknown;
    }
    if (first == '{') {
        // Unlike the XML test, the whole text is parsed so that its keys can be checked.
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray(bytes.data(), qsizetype(bytes.size())));
        return document.isObject() && IsBitwardenJson(document.object()) ? ImportFormat::BitwardenJson
                                                                          : ImportFormat::Unknown;
    }
    // The header line alone says which CSV it is.
    if (startsWithBom(bytes))
        bytes.remove_prefix(3);
    // With no line break find_first_of gives npos, and substr then takes the whole input as the
    // header.
    const size_t end = bytes.find_first_of("\r\n");
    QString header;
    if (!decodeUtf8(bytes.substr(0, end), &header))
        return ImportFormat::Unknown;
    const CsvTable table = ReadCsv(header);
    return table.ok() && !table.rows.empty() ? DetectCsvFormat(table.rows.front()) : ImportFormat::Unknown;
}

ImportedFile ReadImportFile(std::string_view bytes)
{
    // The size limit comes first, so no larger file is scanned or copied. An empty file passes
    // every test and reaches ReadCsvImport, which reports it as empty.
    if (bytes.size() > MaxImportFileBytes)
        return failure(ImportFormat::Unknown, QStringLiteral("The file is larger than 64 MiB."));
    if (isKeePassDatabase(bytes))
        return failure(ImportFormat::Unknown,
                       QStringLiteral("This is an encrypted KeePass database. Export it from KeePassXC or KeePass "
                                      "as XML or CSV first, and import that file."));
    const char first = firstSignificant(bytes);
    if (first == '<') {
        // The XML reader gets the raw bytes with only the byte order mark removed, not decoded
        // text.
        const std::string_view xml = startsWithBom(bytes) ? bytes.substr(3) : bytes;
        return ReadKeePassXml(QByteArray(xml.data(), qsizetype(xml.size())));
    }
    if (first == '{')
        return readJson(bytes);
    QString text;
    if (!decodeUtf8(startsWithBom(bytes) ? bytes.substr(3) : bytes, &text))
        return failure(ImportFormat::Unknown,
                       QStringLiteral("The file is not UTF-8 text, as every format Quillock imports is. Export "
                                      "it again as UTF-8."));
    const CsvTable table = ReadCsv(text);
    // An unknown header gets the message listing every accepted format; a CSV parse error is left
    // for ReadCsvImport to return as the file's error.
    if (table.ok() && !table.rows.empty() && DetectCsvFormat(table.rows.front()) == ImportFormat::Unknown)
        return failure(ImportFormat::Unknown, QString::fromLatin1(kUnknownFormat));
    return ReadCsvImport(table);
}

// Unknown, and any value outside the listed enumerators, fall through to "unknown".
QString ImportFormatName(ImportFormat format)
{
    switch (format) {
    case ImportFormat::KeePassXml:
        return QStringLiteral("KeePass 2 XML");
    case ImportFormat::KeePassXcCsv:
        return QStringLiteral("KeePassXC CSV");
    case ImportFormat::BitwardenCsv:
        return QStringLiteral("Bitwarden CSV");
    case ImportFormat::BitwardenJson:
        return QStringLiteral("Bitwarden JSON");
    case ImportFormat::FirefoxCsv:
        return QStringLiteral("Firefox passwords CSV");
    case ImportFormat::ChromiumCsv:
        return QStringLiteral("Chromium passwords CSV");
    case ImportFormat::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}
