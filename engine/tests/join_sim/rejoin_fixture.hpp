/*
 * Gives each rejoin test a world of its own: setup installs a new desktop, moves the process into
 * a new folder and resets global state, and teardown leaves the folder and resets again. A test
 * picks a size with use_size, draws a screen, saves templates, runs the rejoin code and reads the
 * result back through helpers that turn desktop events into points, pauses and messages. The size
 * comes before templates, since it names their folder. The working directory and the reset state
 * belong to the whole process, so these tests can't share it in parallel threads.
 */
#pragma once
// A fake desktop that records its captures, a private bot folder with the rejoin's folders,
// the rejoin's geometry and window handle, printed lines, and every piece of rejoin and
// vision state put back after each test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "engine_test_support.hpp"
#include "platform/fake.hpp"
#include "source/console_output.hpp"
#include "source/join_sim/join_sim.hpp"
#include "source/join_sim/source/menus/multiplayer_menu.hpp"
#include "source/join_sim/source/utility/recon_utils.hpp"
#include "source/join_sim/source/utility/screen.hpp"
#include "source/join_sim/source/utility/windows.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/utility/local_player.hpp"
#include "source/utility/screen.hpp"
#include "source/utility/template_pipeline.hpp"
#include "source/utility/w_handle.hpp"
#include "utility/vision_test_support.hpp"

namespace rejoin_test {

namespace fs = std::filesystem;
namespace fake = platform::fake;
namespace dudezlogs = source::logs::dudezlogs;
namespace recon_utils = source::join_sim::source::utility::recon_utils;
namespace rejoin_screen = source::join_sim::source::utility::screen;
namespace rejoin_windows = source::join_sim::source::utility::windows;

using point = std::pair<int, int>;

// Runs before and after each test, so leftovers of other suites don't reach a rejoin test and its
// own don't reach them.
inline void reset_rejoin_state() {
    source::join_sim::testing::reset();
    recon_utils::testing::clear_scores();
    recon_utils::testing::forget_custom_files();
    source::join_sim::source::menus::multiplayer_menu::testing::set_rounds_without_join(0);
    // Tests reuse the same relative image paths for different pictures, so a cached template would
    // be matched in place of the new one.
    source::utility::template_::pipeline::clear_template_cache();
    source::utility::w_handle::testing::reset();
    source::utility::screen::testing::reset();
    source::utility::local_player::testing::forget_base_path();
    dudezlogs::restore_initial_configuration();
    dudezlogs::clear_captured_records();
}

class rejoin_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto fresh = std::make_unique<vision_test::recording_desktop>();
        // Taken before the move, which leaves fresh empty. The platform owns the desktop from then
        // on, and desk only points at it.
        desk = fresh.get();
        platform::install(std::move(fresh));
        previous_dir = fs::current_path();
        std::random_device rd;
        // Two random numbers keep test processes running side by side out of each other's folders.
        work_dir = fs::temp_directory_path() / ("quorvel-rejoin-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        fs::create_directories(work_dir / "json_files");
        fs::create_directories(work_dir / "source" / "logs");
        fs::create_directories(work_dir / "source" / "join_sim" / "source" / "logs");
        // The rejoin's paths are relative, so from here on they resolve inside the private folder.
        // It has to exist already, or current_path throws.
        fs::current_path(work_dir);
        reset_rejoin_state();
        source::settings::install(engine_test::settings_with({{"server_number", "2154"}}));
        source::console_output::set_line_sink(
            [this](source::console_output::stream, const std::string& line, bool) { printed.push_back(line); });
    }

    void TearDown() override {
        // The sink holds this fixture's this pointer, so it has to be removed before the object is
        // destroyed.
        source::console_output::set_line_sink({});
        reset_rejoin_state();
        // The process steps out first, because Windows won't delete a folder that is some
        // process's current directory.
        fs::current_path(previous_dir);
        std::error_code ec;
        // With an error code, a failed deletion leaves files behind instead of throwing out of
        // teardown.
        fs::remove_all(work_dir, ec);
    }

