// The main window after a settled resize at 1360 x 870: what its pending render does once the
// size stops changing (the frame laid out and rendered, its colour key turned into the window's
// shape), and the key shape on its own, which is remade after every render and every layout.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QWidget>

#include "constants/folder_layout.hpp"
#include "constants/palette.hpp"
#include "dialogs/ark_dialog.hpp"
#include "platform/fake.hpp"
#include "rendering/colour.hpp"
#include "widgets/canvas.hpp"
#include "window/torvanekbot.hpp"
#include "launcher_bench_main.hpp"

namespace {

// One main window for the whole run, on a fake desktop, its files in a folder of its own.
struct main_window : bench_window {
    main_window()
        : bench_window("qv_shell_bench", [](platform::fake::desktop& desk) {
              desk.set_monitors({{0, 0, 1920, 1080}});
              desk.set_work_areas({{0, 0, 1920, 1040}});
          }) {
        root->resize(1360, 870);
        QApplication::processEvents();
    }
};

std::unique_ptr<main_window> the_window;  // gone before the application is

main_window& window() {
    if (!the_window) the_window = std::make_unique<main_window>();
    return *the_window;
}

void BM_shell_settled_resize(benchmark::State& state) {
    auto& b = *window().bot;
    for (auto _ : state) {
        b._hud_size.reset();  // a new size: the frame is rendered afresh
        b._layout_hud(1360, 870);
        b._render_hud(1360, 870);
    }
    state.counters["renders"] = b.render_count;
}
BENCHMARK(BM_shell_settled_resize)->Unit(benchmark::kMillisecond);

void BM_shell_key_shape(benchmark::State& state) {
    auto& b = *window().bot;
    b._hud_size.reset();
    b._render_hud(1360, 870);
    const QImage frame = b.shell->item(b._hud_image_id).image;
    const auto key = launcher::parse_colour(launcher::palette().ARK_HUD_OUTSIDE);
    for (auto _ : state) {
        benchmark::DoNotOptimize(launcher::dialogs::shape_of(frame, key));
        b._update_shape();
    }
}
BENCHMARK(BM_shell_key_shape)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return launcher_bench_main(argc, argv, [] { the_window.reset(); }); }
