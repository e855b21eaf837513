// The import of 2500 items from another keeper's export, from reading the
// file to the comparison with the current data, against loading the same
// data from Info.cfb. The ratios are printed at the end.

#include "sample_tables.h"

#include "exchange/import_file.h"
#include "exchange/import_mapping.h"
#include "exchange/keeper_export.h"
#include "storage/file_read.h"
#include "storage/info_file.h"
#include "storage/tables_diff.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <stdexcept>

namespace {

class QuietSink : public MessageSink {
public:
    void inform(const std::string&) override {}
    void error(const std::string&) override {}
};

struct Files {
    Files()
        : tables(std::make_unique<ItemTables>())
    {
        // Any failure throws; because the registrations below take path addresses from files(),
        // this constructor runs before main, and a throw there ends the program.
        if (!dir.isValid() || !WriteSampleInfoFile(dir.path()))
            throw std::runtime_error("no temporary folder");
        infoPath = dir.filePath(QStringLiteral("Info.cfb"));
        // The tables as the program holds them after a load, node codes given.
        QuietSink sink;
        // The exports and BM_Import's comparison both use these loaded tables, so an import that
        // carries every field across yields an empty difference.
        if (InfoFile(infoPath).load(*tables, sink) != InfoReadStatus::Complete)
            throw std::runtime_error("the sample does not load");
        // The path member is assigned inside the argument, so it is set before write opens it.
        write(xmlPath = dir.filePath(QStringLiteral("export.xml")), KeeperFormat::KeePassXml);
        write(csvPath = dir.filePath(QStringLiteral("export.csv")), KeeperFormat::KeePassXcCsv);
    }
    void write(const QString& path, KeeperFormat format)
    {
        // Formats from the tables member, so each write must follow the load above.
        const std::string bytes = FormatForKeeper(format, *tables, Utf8StoredTextDecoder()).bytes;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write");
        file.write(bytes.data(), qint64(bytes.size()));
    }
    QTemporaryDir dir;
    std::unique_ptr<ItemTables> tables;
    QString infoPath, xmlPath, csvPath;
};

Files& files()
{
    // Built on first call and shared by every benchmark and registration; its temporary folder
    // goes away with it at exit.
    static Files f;
    return f;
}

void BM_LoadInfoFile(benchmark::State& state)
{
    auto tables = std::make_unique<ItemTables>();
    QuietSink sink;
    InfoFile file(files().infoPath);
    // Clearing runs outside the timed region, so each iteration measures one load into empty
    // tables.
    for (auto _ : state) {
        state.PauseTiming();
        tables->clear();
        state.ResumeTiming();
        // The count check catches a load that reports Complete yet holds fewer than MaxDetails
        // items.
        if (file.load(*tables, sink) != InfoReadStatus::Complete || tables->DetailCount != MaxDetails)
            state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadInfoFile)->UseRealTime();

// What File, "Import..." does before the window shows: read, parse, map
// to the tables, compare with the current data (here: the same items).
void BM_Import(benchmark::State& state, const QString* path)
{
    // Each iteration repeats the whole chain from the disk read onward, as the import does.
    for (auto _ : state) {
        const FileReadResult read = ReadRegularFile(*path, MaxImportFileBytes);
        const ImportedFile file = ReadImportFile(read.bytes);
        const ImportMapping mapping = MapImportedFile(file, Utf8StoredText());
        const TablesDifference diff = CompareTables(*mapping.tables, *files().tables);
        // Skipping marks the run as failed, so a wrong count or any difference is reported and
        // left out of the ratios.
        if (mapping.items != MaxDetails || !diff.empty())
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(diff);
    }
}
// The captured pointers stay valid because they point into the static fixture.
BENCHMARK_CAPTURE(BM_Import, keepass_xml, &files().xmlPath)->UseRealTime();
BENCHMARK_CAPTURE(BM_Import, keepassxc_csv, &files().csvPath)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps, per benchmark name, the per-iteration times of the repetition with the lowest real
    // time, its cpu time alongside.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            // Aggregate rows such as mean or median, failed runs and runs with no iterations are
            // left out, which also avoids dividing by zero.
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            // The fastest repetition: the others met more of the machine's other work.
            const double real = run.real_accumulated_time / double(run.iterations);
            // For example, 0.5 s accumulated over 100 iterations gives 5 ms per iteration.
            const double cpu = run.cpu_accumulated_time / double(run.iterations);
            auto [it, added] = seconds_.emplace(run.benchmark_name(), std::make_pair(real, cpu));
            if (!added && real < it->second.first)
                it->second = {real, cpu};
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nRatios (real time against loading the same 2500 items from Info.cfb):\n");
        // The names carry the /real_time suffix that UseRealTime adds to the registered names.
        for (const char* name : {"BM_Import/keepass_xml/real_time", "BM_Import/keepassxc_csv/real_time"}) {
            const auto m = seconds_.find(name);
            const auto b = seconds_.find("BM_LoadInfoFile/real_time");
            // A line is printed only when both runs were recorded and the baseline times are
            // positive; otherwise the pair is left out without a message.
            if (m != seconds_.end() && b != seconds_.end() && b->second.first > 0 && b->second.second > 0)
                std::printf("  %-36s real %8.3f ms / load %7.3f ms = %6.2f;   cpu %8.3f ms / %7.3f ms = %6.2f\n",
                            name, m->second.first * 1e3, b->second.first * 1e3, m->second.first / b->second.first,
                            m->second.second * 1e3, b->second.second * 1e3, m->second.second / b->second.second);
        }
    }

private:
    std::map<std::string, std::pair<double, double>> seconds_; // real, cpu
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Returns 1 when arguments remain that the library did not recognise.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    // The reporter prints the usual table through its base class and adds the ratios in Finalize.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
