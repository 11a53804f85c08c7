#pragma once
// The main of a launcher benchmark: an offscreen toolkit in the "ark" theme around the runs;
// `before_exit` lets windows the benchmarks kept go while the toolkit still stands.
#include <functional>

#include <benchmark/benchmark.h>

#include <QApplication>

#include "constants/palette.hpp"

inline int launcher_bench_main(int argc, char** argv, const std::function<void()>& before_exit = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    launcher::settle_theme("ark");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (before_exit) before_exit();
    return 0;
}
