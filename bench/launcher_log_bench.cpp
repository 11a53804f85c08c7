// The live log under a flood of engine lines: one append_log (its level search, the insertion
// at the end of the technical log and the scroll) with the log already holding 0 or 10 000
// lines, for a plain line and for a warning (which also rebuilds the alerts).
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QWidget>

#include "constants/folder_layout.hpp"
#include "constants/palette.hpp"
#include "platform/fake.hpp"
#include "pages/control_page.hpp"
#include "window/torvanekbot.hpp"
#include "launcher_bench_main.hpp"

namespace {

struct window_under_test : bench_window {
    window_under_test() : bench_window("qv_log_bench") {}
};

void BM_append_log(benchmark::State& state) {
    window_under_test w;
    const auto already = state.range(0);
    for (long i = 0; i < already; ++i) w.bot->append_log(QStringLiteral("INFO - tick - line %1 of the run\n").arg(i));
    const QString line = state.range(1) == 0 ? QStringLiteral("12:00:01 - INFO - feed_dudez - fed the dudez\n")
                                             : QStringLiteral("12:00:01 - WARNING - feed_dudez - berries low\n");
    for (auto _ : state) w.bot->append_log(line);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_append_log)->Args({0, 0})->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return launcher_bench_main(argc, argv); }
