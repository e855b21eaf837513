// Throughput of the scrambler and the cost of loading and saving a full info
// file, each beside the plain operation it cannot beat: memcpy for the
// scrambler, a plain read for the load, a plain write and fsync for the save
// (and the same with the rename that makes a save atomic). A protected
// file's unlock is set against the key stretching alone, its save against
// the plain save. The ratios are printed at the end; parse and format alone
// show where the time goes.

#include "storage/atomic_write.h"
#include "storage/info_copies.h"
#include "storage/file_read.h"
#include "storage/folder_protection.h"
#include "storage/info_file.h"
#include "storage/item_store.h"
#include "storage/protected_file.h"
#include "storage/item_tables.h"
#include "storage/scrambler.h"
#include "storage/tables_diff.h"
#include "storage/version_history.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr size_t kMiB = 1 << 20;

// Text as people type it: words, digits, punctuation, line-length runs.
std::string typicalText(size_t size)
{
    static const char* words[] = {"account", "password", "login", "the", "of", "mail", "bank",
                                  "Security", "question:", "answer", "2024-05-17", "PIN", "42",
                                  "https://www.example.com/", "user@example.org", "note", "-",
                                  "Customer", "number", "(old)", "renewed,", "card;", "x7#Kq!"};
    std::mt19937 random(1);
    std::string out;
    out.reserve(size + 32);
    while (out.size() < size) {
        out += words[random() % (sizeof(words) / sizeof(words[0]))];
        out += ' ';
    }
    out.resize(size);
    return out;
}

// Text of an 8-bit code page: mostly letters with the high bit set.
std::string highByteText(size_t size)
{
    std::mt19937 random(2);
    std::string out(size, '\0');
    for (auto& c : out)
        c = static_cast<char>(random() % 4 == 0 ? 'a' + random() % 26 : 128 + random() % 128);
    return out;
}

std::string randomWord(std::mt19937& random, size_t length, const char* alphabet)
{
    const size_t n = std::strlen(alphabet);
    std::string s;
    for (size_t i = 0; i < length; ++i)
        s += alphabet[random() % n];
    return s;
}

// A full table: 2500 items in 12 groups, each with five description lines.
std::unique_ptr<ItemTables> fullTables()
{
    std::mt19937 random(3);
    const char* lower = "abcdefghijklmnopqrstuvwxyz";
    const char* password = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789!#$%&*+-=?@";
    auto tables = std::make_unique<ItemTables>();
    const int groups = 12;
    for (int g = 0; g < groups; ++g)
        AppendGroup(*tables, "Group " + randomWord(random, 6 + random() % 8, lower));
    for (int i = 0; i < MaxDetails; ++i) {
        const int g = i % groups;
        TDetail d;
        const std::string site = randomWord(random, 5 + random() % 10, lower);
        d.Title = "My " + site + " account";
        d.Login = randomWord(random, 6 + random() % 6, lower) + "@" + site + ".com";
        d.Password = randomWord(random, 12 + random() % 8, password);
        d.URL = "https://www." + site + ".com/login?ref=" + std::to_string(i);
        d.Group = tables->Groups[g];
        d.Dscp = {"Customer number " + std::to_string(random() % 100000000),
                  "Security question: name of my first " + randomWord(random, 5, lower),
                  "Answer: " + randomWord(random, 8 + random() % 8, lower),
                  "Opened 2019-0" + std::to_string(1 + random() % 9) + "-1" + std::to_string(random() % 10)
                      + ", renewed every year",
                  "PIN for the phone line: " + std::to_string(1000 + random() % 9000)};
        AppendDetail(*tables, std::move(d), g, i / groups);
    }
    return tables;
}

class QuietSink : public MessageSink {
public:
    void inform(const std::string& text) override { throw std::runtime_error(text); }
    void error(const std::string& text) override { throw std::runtime_error(text); }
};

struct Files {
    Files()
        : tables(fullTables()), bytes(FormatInfoFile(*tables)), infoPath(dir.filePath("Info.cfb")),
          plainPath(dir.filePath("plain.bin"))
    {
        QFile file(infoPath);
        if (!dir.isValid() || !file.open(QIODevice::WriteOnly))
            throw std::runtime_error("no temporary folder");
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    QTemporaryDir dir;
    std::unique_ptr<ItemTables> tables;
    std::string bytes;
    QString infoPath, plainPath;
};

Files& files()
{
    static Files f;
    return f;
}

void BM_Memcpy(benchmark::State& state)
{
    const std::string from = typicalText(kMiB);
    std::string to(kMiB, '\0');
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kMiB);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMiB));
}
BENCHMARK(BM_Memcpy);

