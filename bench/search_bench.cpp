// A search over a full table of 2500 items: the scan alone, per field, and
// the whole Search click in the main window (scan, hit list, label and the
// selection of the first hit, which fills the detail view).
#include "mainwindow/tfrm_main.h"
#include "storage/info_file.h"
#include "tools/search_hits.h"

#include "../tests/support/fake_platform.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// 2500 items in 25 groups, each with a three-line description; one item in
// 50 holds "needle" in its title, URL and third description line.
std::unique_ptr<ItemTables> fullTables()
{
    auto tables = std::make_unique<ItemTables>();
    for (int g = 0; g < 25; ++g)
        AppendGroup(*tables, "Group " + std::to_string(g));
    for (int i = 1; i <= MaxDetails; ++i) {
        TDetail& d = tables->Details[i];
        const std::string n = std::to_string(i);
        const bool marked = i % 50 == 0;
        d.Group = "Group " + std::to_string((i - 1) / 100);
        d.Title = (marked ? "Account needle " : "Account number ") + n;
        d.Login = "user" + n + "@mail.example";
        d.Password = "pw-" + n;
        d.URL = "https://site" + n + (marked ? ".needle" : ".example") + "/login";
        d.Dscp = {"Opened in 2019 for the household accounts.", "Security question: first pet.",
                  marked ? "needle: call the bank first" : "Call the bank before closing it."};
        tables->DetailCount = i;
    }
    return tables;
}

void BM_SearchScan(benchmark::State& state, SearchField field, std::string keyword)
{
    const auto tables = fullTables();
    size_t hits = 0;
    for (auto _ : state) {
        const auto found = FindSearchHits(*tables, int(field), keyword);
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
    {
        const std::string bytes = FormatInfoFile(*fullTables());
        QFile file(dir.filePath(QString::fromLatin1(InfoFile::FileName)));
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the info file");
            return;
        }
        file.write(bytes.data(), qint64(bytes.size()));
    }
    FakePlatform fake;
    TfrmMain window(fake.platform, dir.path());
    window.cboxSearchIn->setCurrentIndex(int(state.range(0)));
    window.edtKeyword->setText(QStringLiteral("needle"));
    for (auto _ : state)
        window.btnSearchClick();
    state.counters["hits"] = window.SearchHitCount;
}
BENCHMARK(BM_SearchClick)->Arg(int(SearchField::Title))->Arg(int(SearchField::Description))->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
