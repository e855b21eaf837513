/*
 * Parses CSV text in one pass: quoted says a closing quote is awaited, field collects the current
 * value, and endField and endRow move it into row and row into the table while enforcing
 * MaxCsvFields and MaxCsvRows. On an error the table comes back at once with error set and the
 * rows read so far.
 */
#include "exchange/csv_reader.h"

CsvTable ReadCsv(QStringView text)
{
    CsvTable table;
    QStringList row;
    QString field;
    bool quoted = false;      // inside a quoted field
    bool wasQuoted = false;   // the field began with a quote
    bool rowHasText = false;  // an empty line is no row
    const qsizetype n = text.size();

    auto endField = [&]() -> bool {
        if (row.size() >= MaxCsvFields) {
            table.error = QStringLiteral("A line has more than %1 fields.").arg(MaxCsvFields);
            return false;
        }
        row.append(field);
        field.clear();
        wasQuoted = false;
        return true;
    };
    auto endRow = [&]() -> bool {
        if (!endField())
            return false;
        // A truly empty line gives one empty field and no text and is skipped; a line holding only
        // a comma or only a pair of quotes is kept as a row of empty fields.
        if (rowHasText || row.size() > 1 || !row.first().isEmpty()) {
            if (int(table.rows.size()) >= MaxCsvRows) {
                table.error = QStringLiteral("The file has more than %1 lines.").arg(MaxCsvRows);
                return false;
            }
            table.rows.push_back(row);
        }
        row.clear();
        rowHasText = false;
        return true;
    };

    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a field only as its first character; once closed, wasQuoted stops it
        // reopening, so "a"b reads as ab, and ab"c keeps its quote.
        if (c == u'"' && field.isEmpty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
            rowHasText = true;
        } else if (c == u',') {
            rowHasText = true;
            if (!endField())
                return table;
        } else if (c == u'\r' || c == u'\n') {
            // CR LF is one line end, so it adds no blank line.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            if (!endRow())
                return table;
        } else {
            field += c;
            rowHasText = true;
        }
    }
    if (quoted) {
        table.error = QStringLiteral("A quoted field is not closed before the end of the file.");
        return table;
    }
    // Text after the last line break still forms a row; an error from this endRow stays in the
    // table for the caller.
    if (rowHasText || !field.isEmpty() || !row.isEmpty())
        endRow();
    return table;
}

QString CsvField(const QString& value)
{
    // Every value is quoted, even one without a comma: say "hi" becomes "say ""hi""".
    QString out = value;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}
