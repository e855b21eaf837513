// From nothing to a shown main window over a 2500-item info file (load,
// tree, detail panel, tray), against a bare Qt main window shown the same
// way. The ratio is what the data and our window add to Qt's own start.
//
// Time is measured in this process. Memory is measured in fresh processes
// (this program started again to show one window and quit), because a
// process keeps what an earlier window made: the peak resident memory of
// each, its resident memory once the window has been idle a second, and
// each window's as ratios of a bare QWidget window's. Two of ours: the main
// window on the test doubles, and the program's own start (the platform the
// program runs on, the folder's lock and show-request channel, then the
// main window). A fourth window is made of Qt's own parts of ours (menu,
// tree, fields, text, status line) with no data: what those parts cost
// whoever uses them. All are this same program, so the libraries mapped
// are the same; `make bench` prints the figures once more at the end, with
// what the program's start holds beyond the bare window, mapping by mapping.
#include "access/one_copy.h"
#include "mainwindow/tfrm_main.h"
#include "platform/qt_platform.h"
#include "platform/show_request.h"

#include "../tests/support/fake_platform.h"
#include "sample_tables.h"
#include "window_bench_main.h"

#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

const char kShowOnce[] = "--show-once=";

std::unique_ptr<QMainWindow> makeBareWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->resize(598, 481);
    return window;
}

// Qt's own parts of our main window with none of our code or data: a
// menu, a tree of a few rows, fields, text and a status line. What any
// window built of them holds, whoever writes it.
std::unique_ptr<QMainWindow> makeStockWindow()
{
    auto window = std::make_unique<QMainWindow>();
    QMenu* file = window->menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Save"));
    file->addAction(QStringLiteral("E&xit"));
    window->menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
    auto* splitter = new QSplitter;
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    for (const char* group : {"Web Mail", "eShop", "Forum"}) {
        auto* node = new QTreeWidgetItem(tree, {QString::fromLatin1(group)});
        new QTreeWidgetItem(node, {QStringLiteral("An account")});
        node->setExpanded(true);
    }
    splitter->addWidget(tree);
    auto* fields = new QWidget;
    auto* form = new QFormLayout(fields);
    for (const char* label : {"Login", "Password", "URL"})
        form->addRow(new QLabel(QString::fromLatin1(label)), new QLineEdit(QStringLiteral("text")));
    form->addRow(new QPlainTextEdit(QStringLiteral("A description")));
    splitter->addWidget(fields);
    window->setCentralWidget(splitter);
    window->statusBar()->showMessage(QStringLiteral("Ready"));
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

struct Megabytes {
    double peak = 0;
    double atRest = 0; // resident once the shown window has been idle a while
    // Resident kilobytes at rest by what is mapped: a library's or font's
    // file name, [heap], [anon], ...
    std::map<QByteArray, long> byMapping;
};

// Resident memory, in megabytes, of this program started again to show one
// window; zeros when it failed. The child tells its own figures: the
// kernel's count for a child also holds what its parent had when it began.
Megabytes megabytesShowingOnce(const char* which)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kShowOnce) + QLatin1String(which)});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    const QList<QByteArray> figures = lines.value(0).split(' ');
    if (figures.size() != 2)
        return {};
    Megabytes m{figures[0].toDouble() / 1024, figures[1].toDouble() / 1024, {}};
    for (const QByteArray& line : lines.mid(1)) {
        const int blank = line.lastIndexOf(' ');
        if (blank > 0)
            m.byMapping[line.left(blank)] = line.mid(blank + 1).toLong();
    }
    return m;
}

// Resident kilobytes of this process by mapping, from /proc/self/smaps.
std::map<QByteArray, long> residentByMapping()
{
    std::map<QByteArray, long> rss;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return rss;
    QByteArray name;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':')) {
            // address perms offset device inode [path]
            name = fields.size() > 5 ? fields[5].mid(fields[5].lastIndexOf('/') + 1) : QByteArray("[anon]");
        } else if (fields.size() >= 2 && fields[0] == "Rss:") {
            rss[name] += fields[1].toLong();
        }
    }
    return rss;
}

// A figure of /proc/self/status in kilobytes: VmHWM (the peak) or VmRSS.
QByteArray statusKilobytes(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    const int length = int(std::strlen(name));
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name) && line.size() > length && line[length] == ':')
            return line.mid(length + 1).trimmed().split(' ').first();
    }
    return {};
}

// The figures of the last memory run, for the summary at the end.
struct MemoryFigures {
    Megabytes bare, stock, main, program;
} lastMemory;

