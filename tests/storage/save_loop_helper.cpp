// Saves the info file given on the command line, as the program does.
//   <info file> <0 or 1>          saves the two contents of crash_contents.h
//                                  in turn, starting with the one named,
//                                  until it is killed
//   <info file> <0 or 1> load     reads the file first, as at start (a
//                                  damaged file is then kept aside)
//   <info file> <0 or 1> once     one save, then ends
//   <info file> <0 or 1> load-once  both
//   ... versions                   keeps earlier versions beside the file
// Prints "ready" once before the first save and one "." after every save.

#include "storage/info_file.h"
#include "storage/version_history.h"

#include "crash_contents.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
class ExitOnProblem : public MessageSink {
public:
    void inform(const std::string& text) override
    {
        // Reading a damaged file and keeping it aside are told; they are
        // part of the run, not a failure.
        if (text.rfind("The info file could not be read in full", 0) == 0 || !saving)
            return;
        fail(text);
    }
    void error(const std::string& text) override { fail(text); }
    bool saving = false;

private:
    [[noreturn]] static void fail(const std::string& text)
    {
        std::fprintf(stderr, "save failed: %s\n", text.c_str());
        std::exit(2);
    }
};
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <info file> <0 or 1> [load|once]\n", argv[0]);
        return 1;
    }
    const int start = std::atoi(argv[2]) == 1 ? 1 : 0;
    const char* mode = argc > 3 ? argv[3] : "";
    const auto first = storage_test::crashContents(start);
    const auto second = storage_test::crashContents(1 - start);
    ExitOnProblem sink;
    InfoFile file(QString::fromLocal8Bit(argv[1]));
    VersionHistory history(QString::fromLocal8Bit(argv[1]));
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "versions") == 0)
            file.keepVersionsIn(&history);
    }
    if (std::strstr(mode, "load") != nullptr) {
        auto tables = std::make_unique<ItemTables>();
        file.load(*tables, sink);
    }
    sink.saving = true;
    if (::write(1, "ready\n", 6) != 6)
        return 1;
    if (std::strstr(mode, "once") != nullptr)
        return file.save(*first, sink) ? 0 : 2;
    for (;;) {
        for (const ItemTables* tables : {first.get(), second.get()}) {
            file.save(*tables, sink);
            if (::write(1, ".", 1) != 1)
                return 1;
        }
    }
}
