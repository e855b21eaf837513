/*
 * Checks ReadCsv against a table of inputs, then its bounds and unclosed quotes, then that text
 * built by CsvField reads back to the same values.
 */
#include "exchange/csv_reader.h"

#include <gtest/gtest.h>

namespace {

struct CsvCase {
    const char* text;
    std::vector<QStringList> rows;
};

TEST(CsvReader, ReadsWhatRfc4180WritesAndWhatExportersDo)
{
    // Blank lines are dropped rather than read as empty rows, while a quoted empty field still
    // makes a one-field row. A quote inside an unquoted field is kept, and text after a closing
    // quote is joined to the field.
    const std::vector<CsvCase> cases = {
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"\"x,y\",\"say \"\"hi\"\"\"\n", {{"x,y", "say \"hi\""}}},
        {"\"two\r\nlines\",z\n", {{"two\r\nlines", "z"}}},
        {"a,,\n", {{"a", "", ""}}},
        {"\n\na\n\n", {{"a"}}},
        {"\"\"\n", {{""}}},
        {"ab\"c,d\n", {{"ab\"c", "d"}}},
        {"\"ab\"c,d\n", {{"abc", "d"}}},
    };
    for (const CsvCase& c : cases) {
        const CsvTable table = ReadCsv(QString::fromUtf8(c.text));
        ASSERT_TRUE(table.ok()) << c.text;
        EXPECT_EQ(table.rows, c.rows) << c.text;
    }
}

TEST(CsvReader, BoundsAndUnclosedQuotesAreErrors)
{
    EXPECT_FALSE(ReadCsv(u"\"open").ok());
    // MaxCsvFields + 1 commas on one line make more fields than the bound allows.
    EXPECT_FALSE(ReadCsv(QString(MaxCsvFields + 1, QLatin1Char(','))).ok());
    QString many;
    for (int i = 0; i <= MaxCsvRows; ++i)
        many += QStringLiteral("a\n");
    EXPECT_FALSE(ReadCsv(many).ok());
}

TEST(CsvReader, FieldWrittenByCsvFieldReadsBack)
{
    const QString value = QStringLiteral("a \"quoted\", two\nlines");
    const CsvTable table = ReadCsv(CsvField(value) + QLatin1Char(',') + CsvField(QString()));
    ASSERT_TRUE(table.ok());
    EXPECT_EQ(table.rows, (std::vector<QStringList>{{value, QString()}}));
}

} // namespace
