/*
 * Gives tests a fake desktop, a throwaway game folder and a clean set of module state. The fixture
 * installs the desktop, resets the modules and collects printed lines; after the test it detaches
 * the collector and resets again. A test then opens a window, registers the game as a process and
 * writes its configuration files as needed. The process entry holds the real path of the folder's
 * executable, which is how the code under test gets from the process table to those files.
 */
#pragma once
// A fresh fake desktop and fresh module state per test, printed lines collected, and an
// installed game whose configuration files a test writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/fake.hpp"
#include "source/ASA/player/console.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/ASA/player/recovery_seams.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/console_output.hpp"
#include "source/utility/local_player.hpp"
#include "source/utility/screen.hpp"
#include "source/utility/utils.hpp"
#include "source/utility/variables.hpp"
#include "source/utility/w_handle.hpp"
#include "source/utility/windows.hpp"

namespace qv_test {

namespace fs = std::filesystem;

// The modules keep their state outside the fixture object, so it would otherwise leak from one
// test to the next. A module that gains such state needs its reset added here.
inline void reset_window_and_input_state() {
    source::utility::w_handle::testing::reset();
    source::utility::screen::testing::reset();
    source::utility::variables::testing::forget_custom_pixel_locs();
    source::utility::local_player::testing::forget_base_path();
    source::utility::windows::testing::reset();
    source::utility::utils::testing::reset();
    source::ASA::player::console::testing::reset();
    source::ASA::player::player_state::testing::reset();
    source::ASA::player::recovery_seams::restore_defaults();
    source::logs::dudezlogs::clear_captured_records();
}

// A game folder on disk: <root>/ShooterGame/Binaries/Win64/ArkAscended.exe and the config folder.
class game_install {
public:
    game_install() {
        std::random_device seed;
        // Two random numbers keep the folders of test programs running side by side apart.
        root_ = fs::temp_directory_path() / ("qv_game_" + std::to_string(seed()) + "_" + std::to_string(seed()));
        fs::create_directories(executable().parent_path());
        fs::create_directories(config());
        // An empty file is enough, since the game is only ever listed as a process and not
        // started.
        std::ofstream(executable()) << "";
    }
    ~game_install() {
        // The error_code overload reports a failed removal without throwing; an exception leaving
        // a destructor would end the program.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // A copy would delete the same folder a second time, while the other object still used it.
    game_install(const game_install&) = delete;
    game_install& operator=(const game_install&) = delete;

    const fs::path& root() const { return root_; }
    fs::path executable() const { return root_ / "ShooterGame" / "Binaries" / "Win64" / "ArkAscended.exe"; }
    fs::path config() const { return root_ / "ShooterGame" / "Saved" / "Config" / "Windows"; }

    void write_user_settings(const std::string& text) const { write(config() / "GameUserSettings.ini", text); }
    void write_input(const std::string& text) const { write(config() / "input.ini", text); }
    // The reference settings: one degree is 1.4288888888888889 counts on both axes.
    void write_reference_settings() const {
        write_user_settings(
            "[/Script/ShooterGame.ShooterGameUserSettings]\r\nLookLeftRightSensitivity=3.200000\r\n"
            "LookUpDownSensitivity=3.200000\r\nFOVMultiplier=1.250000\r\n");
    }

    // The running game as the process table shows it.
    void run_in(platform::fake::desktop& desk, std::uint32_t pid = 777) const {
        desk.add_process({pid, "ArkAscended.exe", executable().string()});
    }

private:
    static void write(const fs::path& file, const std::string& text) {
        // Binary mode keeps "\r\n" as written; text mode on Windows would turn it into "\r\r\n".
        // Opening truncates, so a second write replaces the file, and the stream closes on return,
        // before the code under test reads.
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    fs::path root_;
};

class window_and_input_test : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture does not own the desktop. A test that installs another one must point desk
        // at it, or it will look at the wrong one.
        desk = &platform::fake::install();
        reset_window_and_input_state();
        source::console_output::set_line_sink([this](source::console_output::stream, const std::string& line, bool) { printed.push_back(line); });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it has to go before the fixture does.
        source::console_output::set_line_sink({});
        reset_window_and_input_state();
    }

    // A visible game window of this size, made the current handle, with the geometry fixed.
    platform::HWND open_game(int width = 2560, int height = 1440) {
        const auto game = desk->add_window({.title = "ARK: Survival Ascended", .rect = {0, 0, width, height}});
        source::utility::w_handle::HWND = game;
        // Mouse moves throw std::logic_error until a geometry is set, so tests that open no window
        // must set it themselves.
        source::utility::screen::testing::set_geometry(width, height);
        return game;
    }

    platform::fake::desktop* desk = nullptr;
    std::vector<std::string> printed;
};

}  // namespace qv_test
