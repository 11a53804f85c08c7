// The main window after a settled resize at 1360 x 870: what its pending render does once the
// size stops changing (the frame laid out and rendered, its colour key turned into the window's
// shape), and the key shape on its own, which is remade after every render and every layout.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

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

namespace fs = std::filesystem;

// One main window for the whole run, on a fake desktop, its files in a folder of its own.
struct main_window {
    main_window() {
        auto& desk = platform::fake::install();
        desk.set_monitors({{0, 0, 1920, 1080}});
        desk.set_work_areas({{0, 0, 1920, 1040}});
        folder = fs::temp_directory_path() / ("qv_shell_bench_" + std::to_string(std::random_device{}()));
        fs::create_directories(folder / "bot" / "json_files");
        fs::create_directories(folder / "tmp");
        launcher::set_layout(launcher::make_folder_layout(folder, folder / "tmp"));
        root = std::make_unique<QWidget>();
        bot = std::make_unique<launcher::TorvanekBot>(root.get());
        root->resize(1360, 870);
        QApplication::processEvents();
    }
    ~main_window() {
        bot.reset();
        root.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<launcher::TorvanekBot> bot;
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
