// Saves the info file given on the command line in an endless loop, with
// the two contents of crash_contents.h in turn, starting with the one named
// by the second argument (0 or 1), until it is killed. Prints "ready" once
// before the first save and one "." after every save.

#include "storage/info_file.h"

#include "crash_contents.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
class ExitOnProblem : public MessageSink {
public:
    void inform(const std::string& text) override { fail(text); }
    void error(const std::string& text) override { fail(text); }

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
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <info file> <0 or 1>\n", argv[0]);
        return 1;
    }
    const int start = std::atoi(argv[2]) == 1 ? 1 : 0;
    const auto first = storage_test::crashContents(start);
    const auto second = storage_test::crashContents(1 - start);
    ExitOnProblem sink;
    InfoFile file(QString::fromLocal8Bit(argv[1]));
    if (::write(1, "ready\n", 6) != 6)
        return 1;
    for (;;) {
        for (const ItemTables* tables : {first.get(), second.get()}) {
            file.save(*tables, sink);
            if (::write(1, ".", 1) != 1)
                return 1;
        }
    }
}