    // The rejoin's geometry at this size, a desktop that holds it and a game window that
    // receives the posted input.
    void use_size(int width, int height) {
        rejoin_screen::testing::set_geometry(width, height);
        // Never smaller than 2560x1440, so the tests' pictures fit: 1920x1080 gets a 2560x1440
        // monitor, 3440x1440 one of its own size.
        desk->set_monitors({platform::monitor{0, 0, std::max(width, 2560), std::max(height, 1440)}});
        // Only the first call adds the window, which keeps its handle and first rectangle. Later
        // calls change the geometry and the monitor.
        if (game == 0) game = desk->add_window({.title = "ARK: Survival Ascended", .rect = {0, 0, width, height}});
        rejoin_windows::hwnd = game;
    }

    void show(const cv::Mat& picture) { desk->set_screen(vision_test::to_frame(picture)); }

    std::string icon_folder() const {
        return "source/join_sim/assets/icons" + rejoin_screen::screen_resolution().text();
    }

    fs::path write_template(const std::string& name, const cv::Mat& picture) {
        fs::create_directories(icon_folder());
        const fs::path path = fs::path(icon_folder()) / (name + ".png");
        // PNG is lossless, so the matcher reads back exactly the pixels the test drew.
        EXPECT_TRUE(cv::imwrite(path.string(), picture));
        return path;
    }

    static void write_file(const fs::path& path, const std::string& text) {
        // A bare file name has an empty parent, which create_directories is not asked to make.
        if (path.has_parent_path()) fs::create_directories(path.parent_path());
        // The temporary stream is flushed and closed at the end of the statement, so the rejoin
        // can read the file at once.
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::string read_file(const fs::path& path) {
        // A file that can't be opened reads as an empty string, the same as an empty file.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The messages the rejoin's logger wrote, with the routine that wrote each.
    std::vector<std::pair<std::string, std::string>> reconnect_records() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& r : dudezlogs::captured_records()) {
            if (r.logger == "reconnect") out.emplace_back(r.function, r.message);
        }
        return out;
    }
    std::vector<std::string> reconnect_messages() const {
        std::vector<std::string> out;
        for (const auto& [function, message] : reconnect_records()) out.push_back(message);
        return out;
    }

    // Points of the left-button-down messages posted to the game window, in order.
    std::vector<point> posted_clicks() const {
        std::vector<point> out;
        for (const auto& e : desk->events_of(fake::event_kind::post_message)) {
            if (e.msg != 0x0201) continue;
            // A click posted to another window fails the test but still appears in the list.
            EXPECT_EQ(e.hwnd, game);
            // x is the low 16 bits and y the next 16: 0x00640032 gives (50, 100).
            out.emplace_back(static_cast<int>(e.lparam & 0xFFFF), static_cast<int>((e.lparam >> 16) & 0xFFFF));
        }
        return out;
    }

    // The absolute cursor moves, as the desktop points they were asked for.
    std::vector<point> cursor_moves() const {
        std::vector<point> out;
        // Read when this is called, so ask for the moves before switching to another size.
        const auto& monitor = rejoin_screen::mon();
        for (const auto& e : desk->events_of(fake::event_kind::mouse_event)) {
            if (e.flags != 0x8001) continue;
            // Inverse of x * 65535 / width truncated: the smallest x that gives dx.
            const auto back = [](long counts, int side) {
                // At width 2560, x = 100 is sent as 2559 (from 2559.96). Going back gives 99.96,
                // which ceil raises to 100, where truncating would give 99.
                return static_cast<int>(std::ceil(static_cast<double>(counts) * side / 65535));
            };
            out.emplace_back(back(e.dx, monitor.width), back(e.dy, monitor.height));
        }
        return out;
    }

    // Left button presses of the real cursor.
    int cursor_presses() const {
        int presses = 0;
        // Compares the whole flags value, so an event that combines the press with another flag
        // isn't counted.
        for (const auto& e : desk->events_of(fake::event_kind::mouse_event)) presses += e.flags == 0x0002 ? 1 : 0;
        return presses;
    }

    std::vector<double> sleeps() const {
        std::vector<double> out;
        for (const auto& e : desk->events_of(fake::event_kind::sleep)) out.push_back(e.seconds);
        return out;
    }

    vision_test::recording_desktop* desk = nullptr;
    // 0 means that use_size hasn't added a window yet.
    platform::HWND game = 0;
    fs::path previous_dir;
    fs::path work_dir;
    std::vector<std::string> printed;
};

}  // namespace rejoin_test
