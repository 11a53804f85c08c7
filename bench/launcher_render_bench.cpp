// The launcher's background renders: the HUD frame after every settled resize (the main
// window waits 90 ms after the last size change before it renders), and the data card once
// per borderless window.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "rendering/card.hpp"
#include "rendering/hud.hpp"

namespace {

void BM_render_ark_hud(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    launcher::_ark_hud_glow_luts();  // built once per run, not per render
    for (auto _ : state) benchmark::DoNotOptimize(launcher::_render_ark_hud(w, h, 9));
}
BENCHMARK(BM_render_ark_hud)->Args({1360, 870})->Args({2560, 1440})->Unit(benchmark::kMillisecond);

void BM_render_ark_card(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(launcher::_render_ark_card(528, 353, "#053455"));
}
BENCHMARK(BM_render_ark_card)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
