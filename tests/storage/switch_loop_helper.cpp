// Switches a data folder's protection on and off, as the program does, until
// it is killed:
//   <folder> <password A> <password B>
// The folder is opened as at start, with whichever of the two passwords
// opens it. Then, in turn: a save of the other of two contents (which keeps
// a version), and the next switch: a plain folder is protected with its
// entry password; a protected one gets the other password; then it is made
// plain again. Prints "ready" once, "." after each save and "p", "k", "u"
// after each switch on, change of password and switch off.
// The keys are stretched at the least cost libsodium allows: the steps of a
// switch are the same at any cost.

#include "storage/file_read.h"
#include "storage/folder_protection.h"
#include "storage/item_store.h"
#include "storage/protected_file.h"
#include "storage/settings_file.h"

#include "crash_contents.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr ProtectionCost kCheap{1, 8};

[[noreturn]] void fail(const std::string& text)
{
    std::fprintf(stderr, "switch failed: %s\n", text.c_str());
    std::exit(2);
}

void say(char c)
{
    if (::write(1, &c, 1) != 1)
        std::exit(1);
}

class Sink : public MessageSink {
public:
    // What a switch tells is part of the run; what only a fault or another
    // program could cause stops it.
    void inform(const std::string& text) override
    {
        for (const char* fault : {"changed by another program", "held other data", "could not be read in full",
                                  "Open InfoFile error", "does not exist", "could not be removed",
                                  "could not be kept"}) {
            if (text.find(fault) != std::string::npos)
                fail(text);
        }
        // Versions left under a password that no longer opens them.
        if (text.find("could not be") != std::string::npos || text.find("stay under") != std::string::npos)
            std::fprintf(stderr, "note: %s\n", text.c_str());
    }
    void error(const std::string& text) override { fail(text); }
};

std::shared_ptr<const ProtectionKey> keyFor(const std::string& password)
{
    std::shared_ptr<const ProtectionKey> key = ProtectionKey::make(password, kCheap).key;
    if (!key)
        fail("no key");
    return key;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <folder> <password A> <password B>\n", argv[0]);
        return 1;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const std::string passwords[2] = {argv[2], argv[3]};
    const auto first = storage_test::crashContents(0, storage_test::kSwitchItems);
    const auto second = storage_test::crashContents(1, storage_test::kSwitchItems);
    Sink sink;

    std::string password;
    ItemStore store(PlainInfoFilePath(dir));
    if (FolderIsProtected(dir)) {
        const FileReadResult read = ReadRegularFile(ProtectedInfoFilePath(dir), MaxStoredInfoFileBytes);
        for (const std::string& candidate : passwords) {
            OpenResult opened = ProtectedFile::open(read.bytes, candidate);
            if (opened.status != OpenStatus::Opened)
                continue;
            password = candidate;
            const auto key = FinishInterruptedSwitch(dir, opened.bytes, password, std::move(opened.key), sink);
            if (key)
                store.useFile(ProtectedInfoFilePath(dir), key);
        }
        if (password.empty())
            fail("neither password opens the protected file");
    } else {
        password = ReadEntryPassword(dir).value_or("");
        if (password != passwords[0] && password != passwords[1])
            fail("the settings hold neither password");
    }
    if (store.load(sink) != InfoReadStatus::Complete)
        fail("the info file was not read in full");
    const ItemTables* next = FormatInfoFile(store.tables()) == FormatInfoFile(*first) ? second.get() : first.get();

    say('r'), say('e'), say('a'), say('d'), say('y'), say('\n');
    bool changed = false;
    for (;;) {
        if (!store.replaceAll(*next, sink).saved)
            fail("the save failed");
        next = next == first.get() ? second.get() : first.get();
        say('.');
        if (!store.isProtected()) {
            if (!ProtectFolder(store, dir, keyFor(password), sink))
                fail("protecting failed");
            changed = false;
            say('p');
        } else if (!changed) {
            password = password == passwords[0] ? passwords[1] : passwords[0];
            if (!ChangeFolderKey(store, dir, keyFor(password), sink))
                fail("the change of password failed");
            changed = true;
            say('k');
        } else {
            if (!UnprotectFolder(store, dir, password, sink))
                fail("unprotecting failed");
            say('u');
        }
    }
}
