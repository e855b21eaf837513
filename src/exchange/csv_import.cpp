/*
 * Turns a parsed CSV table into an ImportedFile. ReadCsvImport takes the first row as the header,
 * strips a leading byte order mark from it, lets DetectCsvFormat pick a format by which column
 * names are present, and sets that format's default group. Each later row is wrapped in a Row,
 * which looks values up by column name through the shared Columns, and is handed to the one
 * per-format function that fills an ImportedEntry. Those functions only copy values and tag extras
 * with an ImportRule; what is kept, left out or refused is decided when the entries are mapped.
 */
#include "exchange/csv_import.h"

#include <QUrl>

namespace {

// Looks columns up by exact, case-sensitive name; of gives the position of the first column with
// that name or -1, so a repeated name always resolves to its first occurrence.
struct Columns {
    QStringList header;
    int of(const char* name) const { return int(header.indexOf(QLatin1String(name))); }
    // True only if every listed name is present; extra columns, in any order, are allowed.
    bool has(std::initializer_list<const char*> names) const
    {
        for (const char* name : names) {
            if (of(name) < 0)
                return false;
        }
        return true;
    }
};

// A row's value in a named column; empty when the row is short or the
// column absent.
struct Row {
    // Both members are references, so a Row must not outlive the header and the table row it was
    // built from; ReadCsvImport keeps both alive for each loop pass.
    const Columns& columns;
    const QStringList& fields;
    QString operator[](const char* name) const
    {
        const int i = columns.of(name);
        return i >= 0 && i < fields.size() ? fields[i] : QString();
    }
};

// Falls back to the whole string when Qt finds no host, so an address that does not parse as a URL
// with a host still gives a title.
QString hostOf(const QString& url)
{
    const QString host = QUrl(url).host();
    return host.isEmpty() ? url : host;
}

// Splits on every slash with no escaping, so a group name that itself holds a slash becomes two
// levels. An empty path gives an empty list, which later means the file's default group.
QStringList splitPath(const QString& path, bool dropRoot)
{
    if (path.isEmpty())
        return {};
    // With dropRoot, "Root/Email/Work" gives Email and Work, while a lone "Root" stays as it is
    // because only a path of two or more parts loses its first.
    QStringList parts = path.split(QLatin1Char('/'));
    // KeePassXC names the root first; its own entries go into a group of
    // that name, as in its XML.
    if (dropRoot && parts.size() > 1)
        parts.removeFirst();
    return parts;
}

// Icon and the two time columns are never copied: an icon other than empty or "0", or any time,
// only adds an extra with empty name and value, so that the mapping can report those fields as
// left out.
void keePassXcEntry(const Row& row, ImportedEntry& entry)
{
    entry.groupPath = splitPath(row["Group"], true);
    entry.title = row["Title"];
    entry.username = row["Username"];
    entry.password = row["Password"];
    entry.url = row["URL"];
    entry.notes = row["Notes"];
    if (!row["TOTP"].isEmpty())
        entry.extras.push_back({ImportRule::Totp, QStringLiteral("TOTP"), row["TOTP"]});
    const QString icon = row["Icon"];
    if (!icon.isEmpty() && icon != QLatin1String("0"))
        entry.extras.push_back({ImportRule::Appearance, QString(), QString()});
    if (!row["Last Modified"].isEmpty() || !row["Created"].isEmpty())
        entry.extras.push_back({ImportRule::Times, QString(), QString()});
}

// A type other than "login" still has its fields read; the entry is only marked as a problem, so
// the mapping refuses it whole and reports the type as the detail.
void bitwardenEntry(const Row& row, ImportedEntry& entry)
{
    entry.groupPath = splitPath(row["folder"], false);
    entry.title = row["name"];
    entry.notes = row["notes"];
    const QString type = row["type"];
    if (type != QLatin1String("login")) {
        entry.problem = true;
        entry.problemRule = ImportRule::NotALogin;
        entry.problemDetail = type;
    }
    entry.username = row["login_username"];
    entry.password = row["login_password"];
    // Several addresses stand in one column, separated by commas.
    const QStringList uris = row["login_uri"].split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Example: "a.com,b.com,,c.com" gives url a.com and two MoreUrls extras, b.com and c.com,
    // since empty pieces are skipped.
    for (int i = 0; i < uris.size(); ++i) {
        if (i == 0)
            entry.url = uris[i];
        else
            entry.extras.push_back({ImportRule::MoreUrls, QString(), uris[i]});
    }
    if (!row["login_totp"].isEmpty())
        entry.extras.push_back({ImportRule::Totp, QStringLiteral("TOTP"), row["login_totp"]});
    // Custom fields: one "name: value" per line.
    const QString fields = row["fields"];
    for (const QString& line : fields.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Splits at the first ": " only, so "PIN: 12: 34" gives name "PIN" and value "12: 34"; a
        // line without it becomes a field name with an empty value.
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        if (colon < 0)
            entry.extras.push_back({ImportRule::CustomField, line, QString()});
        else
            entry.extras.push_back({ImportRule::CustomField, line.left(colon), line.mid(colon + 2)});
    }
    // The favourite or re-prompt flag is recorded only as an Appearance extra for the report; its
    // value is not kept.
    if (row["favorite"] == QLatin1String("1") || row["reprompt"] == QLatin1String("1"))
        entry.extras.push_back({ImportRule::Appearance, QString(), QString()});
}

// This format has no title column, so the title is the host of the address.
void firefoxEntry(const Row& row, ImportedEntry& entry)
{
    entry.url = row["url"];
    entry.title = hostOf(entry.url);
    entry.username = row["username"];
    entry.password = row["password"];
    if (!row["httpRealm"].isEmpty())
        entry.extras.push_back({ImportRule::CustomField, QStringLiteral("HTTP realm"), row["httpRealm"]});
    const QString form = row["formActionOrigin"];
    // The form address becomes a further URL only when it differs from the page address, so an
    // identical one is not listed twice.
    if (!form.isEmpty() && form != entry.url)
        entry.extras.push_back({ImportRule::MoreUrls, QString(), form});
    if (!row["timeCreated"].isEmpty() || !row["timeLastUsed"].isEmpty() || !row["timePasswordChanged"].isEmpty())
        entry.extras.push_back({ImportRule::Times, QString(), QString()});
}

void chromiumEntry(const Row& row, ImportedEntry& entry)
{
    entry.url = row["url"];
    // A blank name column falls back to the host of the address.
    entry.title = row["name"].isEmpty() ? hostOf(entry.url) : row["name"];
    entry.username = row["username"];
    entry.password = row["password"];
    entry.notes = row["note"];
}

} // namespace