void BM_Scramble(benchmark::State& state, std::string (*make)(size_t))
{
    const std::string plain = make(kMiB);
    for (auto _ : state)
        benchmark::DoNotOptimize(ScrambleString(FileScramblerKey(), plain));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMiB));
}
BENCHMARK_CAPTURE(BM_Scramble, typical, typicalText);
BENCHMARK_CAPTURE(BM_Scramble, high_bytes, highByteText);

void BM_Unscramble(benchmark::State& state, std::string (*make)(size_t))
{
    const std::string scrambled = ScrambleString(FileScramblerKey(), make(kMiB));
    for (auto _ : state)
        benchmark::DoNotOptimize(UnscrambleString(FileScramblerKey(), scrambled));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMiB));
}
BENCHMARK_CAPTURE(BM_Unscramble, typical, typicalText);
BENCHMARK_CAPTURE(BM_Unscramble, high_bytes, highByteText);

void BM_PlainRead(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(files().infoPath);
    std::string buffer;
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDONLY);
        buffer.resize(files().bytes.size());
        if (fd < 0 || ::read(fd, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size()))
            state.SkipWithError("read failed");
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files().bytes.size()));
}
BENCHMARK(BM_PlainRead)->UseRealTime();

void BM_Load(benchmark::State& state)
{
    auto tables = std::make_unique<ItemTables>();
    QuietSink sink;
    InfoFile file(files().infoPath);
    for (auto _ : state) {
        // The program loads once, into empty tables.
        state.PauseTiming();
        tables->clear();
        state.ResumeTiming();
        if (file.load(*tables, sink) != InfoReadStatus::Complete || tables->DetailCount != MaxDetails)
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files().bytes.size()));
}
BENCHMARK(BM_Load)->UseRealTime();

void BM_PlainWriteFsync(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(files().plainPath);
    const std::string& bytes = files().bytes;
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())
            || ::fsync(fd) != 0)
            state.SkipWithError("write failed");
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_PlainWriteFsync)->UseRealTime();

// The same write and fsync to a new file, then a rename over the old one:
// what any atomic save costs, before formatting.
void replaceAtomically(benchmark::State& state, const QByteArray& temporary, const QByteArray& path,
                       const std::string& bytes)
{
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())
        || ::fsync(fd) != 0 || ::rename(temporary.constData(), path.constData()) != 0)
        state.SkipWithError("write failed");
    ::close(fd);
}

