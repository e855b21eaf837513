// Writes seeds for the folder fuzzer that a mutation would hardly find:
// files at the 500-group and 2500-item limits and just past them, and the
// old settings layout.

#include "folder_input.h"

#include "storage/info_file.h"
#include "storage/scrambler.h"

#include <fstream>
#include <memory>
#include <string>

namespace {

std::string settingsOldLayout()
{
    return ScrambleString(FileScramblerKey(), "old password") + "\r\nignored\r\n";
}

std::string settingsIni()
{
    const auto s = [](const char* t) { return ScrambleString(FileScramblerKey(), t); };
    return "[" + s("PeiZhi") + "]\r\n" + s("mima") + "=" + s("pw") + "\r\n";
}

std::string infoWith(int groups, int items)
{
    auto tables = std::make_unique<ItemTables>();
    for (int g = 0; g < groups && g < MaxGroups; ++g)
        AppendGroup(*tables, "g" + std::to_string(g));
    for (int i = 0; i < items && i < MaxDetails; ++i) {
        TDetail d;
        d.Title = "t";
        d.Login = "l";
        d.Password = "p";
        AppendDetail(*tables, d, 0, i);
    }
    std::string bytes = FormatInfoFile(*tables);
    // Past the limits: one more group, or one more item in the last group.
    const auto line = [](const char* t) { return ScrambleString(FileScramblerKey(), t) + "\r\n"; };
    if (groups > MaxGroups)
        bytes += line("<Group=over>") + line("</Group>");
    if (items > MaxDetails)
        bytes += line("<Group=over>") + line("<Title=t>") + line("<Login=l>") + line("<Password=p>")
            + line("<URL=>") + line("<Dscp>") + line("</Dscp>") + line("</Group>");
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    const std::string folder = argv[1];
    const struct {
        const char* name;
        std::string settings, info;
    } seeds[] = {
        {"limit_groups", settingsIni(), infoWith(MaxGroups, 0)},
        {"past_limit_groups", settingsOldLayout(), infoWith(MaxGroups + 1, 0)},
        {"limit_items", settingsIni(), infoWith(1, MaxDetails)},
        {"past_limit_items", settingsOldLayout(), infoWith(1, MaxDetails + 1)},
        {"starting_file", settingsOldLayout(), StartingInfoFile()},
    };
    for (const auto& seed : seeds) {
        std::ofstream out(folder + "/" + seed.name, std::ios::binary);
        out << JoinFolderInput(seed.settings, seed.info);
        if (!out)
            return 1;
    }
    return 0;
}
