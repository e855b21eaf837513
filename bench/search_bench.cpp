// A search over a full table of 2500 items: the scan alone, per field, and
// the whole Search click in the main window (scan, hit list, label and the
// selection of the first hit, which fills the detail view).
#include "mainwindow/tfrm_main.h"
#include "storage/info_file.h"
#include "tools/search_hits.h"

#include "../tests/support/fake_platform.h"
#include "sample_tables.h"
#include "window_bench_main.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

void BM_SearchScan(benchmark::State& state, SearchField field, std::string keyword)
{
    const auto tables = SampleTables();
    size_t hits = 0;
    for (auto _ : state) {
        const auto found = FindSearchHits(*tables, int(field), keyword, SingleByteCharacter);
        hits = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["hits"] = double(hits);
    state.SetItemsProcessed(int64_t(state.iterations()) * MaxDetails);
}
BENCHMARK_CAPTURE(BM_SearchScan, title_few_hits, SearchField::Title, std::string("needle"));
BENCHMARK_CAPTURE(BM_SearchScan, title_every_item, SearchField::Title, std::string("Account"));
BENCHMARK_CAPTURE(BM_SearchScan, title_no_hit, SearchField::Title, std::string("nowhere"));
BENCHMARK_CAPTURE(BM_SearchScan, url_few_hits, SearchField::URL, std::string(".needle"));
BENCHMARK_CAPTURE(BM_SearchScan, description_third_line, SearchField::Description, std::string("needle"));
BENCHMARK_CAPTURE(BM_SearchScan, description_no_hit, SearchField::Description, std::string("nowhere"));

// The Search click as the user makes it, in a main window over a 2500-item
// info file.
void BM_SearchClick(benchmark::State& state)
{
    QTemporaryDir dir;
    if (!WriteSampleInfoFile(dir.path())) {
        state.SkipWithError("cannot write the info file");
        return;
    }
    FakePlatform fake;
    TfrmMain window(fake.platform, dir.path());
    window.cboxSearchIn->setCurrentIndex(int(state.range(0)));
    window.edtKeyword->setText(QStringLiteral("needle"));
    for (auto _ : state)
        window.searchBox().btnSearchClick();
    state.counters["hits"] = window.searchBox().SearchHitCount;
}
BENCHMARK(BM_SearchClick)->Arg(int(SearchField::Title))->Arg(int(SearchField::Description))->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
