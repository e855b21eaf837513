// From nothing to a shown main window over a 2500-item info file (load,
// tree, detail panel, tray), against a bare Qt main window shown the same
// way. The ratio is what the data and our window add to Qt's own start.
//
// Time is measured in this process. Memory is measured in fresh processes
// (this program started again to show one window and quit), because a
// process keeps what an earlier window made: the peak resident memory of
// each, and the main window's as a ratio of the bare window's.
#include "mainwindow/tfrm_main.h"

#include "../tests/support/fake_platform.h"
#include "sample_tables.h"
#include "window_bench_main.h"

#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char kShowOnce[] = "--show-once=";

std::unique_ptr<QMainWindow> makeBareWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->resize(598, 481);
    return window;
}

// The main window over the sample file, with what it needs kept alive.
struct SampleMainWindow {
    QTemporaryDir dir;
    FakePlatform fake;
    bool written = WriteSampleInfoFile(dir.path());
    std::unique_ptr<TfrmMain> make() { return std::make_unique<TfrmMain>(fake.platform, dir.path()); }
};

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
    showAndClose(state, makeBareWindow);
}
BENCHMARK(BM_BareWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainWindowWith2500Items(benchmark::State& state)
{
    SampleMainWindow sample;
    if (!sample.written) {
        state.SkipWithError("cannot write the info file");
        return;
    }
    showAndClose(state, [&] { return sample.make(); });
    state.counters["items"] = MaxDetails;
}
BENCHMARK(BM_MainWindowWith2500Items)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peak resident memory, in megabytes, of this program started again to
// show one window; 0 when it failed. The child tells its own peak: the
// kernel's count for a child also holds what its parent had when it began.
double peakMegabytesShowingOnce(const char* which)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kShowOnce) + QLatin1String(which)});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return 0;
    return child.readAllStandardOutput().trimmed().toDouble() / 1024;
}

// The peak resident memory of this process so far, in kilobytes.
QByteArray peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first();
    }
    return {};
}

void BM_ResidentMemoryAtShownWindow(benchmark::State& state)
{
    double bare = 0;
    double main = 0;
    for (auto _ : state) {
        bare = peakMegabytesShowingOnce("bare");
        main = peakMegabytesShowingOnce("main");
        if (bare == 0 || main == 0) {
            state.SkipWithError("a window could not be shown in a process of its own");
            return;
        }
    }
    state.counters["bare_MB"] = bare;
    state.counters["main_MB"] = main;
    state.counters["main_vs_bare"] = main / bare;
}
BENCHMARK(BM_ResidentMemoryAtShownWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The child's side: show one window until it is on screen, then quit.
int showOnce(const char* which)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "startup_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    std::unique_ptr<SampleMainWindow> sample;
    std::unique_ptr<QMainWindow> window;
    if (std::strcmp(which, "main") == 0) {
        sample = std::make_unique<SampleMainWindow>();
        window = sample->make();
    } else {
        window = makeBareWindow();
    }
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    std::printf("%s\n", peakKilobytes().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kShowOnce, std::strlen(kShowOnce)) == 0)
            return showOnce(argv[i] + std::strlen(kShowOnce));
    }
    return RunWindowBenchmarks(argc, argv);
}
