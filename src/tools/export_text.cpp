/*
 * Builds the export text record by record, each line being a label, its value and CR LF.
 */
#include "tools/export_text.h"

namespace {

void line(std::string& out, const char* label, const std::string& value = std::string())
{
    out += label;
    out += value;
    out += "\r\n";
}

} // namespace

std::string FormatExportText(const ItemTables& tables)
{
    std::string out;
    // Details is read from index 1 to DetailCount inclusive; with a count of zero only the two
    // closing lines are written.
    for (int i = 1; i <= tables.DetailCount; ++i) {
        const TDetail& d = tables.Details[i];
        line(out, "Cofferly Info Entries");
        line(out, "====================================");
        line(out, "Group Name:", d.Group);
        line(out, "Title:", d.Title);
        line(out, "Login name:", d.Login);
        line(out, "Password:", d.Password);
        line(out, "URL:", d.URL);
        line(out, "Description:");
        for (const std::string& dscp : d.Dscp)
            line(out, "", dscp);
        line(out, "--------------------------------");
    }
    line(out, "=================================");
    line(out, "Exported by Quillock");
    return out;
}