void BM_PlainAtomicReplace(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(files().plainPath);
    const QByteArray temporary = path + ".new";
    const std::string& bytes = files().bytes;
    for (auto _ : state)
        replaceAtomically(state, temporary, path, bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_PlainAtomicReplace)->UseRealTime();

// The same, with the folder synced after the rename, as a save must so
// that the new name itself outlives a power loss.
void BM_PlainAtomicReplaceSynced(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(files().plainPath);
    const QByteArray temporary = path + ".new";
    const QByteArray folder = QFile::encodeName(QFileInfo(files().plainPath).absolutePath());
    const std::string& bytes = files().bytes;
    for (auto _ : state) {
        replaceAtomically(state, temporary, path, bytes);
        const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
        if (dirFd < 0 || ::fsync(dirFd) != 0)
            state.SkipWithError("folder sync failed");
        ::close(dirFd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_PlainAtomicReplaceSynced)->UseRealTime();

// The least a save that keeps the version it replaces can do, with no
// formatting: the old file linked into a folder of versions, the new one
// written, synced and renamed over it, then both folders synced, since the
// new name and the version's link must each outlive a power loss. The
// version made one save earlier goes, as a full history drops its oldest.
void BM_PlainAtomicReplaceKeepingVersion(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(files().plainPath);
    const QByteArray temporary = path + ".new";
    const QByteArray folder = QFile::encodeName(QFileInfo(files().plainPath).absolutePath());
    const QByteArray versions = folder + "/plain-versions";
    // Each run of the benchmark starts with an empty history.
    QDir(QFile::decodeName(versions)).removeRecursively();
    if (!QDir().mkpath(QFile::decodeName(versions)))
        state.SkipWithError("no versions folder");
    const std::string& bytes = files().bytes;
    replaceAtomically(state, temporary, path, bytes);
    auto syncFolder = [&](const QByteArray& name) {
        const int dirFd = ::open(name.constData(), O_RDONLY | O_DIRECTORY);
        if (dirFd < 0 || ::fsync(dirFd) != 0)
            state.SkipWithError("folder sync failed");
        ::close(dirFd);
    };
    int n = 0;
    for (auto _ : state) {
        const QByteArray version = versions + "/" + QByteArray::number(n++);
        if (::link(path.constData(), version.constData()) != 0)
            state.SkipWithError("link failed");
        replaceAtomically(state, temporary, path, bytes);
        syncFolder(folder);
        syncFolder(versions);
        ::unlink((versions + "/" + QByteArray::number(n - 2)).constData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_PlainAtomicReplaceKeepingVersion)->UseRealTime();

// The two halves of load and save that happen in memory.
void BM_Parse(benchmark::State& state)
{
    auto tables = std::make_unique<ItemTables>();
    QuietSink sink;
    for (auto _ : state) {
        state.PauseTiming();
        tables->clear();
        state.ResumeTiming();
        if (ParseInfoFile(files().bytes, *tables, sink) != InfoReadStatus::Complete)
            state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files().bytes.size()));
}
BENCHMARK(BM_Parse);

void BM_Format(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatInfoFile(*files().tables));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files().bytes.size()));
}
BENCHMARK(BM_Format);

void BM_Save(benchmark::State& state)
{
    QuietSink sink;
    InfoFile file(files().infoPath);
    // Read first, as the program does at start: the saves then replace the
    // file this copy knows, with nothing to keep aside.
    auto loaded = std::make_unique<ItemTables>();
    if (file.load(*loaded, sink) != InfoReadStatus::Complete)
        state.SkipWithError("load failed");
    for (auto _ : state) {
        if (!file.save(*files().tables, sink))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files().bytes.size()));
}
BENCHMARK(BM_Save)->UseRealTime();

// Protected files: opening is the key stretching and little else; a save
// adds the cipher to what a plain save does.
const ProtectionKey& protectionKey()
{
    static const std::unique_ptr<ProtectionKey> key = ProtectionKey::make("bench password", kLeastProtectionCost).key;
    if (!key)
        throw std::runtime_error("no protection key");
    return *key;
}

void BM_StretchAlone(benchmark::State& state)
{
    const ProtectionKey& key = protectionKey();
    for (auto _ : state)
        benchmark::DoNotOptimize(ProtectionKey::make("bench password", key.cost()).key);
}
BENCHMARK(BM_StretchAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The unlock of a protected folder as the program does it: the file read
// and opened with the typed password, then the store opened with the key.
void BM_Unlock(benchmark::State& state)
{
    static const std::unique_ptr<ProtectionKey> sealing = ProtectionKey::make("bench password", protectionKey().cost()).key;
    const QString path = files().dir.filePath(QString::fromLatin1(ProtectedInfoFileName));
    if (!WriteFileAtomically(path, ProtectedFile::seal(files().bytes, *sealing), [] {
        WriteOptions options;
        options.ownerOnly = true;
        options.refuseSpecialTarget = true;
        return options;
    }()).ok())
        state.SkipWithError("write failed");
    QuietSink sink;
    ItemStore store(path);
    for (auto _ : state) {
        store.forget();
        const FileReadResult read = ReadRegularFile(path, MaxStoredInfoFileBytes);
        OpenResult opened = ProtectedFile::open(read.bytes, "bench password");
        if (opened.status != OpenStatus::Opened)
            state.SkipWithError("open failed");
        // As the entry password's check does: the store's load takes these.
        opened.key->keepOpened(read.bytes, opened.bytes);
        store.useFile(path, std::move(opened.key));
        if (store.load(sink) != InfoReadStatus::Complete || store.tables().DetailCount != MaxDetails)
            state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_Unlock)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's save of a protected folder, as BM_Save is of a plain one.
void BM_ProtectedSave(benchmark::State& state)
{
    QuietSink sink;
    const QString path = files().dir.filePath(QStringLiteral("Info-saved.qlock"));
    QFile::remove(path); // the file of an earlier run of this benchmark is no one else's
    InfoFile file(path);
    file.protectWith(std::shared_ptr<const ProtectionKey>(ProtectionKey::make("bench password", protectionKey().cost()).key));
    // The first save makes the file; the timed ones replace the file this copy knows.
    if (!file.save(*files().tables, sink))
        state.SkipWithError("save failed");
    for (auto _ : state) {
        if (!file.save(*files().tables, sink))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files().bytes.size()));
}
BENCHMARK(BM_ProtectedSave)->UseRealTime();
// A save that keeps the version it replaces first (the program's save).
void BM_SaveKeepingVersions(benchmark::State& state)
{
    QuietSink sink;
    QTemporaryDir dir;
    const QString path = dir.filePath("Info.cfb");
    if (!WriteFileAtomically(path, files().bytes).ok())
        state.SkipWithError("write failed");
    InfoFile file(path);
    VersionHistory history(path);
    file.keepVersionsIn(&history);
    auto loaded = std::make_unique<ItemTables>();
    if (file.load(*loaded, sink) != InfoReadStatus::Complete)
        state.SkipWithError("load failed");
    // Two contents in turn, so that every save replaces other bytes.
    auto other = std::make_unique<ItemTables>(*files().tables);
    other->Details[1].Password += "!";
    const ItemTables* contents[] = {files().tables.get(), other.get()};
    int n = 0;
    for (auto _ : state) {
        if (!file.save(*contents[n++ % 2], sink))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files().bytes.size()));
    std::printf("versions kept: %d files of about %zu bytes each\n",
                int(QDir(history.folder()).entryList(QDir::Files).size()), files().bytes.size());
}
BENCHMARK(BM_SaveKeepingVersions)->UseRealTime();

