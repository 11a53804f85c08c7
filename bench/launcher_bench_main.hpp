#pragma once
// What the launcher benchmarks share: the main window on a fake desktop with its files in a
// folder of its own, and the main (an offscreen toolkit in the "ark" theme around the runs;
// `before_exit` lets windows the benchmarks kept go while the toolkit still stands).
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include "constants/folder_layout.hpp"
#include "constants/palette.hpp"
#include "platform/fake.hpp"
#include "window/torvanekbot.hpp"

// `set_up` prepares the fake desktop before the window is made.
struct bench_window {
    explicit bench_window(const std::string& name, const std::function<void(platform::fake::desktop&)>& set_up = {}) {
        auto& desk = platform::fake::install();
        if (set_up) set_up(desk);
        folder = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder / "bot" / "json_files");
        std::filesystem::create_directories(folder / "tmp");
        launcher::set_layout(launcher::make_folder_layout(folder, folder / "tmp"));
        root = std::make_unique<QWidget>();
        bot = std::make_unique<launcher::TorvanekBot>(root.get());
    }
    ~bench_window() {
        bot.reset();
        root.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    bench_window(const bench_window&) = delete;
    bench_window& operator=(const bench_window&) = delete;

    std::filesystem::path folder;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<launcher::TorvanekBot> bot;
};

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
