// One log record through every handler: the root's file handler and the screenshot handler,
// which is idle (below its threshold, or within the gap after a shot).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "platform/fake.hpp"
#include "source/logs/dudezlogs.hpp"

namespace {

namespace fs = std::filesystem;
namespace logs = source::logs::dudezlogs;

// A bot folder of its own for the run, removed afterwards.
class bot_folder {
public:
    bot_folder() {
        std::random_device random;
        path_ = fs::temp_directory_path() / ("quorvel-bench-" + std::to_string(random()));
        fs::create_directories(path_ / "source" / "logs");
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
    ~bot_folder() {
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(path_, ec);
    }

private:
    fs::path path_;
    fs::path previous_;
};

void set_up_log() {
    auto& desk = platform::fake::install();  // a clock that stands still keeps the screenshot gap closed
    desk.set_monitors({platform::monitor{0, 0, 64, 36}});
    logs::set_capturing(false);
    logs::load();
}

void info_record(benchmark::State& state) {
    bot_folder folder;
    set_up_log();
    for (auto _ : state) logs::logger.info("teleported to the pego station and opened its inventory");
    logs::restore_initial_configuration();
}
BENCHMARK(info_record);

void error_record_within_the_screenshot_gap(benchmark::State& state) {
    bot_folder folder;
    set_up_log();
    logs::logger.error("the first error takes the shot");
    for (auto _ : state) logs::logger.error("unable to open up the objects inventory");
    logs::restore_initial_configuration();
}
BENCHMARK(error_record_within_the_screenshot_gap);

}  // namespace

BENCHMARK_MAIN();
