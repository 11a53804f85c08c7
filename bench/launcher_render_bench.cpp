// The launcher's renders: the HUD frame after every settled resize (the main window waits
// 90 ms after the last size change before it renders), the data card once per borderless
// window, the capture dialog's view at the fit scale (0) and at 2.0, and the technical log's
// field at 1300 x 420.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include "constants/palette.hpp"
#include "dialogs/template_capture.hpp"
#include "pages/control_page.hpp"
#include "rendering/card.hpp"
#include "rendering/hud.hpp"
#include "launcher_bench_main.hpp"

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

// The capture dialog draws its view anew on every zoom step and every pan motion.
void BM_capture_render(benchmark::State& state) {
    QImage shot(2560, 1440, QImage::Format_RGB32);
    shot.fill(QColor(40, 90, 140));
    launcher::dialogs::testing::set_screen_size(QSize(1920, 1080));
    auto* dialog = new launcher::dialogs::TemplateCaptureDialog(nullptr, shot, nullptr);
    if (state.range(0) == 2) dialog->view_scale = 2.0;
    for (auto _ : state) dialog->_render();
    delete dialog;
}
BENCHMARK(BM_capture_render)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The technical log's rounded field, drawn anew at every size change of its canvas.
void BM_log_background(benchmark::State& state) {
    const auto& p = launcher::palette();
    for (auto _ : state) benchmark::DoNotOptimize(launcher::log_background(1300, 420, p.BG_CARD, p.BG_FIELD));
}
BENCHMARK(BM_log_background)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return launcher_bench_main(argc, argv); }