void BM_ResidentMemoryAtShownWindow(benchmark::State& state)
{
    MemoryFigures m;
    for (auto _ : state) {
        m.bare = megabytesShowingOnce("bare");
        m.stock = megabytesShowingOnce("stock");
        m.main = megabytesShowingOnce("main");
        m.program = megabytesShowingOnce("program");
        for (const Megabytes& figure : {m.bare, m.stock, m.main, m.program}) {
            if (figure.peak == 0 || figure.atRest == 0) {
                state.SkipWithError("a window could not be shown in a process of its own");
                return;
            }
        }
    }
    lastMemory = m;
    state.counters["bare_MB"] = m.bare.peak;
    state.counters["main_MB"] = m.main.peak;
    state.counters["main_vs_bare"] = m.main.peak / m.bare.peak;
    state.counters["bare_rest_MB"] = m.bare.atRest;
    state.counters["main_rest_MB"] = m.main.atRest;
    state.counters["rest_main_vs_bare"] = m.main.atRest / m.bare.atRest;
    state.counters["stock_rest_MB"] = m.stock.atRest;
    state.counters["program_rest_MB"] = m.program.atRest;
    state.counters["rest_program_vs_bare"] = m.program.atRest / m.bare.atRest;
}
BENCHMARK(BM_ResidentMemoryAtShownWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void printMemorySummary()
{
    const MemoryFigures& m = lastMemory;
    if (m.bare.atRest == 0)
        return;
    std::printf("\nResident memory at rest, a window shown (aim: ours within 1.25x the bare window):\n");
    std::printf("  bare QWidget window                      %7.1f MB\n", m.bare.atRest);
    std::printf("  main window, 2500 items, test doubles    %7.1f MB   ratio %5.2f\n", m.main.atRest,
                m.main.atRest / m.bare.atRest);
    std::printf("  the program's start, 2500 items          %7.1f MB   ratio %5.2f\n", m.program.atRest,
                m.program.atRest / m.bare.atRest);
    std::printf("  Qt's parts of such a window, no data     %7.1f MB   ratio %5.2f\n", m.stock.atRest,
                m.stock.atRest / m.bare.atRest);
    std::printf("  the program's start against those parts             ratio %5.2f\n",
                m.program.atRest / m.stock.atRest);
    // Where the program's start holds more than the bare window: the
    // libraries whose code it touches, the heap, the fonts.
    std::vector<std::pair<long, QByteArray>> more;
    for (const auto& [name, kilobytes] : m.program.byMapping) {
        const auto bare = m.bare.byMapping.find(name);
        more.emplace_back(kilobytes - (bare == m.bare.byMapping.end() ? 0 : bare->second), name);
    }
    std::sort(more.begin(), more.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::printf("\nThe program's start over the bare window, resident at rest by mapping:\n");
    for (size_t i = 0; i < more.size() && i < 16 && more[i].first > 0; ++i)
        std::printf("  %-40s %+6ld kB\n", more[i].second.constData(), more[i].first);
}

// The program's own start on the sample folder, past the entry password:
// the platform it runs on, the folder's lock and channel, the main window.
struct ProgramStart {
    QTemporaryDir dir;
    bool written = WriteSampleInfoFile(dir.path())
                && QFile::copy(QStringLiteral(QUILLOCK_TRAY_ICON_FILE), dir.filePath(QStringLiteral("cofrIcon.ico")));
    QtPlatform platform{privateTemporaryFolderTemplate(dir.path())};
    OneCopyPerFolder oneCopy{dir.path()};
    bool ours = oneCopy.claim() == OneCopyPerFolder::Claim::Ours;
    std::unique_ptr<TfrmMain> make() { return std::make_unique<TfrmMain>(platform.platform, dir.path()); }
};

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
    std::unique_ptr<ProgramStart> program;
    std::unique_ptr<QWidget> window;
    if (std::strcmp(which, "main") == 0) {
        sample = std::make_unique<SampleMainWindow>();
        window = sample->make();
    } else if (std::strcmp(which, "program") == 0) {
        program = std::make_unique<ProgramStart>();
        if (!program->written || !program->ours)
            return 1;
        window = program->make();
    } else if (std::strcmp(which, "stock") == 0) {
        window = makeStockWindow();
    } else {
        window = std::make_unique<QWidget>();
        window->resize(598, 481);
    }
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    const QByteArray peak = statusKilobytes("VmHWM");
    // At rest: what a person's idle window holds after the start is over.
    QTest::qWait(1000);
    std::printf("%s %s\n", peak.constData(), statusKilobytes("VmRSS").constData());
    for (const auto& [name, kilobytes] : residentByMapping())
        std::printf("%s %ld\n", name.constData(), kilobytes);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kShowOnce, std::strlen(kShowOnce)) == 0)
            return showOnce(argv[i] + std::strlen(kShowOnce));
    }
    const int result = RunWindowBenchmarks(argc, argv);
    printMemorySummary();
    return result;
}