// What the window of earlier versions does for one choice: read a 2500-item
// version with the file's reader and compare it with 2500 current items,
// one in ten of them changed.
void BM_ReadAndCompareVersion(benchmark::State& state)
{
    auto current = std::make_unique<ItemTables>(*files().tables);
    for (int i = 1; i <= current->DetailCount; i += 10)
        current->Details[i].Password += "x";
    int differ = 0;
    for (auto _ : state) {
        const ReadCopy copy = ReadInfoCopy(files().infoPath);
        differ = CompareTables(*copy.tables, *current).differingItems();
    }
    if (differ != 250)
        state.SkipWithError("unexpected difference");
}
BENCHMARK(BM_ReadAndCompareVersion)->UseRealTime();

// Prints the usual table, then each operation's time against its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            auto [it, added] = seconds_.emplace(run.benchmark_name(), seconds);
            if (!added && seconds < it->second)
                it->second = seconds;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nRatios (real time against the baseline; aim: load within 3x, save within 2x):\n");
        ratio("BM_Scramble/typical", "BM_Memcpy");
        ratio("BM_Scramble/high_bytes", "BM_Memcpy");
        ratio("BM_Unscramble/typical", "BM_Memcpy");
        ratio("BM_Unscramble/high_bytes", "BM_Memcpy");
        ratio("BM_Load/real_time", "BM_PlainRead/real_time");
        ratio("BM_Save/real_time", "BM_PlainWriteFsync/real_time");
        ratio("BM_Save/real_time", "BM_PlainAtomicReplace/real_time");
        ratio("BM_Unlock/real_time", "BM_StretchAlone/real_time");
        ratio("BM_ProtectedSave/real_time", "BM_Save/real_time");
        ratio("BM_SaveKeepingVersions/real_time", "BM_Save/real_time");
        ratio("BM_SaveKeepingVersions/real_time", "BM_PlainAtomicReplace/real_time");
        ratio("BM_Save/real_time", "BM_PlainAtomicReplaceSynced/real_time");
        ratio("BM_SaveKeepingVersions/real_time", "BM_PlainAtomicReplaceSynced/real_time");
        ratio("BM_SaveKeepingVersions/real_time", "BM_PlainAtomicReplaceKeepingVersion/real_time");
        ratio("BM_PlainAtomicReplaceKeepingVersion/real_time", "BM_PlainAtomicReplace/real_time");
        ratio("BM_ReadAndCompareVersion/real_time", "BM_Load/real_time");
        std::printf("Info file of 2500 items: %zu bytes\n", files().bytes.size());
    }

private:
    void ratio(const std::string& measured, const std::string& baseline)
    {
        const auto m = seconds_.find(measured);
        const auto b = seconds_.find(baseline);
        if (m == seconds_.end() || b == seconds_.end() || b->second <= 0)
            return;
        std::printf("  %-26s %9.3f ms   %-33s %9.3f ms   ratio %6.2f\n", measured.c_str(),
                    m->second * 1e3, baseline.c_str(), b->second * 1e3, m->second / b->second);
    }

    std::map<std::string, double> seconds_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
