// The item store's verbs on a real folder, in the order and with the values
// the input gives, with faults put in the folder's way between them, and
// the folder's lock taken over odd files at its name.
//
// After each verb: a refused verb changed nothing; a verb that saved left a
// file that a fresh load reads back as the store holds it; a save fails only
// when a fault stood in its way, and then the file still reads as the last
// save left it. The lock is taken, or refused with advice, at once.

#include "fuzz_support.h"

#include "storage/folder_lock.h"
#include "storage/info_file.h"
#include "storage/item_rules.h"
#include "storage/item_store.h"
#include "storage/version_history.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Names the line of the check that failed: the stack of an inlined check
// does not.
void check(bool condition, int line = __builtin_LINE())
{
    if (condition)
        return;
    std::fprintf(stderr, "item_store_fuzzer.cpp:%d: check failed\n", line);
    std::abort();
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    QFile file(QString::fromStdString(path.string()));
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Empties the folder, whatever the last input left in it.
void clearFolder(const fs::path& folder)
{
    ::chmod(folder.c_str(), 0700);
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
            ::chmod(entry.path().c_str(), 0700);
        fs::remove_all(entry.path(), ignored);
    }
}

std::string field(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange<int>(0, 63)) {
    case 0:
        return {};
    case 1: // at the length limit, or just over it
        return std::string(MaxFieldBytes + in.ConsumeIntegralInRange<size_t>(0, 1), 'x');
    default:
        return in.ConsumeRandomLengthString(48);
    }
}

ItemFields fields(FuzzedDataProvider& in)
{
    ItemFields f{field(in), field(in), field(in), field(in), {}};
    for (int n = in.ConsumeIntegralInRange<int>(0, 4); n > 0; --n)
        f.Dscp.push_back(field(in));
    return f;
}

// With ITEM_STORE_FUZZER_TRACE set, a run tells its steps and messages: for
// reading a crash.
const bool tracing = std::getenv("ITEM_STORE_FUZZER_TRACE") != nullptr;

class TracingSink : public MessageSink {
public:
    void inform(const std::string& text) override { trace("inform", text); }
    void error(const std::string& text) override { trace("error", text); }

    static void trace(const char* what, const std::string& text)
    {
        if (tracing)
            std::fprintf(stderr, "  %s: %.300s\n", what, text.c_str());
    }
};

bool sameRecord(const TDetail& x, const TDetail& y)
{
    return x.Title == y.Title && x.Login == y.Login && x.Password == y.Password && x.URL == y.URL
        && x.Group == y.Group && x.Dscp == y.Dscp && x.NodeCode == y.NodeCode;
}

// The same groups, each with the same items in the same order. The file
// keeps the items group by group, so a fresh load may number the records
// otherwise than the store, whose new items go at the end.
bool sameContent(const ItemTables& a, const ItemTables& b)
{
    if (a.GroupCount != b.GroupCount || a.DetailCount != b.DetailCount)
        return false;
    const auto inA = RecordsByGroup(a);
    const auto inB = RecordsByGroup(b);
    if (inA.size() != inB.size())
        return false;
    for (size_t g = 0; g < inA.size(); ++g) {
        if (a.Groups[g] != b.Groups[g] || inA[g].size() != inB[g].size())
            return false;
        for (size_t p = 0; p < inA[g].size(); ++p) {
            if (!sameRecord(a.Details[inA[g][p]], b.Details[inB[g][p]]))
                return false;
        }
    }
    return true;
}

// sameContent, telling in a trace where the tables part.
bool same(const ItemTables& a, const ItemTables& b)
{
    if (sameContent(a, b))
        return true;
    if (!tracing)
        return false;
    std::fprintf(stderr, "  groups %d/%d, items %d/%d\n", a.GroupCount, b.GroupCount, a.DetailCount,
                 b.DetailCount);
    for (int i = 1; i <= std::min(a.DetailCount, b.DetailCount); ++i) {
        const TDetail& x = a.Details[i];
        const TDetail& y = b.Details[i];
        if (!sameRecord(x, y))
            std::fprintf(stderr, "  record %d: \"%.80s\" in \"%.40s\" at %d, \"%.80s\" in \"%.40s\" at %d\n", i,
                         x.Title.c_str(), x.Group.c_str(), x.NodeCode, y.Title.c_str(), y.Group.c_str(),
                         y.NodeCode);
    }
    return false;
}

