/*
 * Tests for IniDocument, which holds INI text as bytes, reads a value by section and name, and
 * writes values back into the same bytes. Written names and values must come back byte for byte,
 * with no trimming, quoting or comment handling. A write must change only its own entry and keep
 * every other byte, including mixed line ends. Lookups see only the first header of a section,
 * match names with case, and a first entry lands directly under its section header.
 */
#include "storage/ini_file.h"

#include <gtest/gtest.h>

namespace {

TEST(IniDocument, NamesAndValuesComeBackByteForByte)
{
    struct Case {
        std::string section, name, value;
    };
    // Each section, name and value holds something INI readers often treat specially: '=', ';',
    // brackets, quotes, blanks at either end, control bytes or high bytes. Each must round trip
    // unchanged.
    const Case cases[] = {
        {"s", "k", "v"},
        {"s", "k", ""},
        {"s", "k", "a=b=c"},
        {"s", "k", "=leading"},
        {"s", "k", "; not a comment"},
        {"s", "k", "[not a section]"},
        {"s", "k", "\"quoted\""},
        {"s", "k", "'single'"},
        {"s", "k", "  blanks around  "},
        {"s", "k", " "},
        {"s", "k", "\t"},
        {"s", "k", "\x07\xE9\x80\xFF high"},
        {"s", " k ", "v"},
        {"s", ";k", "v"},
        {"s", "k]", "v"},
        {"s", "\"k\"", "v"},
        {"s", "\xE9\x07", "v"},
        {" s ", "k", "v"},
        {"a]b", "k", "v"},
        {"x=y", "k", "v"},
        {";s", "k", "v"},
        {"[[", "k", "v"},
        {"\xF0\x07", "k", "v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("[" + c.section + "] " + c.name + "=" + c.value);
        IniDocument document;
        document.write(c.section, c.name, c.value);
        const std::string bytes = document.bytes();
        // The new document is a header line and one entry line, each ended with CR LF.
        EXPECT_EQ(bytes, "[" + c.section + "]\r\n" + c.name + "=" + c.value + "\r\n");

        const IniDocument again(bytes);
        EXPECT_EQ(again.read(c.section, c.name), c.value);
        EXPECT_TRUE(again.sectionHasEntries(c.section));
        // Parsing the bytes and emitting them again gives the same bytes, so nothing is normalised
        // on read.
        EXPECT_EQ(again.bytes(), bytes);

        // A second write replaces the value in place.
        IniDocument changed(bytes);
        changed.write(c.section, c.name, c.value + "+" + c.value);
        EXPECT_EQ(IniDocument(changed.bytes()).read(c.section, c.name), c.value + "+" + c.value);
        // The new value is value + "+" + value, so the file grows by value.size() + 1. For
        // example, "v" becomes "v+v", adding 2 bytes, which shows no extra line or header was
        // written.
        EXPECT_EQ(changed.bytes().size(), bytes.size() + c.value.size() + 1);
    }
}

TEST(IniDocument, AWriteChangesOnlyItsEntry)
{
    // Mixed line ends, a comment, a blank line, text before any section
    // and a last line without a line end.
    const std::string before = "loose=line\r\n"
                               "; comment\n"
                               "[s]\r\n"
                               "a=1\n"
                               "k=old\r"
                               "\r\n"
                               "; between\r\n"
                               "[t]\n"
                               "k=t";
    struct Case {
        const char* name;
        std::string section, key, value;
        std::string after;
    };
    // A replaced line keeps its own line end ("k=old\r" becomes "k=new\r"). An added entry goes
    // after the last entry of its section, before the blank line, ended with CR LF. A last line
    // without a line end first gets CR LF. A new section, including the empty-named one, is
    // appended at the end.
    const Case cases[] = {
        {"replace in the first section", "s", "k", "new",
         "loose=line\r\n; comment\n[s]\r\na=1\nk=new\r\r\n; between\r\n[t]\nk=t"},
        {"replace the last line", "t", "k", "x",
         "loose=line\r\n; comment\n[s]\r\na=1\nk=old\r\r\n; between\r\n[t]\nk=x"},
        {"add after the last entry of a section", "s", "b", "2",
         "loose=line\r\n; comment\n[s]\r\na=1\nk=old\rb=2\r\n\r\n; between\r\n[t]\nk=t"},
        {"add to the last section", "t", "z", "9",
         "loose=line\r\n; comment\n[s]\r\na=1\nk=old\r\r\n; between\r\n[t]\nk=t\r\nz=9\r\n"},
        {"add a section", "u", "k", "v",
         "loose=line\r\n; comment\n[s]\r\na=1\nk=old\r\r\n; between\r\n[t]\nk=t\r\n[u]\r\nk=v\r\n"},
        {"the key before any section is not in a section", "", "loose", "v",
         "loose=line\r\n; comment\n[s]\r\na=1\nk=old\r\r\n; between\r\n[t]\nk=t\r\n[]\r\nloose=v\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument document(before);
        EXPECT_EQ(document.bytes(), before);
        document.write(c.section, c.key, c.value);
        EXPECT_EQ(document.bytes(), c.after);
        EXPECT_EQ(IniDocument(c.after).read(c.section, c.key), c.value);
    }
}

TEST(IniDocument, ReadsOnlyEntriesOfTheirOwnSection)
{
    // Sections named s and S, a header with a trailing blank and a repeated [s] header are mixed
    // in to test which lines belong to which section.
    const IniDocument document("k=before any section\r\n"
                               "[empty]\r\n"
                               "; only a comment\r\n"
                               "no equals sign\r\n"
                               "[s]\r\n"
                               "k=first\r\n"
                               "k=second\r\n"
                               "K=upper\r\n"
                               "[S]\r\n"
                               "k=other case\r\n"
                               "[s] \r\n"
                               "x=not a header above\r\n"
                               "[s]\r\n"
                               "late=in a repeated section\r\n");
    struct Case {
        std::string section, name;
        std::optional<std::string> value;
    };
    // For duplicate keys the first one wins. Names and sections match with case. The line "[s] "
    // is not a header, so x stays in section S. The repeated [s] is not searched, and the line
    // before any section is not in section "".
    const Case cases[] = {
        {"s", "k", "first"},
        {"s", "K", "upper"},
        {"S", "k", "other case"},
        {"empty", "k", std::nullopt},
        {"", "k", std::nullopt},
        {"s", "missing", std::nullopt},
        {"nowhere", "k", std::nullopt},
        {"empty", "; only a comment", std::nullopt},
        {"S", "x", "not a header above"},
        {"s", "late", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(document.read(c.section, c.name), c.value) << c.section << "/" << c.name;

    // A section holding only a comment and a line without '=' counts as having no entries.
    EXPECT_FALSE(document.sectionHasEntries("empty"));
    EXPECT_FALSE(document.sectionHasEntries("nowhere"));
    EXPECT_TRUE(document.sectionHasEntries("s"));
    EXPECT_TRUE(document.sectionHasEntries("S"));
}

TEST(IniDocument, ASectionWithoutEntriesGetsItsFirstEntryUnderItsHeader)
{
    struct Case {
        std::string before, after;
    };
    // A header without a line end is ended with CR LF before the entry. The entry goes right under
    // the header, ahead of any comment. An empty document gets a new header. Loose text with no
    // section is ended and followed by a new section.
    const Case cases[] = {
        {"[s]", "[s]\r\nk=v\r\n"},
        {"[s]\n", "[s]\nk=v\r\n"},
        {"[s]\r\n; note\r\n[t]\r\n", "[s]\r\nk=v\r\n; note\r\n[t]\r\n"},
        {"", "[s]\r\nk=v\r\n"},
        {"junk", "junk\r\n[s]\r\nk=v\r\n"},
    };
    for (const auto& c : cases) {
        IniDocument document(c.before);
        EXPECT_FALSE(document.sectionHasEntries("s"));
        document.write("s", "k", "v");
        EXPECT_EQ(document.bytes(), c.after) << c.before;
        EXPECT_TRUE(IniDocument(document.bytes()).sectionHasEntries("s"));
    }
}

} // namespace
