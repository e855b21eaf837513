// From nothing to a shown main window over a 2500-item info file (load,
// tree, detail panel, tray), against a bare Qt main window shown the same
// way. The ratio is what the data and our window add to Qt's own start.
#include "mainwindow/tfrm_main.h"

#include "../tests/support/fake_platform.h"
#include "sample_tables.h"
#include "window_bench_main.h"

#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

// Resident memory of this process now, from the kernel's own count.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// The bare window runs first, so the main window's figure can be given as a
// ratio against it from the same process.
double bareWindowMegabytes = 0;

// Shows and closes a window per iteration; returns the resident memory
// while the first one was shown.
template <typename MakeWindow>
double showAndClose(benchmark::State& state, MakeWindow make)
{
    double shownMegabytes = 0;
    for (auto _ : state) {
        auto window = make();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            state.SkipWithError("the window was not shown");
            return 0;
        }
        if (shownMegabytes == 0)
            shownMegabytes = residentMegabytes();
        window.reset();
        QCoreApplication::processEvents();
    }
    state.counters["rss_MB"] = shownMegabytes;
    return shownMegabytes;
}

void BM_BareWindow(benchmark::State& state)
{
    bareWindowMegabytes = showAndClose(state, [] {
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
    const double shown =
        showAndClose(state, [&] { return std::make_unique<TfrmMain>(fake.platform, dir.path()); });
    state.counters["items"] = MaxDetails;
    if (bareWindowMegabytes > 0)
        state.counters["rss_vs_bare"] = shown / bareWindowMegabytes;
}
BENCHMARK(BM_MainWindowWith2500Items)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
