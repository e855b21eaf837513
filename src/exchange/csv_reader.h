#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

// Comma-separated values as RFC 4180 writes them: fields in double quotes
// may hold commas, line breaks and doubled quotes; lines end with CR LF or
// LF. Lenient where the exporters of other keepers are: a quote inside an
// unquoted field is kept as it stands.
struct CsvTable {
    std::vector<QStringList> rows;
    QString error; // empty when the text was read in full
    bool ok() const { return error.isEmpty(); }
};

// Bounded: more rows or fields per row than these are an error, not a
// larger allocation.
constexpr int MaxCsvRows = 100000;
constexpr int MaxCsvFields = 256;

CsvTable ReadCsv(QStringView text);

// One field as the readers above take it back: quoted when it needs to be.
QString CsvField(const QString& value);