// The first match wins, so the order of the tests matters: a header holding every FirefoxCsv name
// plus "name" is FirefoxCsv, and the four-name ChromiumCsv test, the loosest, comes last.
ImportFormat DetectCsvFormat(const QStringList& header)
{
    const Columns c{header};
    if (c.has({"Group", "Title", "Username", "Password", "URL", "Notes"}))
        return ImportFormat::KeePassXcCsv;
    if (c.has({"folder", "type", "name", "notes", "login_uri", "login_username", "login_password"}))
        return ImportFormat::BitwardenCsv;
    if (c.has({"url", "username", "password", "httpRealm", "formActionOrigin"}))
        return ImportFormat::FirefoxCsv;
    if (c.has({"name", "url", "username", "password"}))
        return ImportFormat::ChromiumCsv;
    return ImportFormat::Unknown;
}

ImportedFile ReadCsvImport(const CsvTable& table)
{
    ImportedFile file;
    // A parse error from ReadCsv is passed on unchanged, with format left at its default.
    if (!table.ok()) {
        file.error = table.error;
        return file;
    }
    if (table.rows.empty()) {
        file.error = QStringLiteral("The file is empty.");
        return file;
    }
    Columns columns{table.rows.front()};
    // A byte order mark may stand before the first name.
    if (!columns.header.isEmpty() && columns.header.first().startsWith(QChar(0xFEFF)))
        columns.header.first().remove(0, 1);
    file.format = DetectCsvFormat(columns.header);
    // An unknown header stops here, which is why the per-row switch below can send every remaining
    // case to chromiumEntry.
    switch (file.format) {
    case ImportFormat::KeePassXcCsv:
        file.defaultGroup = QStringLiteral("Root");
        break;
    case ImportFormat::BitwardenCsv:
        file.defaultGroup = QStringLiteral("No Folder");
        break;
    case ImportFormat::FirefoxCsv:
        file.defaultGroup = QStringLiteral("Firefox");
        break;
    case ImportFormat::ChromiumCsv:
        file.defaultGroup = QStringLiteral("Chromium");
        break;
    default:
        file.error = QStringLiteral("The first line of the file names columns that no known keeper writes.");
        return file;
    }
    // The header row is not an entry, hence the minus one; the limit is checked before any row is
    // read, so an oversized file yields no partial list.
    if (int(table.rows.size()) - 1 > MaxImportedEntries) {
        file.error = QStringLiteral("The file holds more than %1 entries.").arg(MaxImportedEntries);
        return file;
    }
    // Rows shorter than the header are accepted: Row returns empty strings for missing columns,
    // and fields beyond the header are ignored.
    for (size_t r = 1; r < table.rows.size(); ++r) {
        const Row row{columns, table.rows[r]};
        ImportedEntry entry;
        switch (file.format) {
        case ImportFormat::KeePassXcCsv:
            keePassXcEntry(row, entry);
            break;
        case ImportFormat::BitwardenCsv:
            bitwardenEntry(row, entry);
            break;
        case ImportFormat::FirefoxCsv:
            firefoxEntry(row, entry);
            break;
        default:
            chromiumEntry(row, entry);
            break;
        }
        file.entries.push_back(std::move(entry));
    }
    return file;
}
