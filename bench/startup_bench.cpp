// From nothing to a shown main window over a 2500-item info file (load,
// tree, detail panel, tray), against a bare Qt main window shown the same
// way. The ratio is what the data and our window add to Qt's own start.
#include "mainwindow/tfrm_main.h"

#include "../tests/support/fake_platform.h"
#include "sample_tables.h"
#include "window_bench_main.h"

#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

template <typename MakeWindow>
void showAndClose(benchmark::State& state, MakeWindow make)
{
    for (auto _ : state) {
        auto window = make();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            state.SkipWithError("the window was not shown");
            return;
        }
        window.reset();
        QCoreApplication::processEvents();
    }
}

void BM_BareWindow(benchmark::State& state)
{
    showAndClose(state, [] {
        auto window = std::make_unique<QMainWindow>();
        window->resize(598, 481);
        return window;
    });
}
BENCHMARK(BM_BareWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainWindowWith2500Items(benchmark::State& state)
{
    QTemporaryDir dir;
    if (!WriteSampleInfoFile(dir.path())) {
        state.SkipWithError("cannot write the info file");
        return;
    }
    FakePlatform fake;
    showAndClose(state, [&] { return std::make_unique<TfrmMain>(fake.platform, dir.path()); });
    state.counters["items"] = MaxDetails;
}
BENCHMARK(BM_MainWindowWith2500Items)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
