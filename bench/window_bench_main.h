#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

// Runs the benchmarks of a program that drives windows: they need an
// application object, on the offscreen platform so no display is needed
// (QT_QPA_PLATFORM=xcb measures on a real X server instead).
inline int RunWindowBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