enum class LockName {
    Nothing,
    Empty,
    Junk,
    DanglingLink,
    LoopingLink,
    LinkToZero,
    LinkToFifo,
    Fifo,
    Folder,
    kMaxValue = Folder,
};

// Puts an odd file at the lock's name and takes the lock: never a wait, and
// for what cannot serve as a lock, advice naming the file.
void takeLock(FuzzedDataProvider& in, const fs::path& folder, std::unique_ptr<DataFolderLock>& held)
{
    held.reset();
    const fs::path name = folder / DataFolderLockFileName;
    std::error_code ignored;
    fs::remove_all(name, ignored);
    const auto kind = in.ConsumeEnum<LockName>();
    switch (kind) {
    case LockName::Nothing:
        break;
    case LockName::Empty:
        writeBytes(name, {});
        break;
    case LockName::Junk:
        writeBytes(name, in.ConsumeRandomLengthString(64));
        break;
    case LockName::DanglingLink:
        check(::symlink("no-such-file", name.c_str()) == 0);
        break;
    case LockName::LoopingLink:
        check(::symlink(DataFolderLockFileName, name.c_str()) == 0);
        break;
    case LockName::LinkToZero:
        check(::symlink("/dev/zero", name.c_str()) == 0);
        break;
    case LockName::LinkToFifo:
    case LockName::Fifo: {
        const fs::path fifo = kind == LockName::Fifo ? name : folder / "fifo";
        fs::remove(fifo, ignored);
        check(::mkfifo(fifo.c_str(), 0600) == 0);
        if (kind == LockName::LinkToFifo)
            check(::symlink(fifo.c_str(), name.c_str()) == 0);
        break;
    }
    case LockName::Folder:
        check(::mkdir(name.c_str(), 0700) == 0);
        break;
    }
    const QString dir = QString::fromStdString(folder.string());
    auto lock = std::make_unique<DataFolderLock>(dir);
    const DataFolderLock::Outcome outcome = lock->tryTake();
    // The lock is on the folder itself: whatever stands at an earlier
    // version's lock name never keeps it. What no lock can be (a FIFO, a
    // folder) is left alone, never opened; the rest is cleared away.
    check(outcome == DataFolderLock::Outcome::Taken && lock->isTaken());
    struct stat st {};
    const bool there = ::lstat(name.c_str(), &st) == 0;
    if (kind == LockName::Fifo || kind == LockName::Folder)
        check(there && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode));
    else
        check(!there);
    fs::remove_all(name, ignored);
    DataFolderLock second(dir);
    check(second.tryTake() == DataFolderLock::Outcome::HeldByOther);
    if (in.ConsumeBool())
        lock.reset();
    else
        held = std::move(lock); // kept while the verbs go on
}

enum class Fault { None, ReadOnlyFolder, ReadOnlyFile, FolderAtInfo, FileAtVersions, kMaxValue = FileAtVersions };

class Run {
public:
    Run(const fs::path& folder, FuzzedDataProvider& in)
        : folder_(folder)
        , info_(folder / InfoFile::FileName)
        , in_(in)
    {
    }

    void go()
    {
        if (in_.ConsumeBool())
            writeBytes(info_, in_.ConsumeRandomLengthString(4096));
        ItemStore store(QString::fromStdString(info_.string()), [this] { return now_ += 997; });
        store_ = &store;
        store.load(sink_);
        *saved_ = store.tables();
        // The first save of a damaged file keeps it aside: only from there on
        // does the file read back as the store holds it.
        bool savedOnce = false;
        for (int steps = 0; in_.remaining_bytes() > 0 && steps < 64; ++steps) {
            *before_ = store.tables();
            const int op = in_.ConsumeIntegralInRange<int>(0, 10);
            TracingSink::trace("step", std::to_string(op) + ", fault " + std::to_string(int(fault_)));
            if (op == 8) {
                setFault(in_.ConsumeEnum<Fault>());
                continue;
            }
            if (op == 9) {
                setFault(Fault::None); // the odd files need a folder that takes them
                takeLock(in_, folder_, lock_);
                continue;
            }
            if (op == 10) {
                // Reloading shows what the last save wrote.
                const InfoReadStatus status = store.load(sink_);
                if (savedOnce && fault_ == Fault::None)
                    check(status == InfoReadStatus::Complete && same(store.tables(), *saved_));
                continue;
            }
            StoreOutcome outcome = verb(op);
            if (!outcome) {
                check(SameTables(*before_, store.tables())); // not even the order of the records
                continue;
            }
            if (outcome.saved) {
                savedOnce = true;
                *saved_ = store.tables();
                again_->clear();
                InfoFile reread(QString::fromStdString(info_.string()));
                check(reread.load(*again_, sink_) == InfoReadStatus::Complete);
                check(same(store.tables(), *again_));
            } else {
                check(fault_ != Fault::None);
                if (savedOnce && (fault_ == Fault::ReadOnlyFolder || fault_ == Fault::ReadOnlyFile)) {
                    again_->clear();
                    InfoFile reread(QString::fromStdString(info_.string()));
                    check(reread.load(*again_, sink_) == InfoReadStatus::Complete);
                    check(same(*saved_, *again_));
                }
            }
        }
        setFault(Fault::None);
        lock_.reset();
        store_ = nullptr;
    }

private:
    int group() { return in_.ConsumeIntegralInRange<int>(-1, store_->groupCount()); }
    int record() { return in_.ConsumeIntegralInRange<int>(0, store_->tables().DetailCount + 1); }

