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
        : tables(SampleTables())
    {
        if (!dir.isValid() || !WriteSampleInfoFile(dir.path()))
            throw std::runtime_error("no temporary folder");
        infoPath = dir.filePath(QStringLiteral("Info.cfb"));
        write(xmlPath = dir.filePath(QStringLiteral("export.xml")), KeeperFormat::KeePassXml);
        write(csvPath = dir.filePath(QStringLiteral("export.csv")), KeeperFormat::KeePassXcCsv);
    }
    void write(const QString& path, KeeperFormat format)
    {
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
    static Files f;
    return f;
}

void BM_LoadInfoFile(benchmark::State& state)
{
    auto tables = std::make_unique<ItemTables>();
    QuietSink sink;
    InfoFile file(files().infoPath);
    for (auto _ : state) {
        state.PauseTiming();
        tables->clear();
        state.ResumeTiming();
        if (file.load(*tables, sink) != InfoReadStatus::Complete || tables->DetailCount != MaxDetails)
            state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadInfoFile)->UseRealTime();

// What File, "Import..." does before the window shows: read, parse, map
// to the tables, compare with the current data (here: the same items).
void BM_Import(benchmark::State& state, const QString* path)
{
    for (auto _ : state) {
        const FileReadResult read = ReadRegularFile(*path, MaxImportFileBytes);
        const ImportedFile file = ReadImportFile(read.bytes);
        const ImportMapping mapping = MapImportedFile(file, Utf8StoredText());
        const TablesDifference diff = CompareTables(*mapping.tables, *files().tables);
        if (mapping.items != MaxDetails || !diff.empty())
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(diff);
    }
}
BENCHMARK_CAPTURE(BM_Import, keepass_xml, &files().xmlPath)->UseRealTime();
BENCHMARK_CAPTURE(BM_Import, keepassxc_csv, &files().csvPath)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            seconds_[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nRatios (real time against loading the same 2500 items from Info.cfb):\n");
        for (const char* name : {"BM_Import/keepass_xml/real_time", "BM_Import/keepassxc_csv/real_time"}) {
            const auto m = seconds_.find(name);
            const auto b = seconds_.find("BM_LoadInfoFile/real_time");
            if (m != seconds_.end() && b != seconds_.end() && b->second > 0)
                std::printf("  %-36s %9.3f ms   load %9.3f ms   ratio %6.2f\n", name, m->second * 1e3,
                            b->second * 1e3, m->second / b->second);
        }
    }

private:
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
