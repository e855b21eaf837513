/*
 * Pins FormatExportText byte for byte. Each item becomes a block of CRLF-ended lines in table
 * order, under a fixed banner and closed by a dashed line, and the whole text always ends with the
 * closing lines, even with no items. The helpers fill the tables directly, as a file read back
 * would have them, and build each expected block piece by piece.
 */
#include "tools/export_text.h"

#include <gtest/gtest.h>

namespace {

// Written once after all blocks; a table without items yields exactly this.
const std::string closing = "=================================\r\nExported by Quillock\r\n";

// dscpLines must already carry their own CRLF ends, so an empty description puts nothing between
// the Description line and the dashes.
std::string block(const std::string& group, const std::string& title, const std::string& login,
                  const std::string& password, const std::string& url, const std::string& dscpLines)
{
    return "Cofferly Info Entries\r\n====================================\r\nGroup Name:" + group
        + "\r\nTitle:" + title + "\r\nLogin name:" + login + "\r\nPassword:" + password + "\r\nURL:"
        + url + "\r\nDescription:\r\n" + dscpLines + "--------------------------------\r\n";
}

void add(ItemTables& tables, std::string group, std::string title, std::string login, std::string password,
         std::string url, std::vector<std::string> dscp)
{
    // The count is raised before indexing, so the first item lands at index 1 and DetailCount ends
    // equal to the highest index used.
    TDetail& d = tables.Details[++tables.DetailCount];
    d.Group = std::move(group);
    d.Title = std::move(title);
    d.Login = std::move(login);
    d.Password = std::move(password);
    d.URL = std::move(url);
    d.Dscp = std::move(dscp);
}

TEST(ExportText, NoItemsGivesOnlyTheClosingLines)
{
    // A group with no items writes nothing, so groups only appear through their items.
    ItemTables tables;
    tables.Groups[0] = "Mail";
    tables.GroupCount = 1;
    EXPECT_EQ(FormatExportText(tables), closing);
}

TEST(ExportText, OneItemByteForByte)
{
    ItemTables tables;
    // Blanks around the title and inside the password are kept as they are, and an empty
    // description line still gives its own CRLF.
    add(tables, "Mail", " Web mail ", "anna", "p@ss word", "https://mail.example/", {"line one", "", "line three"});
    EXPECT_EQ(FormatExportText(tables),
              "Cofferly Info Entries\r\n"
              "====================================\r\n"
              "Group Name:Mail\r\n"
              "Title: Web mail \r\n"
              "Login name:anna\r\n"
              "Password:p@ss word\r\n"
              "URL:https://mail.example/\r\n"
              "Description:\r\n"
              "line one\r\n"
              "\r\n"
              "line three\r\n"
              "--------------------------------\r\n"
              "=================================\r\n"
              "Exported by Quillock\r\n");
}

TEST(ExportText, ThreeItemsInTableOrderEachWithItsOwnGroup)
{
    ItemTables tables;
    add(tables, "Mail", "A", "", "1", "", {});
    add(tables, "Bank", "B", "bob", "2", "b.example", {"x"});
    // Raw high bytes pass through unchanged, in the password and in the description alike.
    add(tables, "Mail", "C", "carl", "\xe9t\xe9", "", {"\xff raw"});
    EXPECT_EQ(FormatExportText(tables),
              block("Mail", "A", "", "1", "", "") + block("Bank", "B", "bob", "2", "b.example", "x\r\n")
                  + block("Mail", "C", "carl", "\xe9t\xe9", "", "\xff raw\r\n") + closing);
}

} // namespace