    StoreOutcome verb(int op)
    {
        ItemStore& store = *store_;
        switch (op) {
        case 0:
            return store.addItem(group(), fields(in_), sink_);
        case 1: {
            const int k = record();
            ItemFields f = fields(in_);
            return store.commitItem(k, f.Login, f.Password, f.URL, f.Dscp, sink_);
        }
        case 2: {
            const int k = record();
            return store.setTitle(k, field(in_), sink_);
        }
        case 3:
            return store.addGroup(field(in_), sink_);
        case 4: {
            const int g = group();
            return store.renameGroup(g, field(in_), sink_);
        }
        case 5:
            return store.deleteGroup(group(), sink_);
        case 6:
            return store.removeItem(record(), sink_);
        default: {
            StoreOutcome outcome;
            outcome.saved = store.save(sink_);
            return outcome;
        }
        }
    }

    // Undoes the last fault, then puts the new one in place. The modes stop
    // only a process that is not root.
    void setFault(Fault fault)
    {
        std::error_code ignored;
        ::chmod(folder_.c_str(), 0700);
        ::chmod(info_.c_str(), 0600);
        if (fault_ == Fault::FolderAtInfo && fs::is_directory(fs::symlink_status(info_, ignored)))
            fs::remove_all(info_, ignored);
        const fs::path versions = folder_ / VersionHistory::FolderName;
        if (fault_ == Fault::FileAtVersions && fs::is_regular_file(fs::symlink_status(versions, ignored)))
            fs::remove(versions, ignored);
        fault_ = Fault::None;
        const bool root = ::geteuid() == 0;
        switch (fault) {
        case Fault::None:
            return;
        case Fault::ReadOnlyFolder:
            if (root)
                return;
            ::chmod(folder_.c_str(), 0500);
            break;
        case Fault::ReadOnlyFile:
            if (root || ::chmod(info_.c_str(), 0400) != 0)
                return;
            break;
        case Fault::FolderAtInfo:
            if (fs::exists(fs::symlink_status(info_, ignored)) || !fs::create_directory(info_, ignored))
                return;
            break;
        case Fault::FileAtVersions:
            if (fs::exists(fs::symlink_status(versions, ignored)))
                return;
            writeBytes(versions, "not a folder");
            break;
        }
        fault_ = fault;
    }

    fs::path folder_;
    fs::path info_;
    FuzzedDataProvider& in_;
    TracingSink sink_;
    ItemStore* store_ = nullptr;
    // Made once: a fresh set of tables for every input would cost more
    // than the verbs.
    static inline ItemTables* const before_ = new ItemTables();
    static inline ItemTables* const saved_ = new ItemTables();
    static inline ItemTables* const again_ = new ItemTables();
    std::unique_ptr<DataFolderLock> lock_;
    Fault fault_ = Fault::None;
    qint64 now_ = qint64(1700000000) * 1000;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir* base = [] {
        auto* dir = new QTemporaryDir();
        // A save that can only rewrite in place keeps its copy here, never
        // in the home folder of whoever runs this.
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir->filePath(QStringLiteral("state"))));
        // libFuzzer ends with exit(): the folder goes with it.
        std::atexit([] {
            clearFolder(base->filePath(QStringLiteral("data")).toStdString());
            delete base;
        });
        return dir;
    }();
    const fs::path folder = base->filePath(QStringLiteral("data")).toStdString();
    std::error_code ignored;
    fs::create_directory(folder, ignored);
    clearFolder(folder);

    FuzzedDataProvider in(data, size);
    Run(folder, in).go();
    return 0;
}
