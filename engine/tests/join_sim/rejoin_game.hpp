#pragma once
// A game behind the rejoin's screens on the fake desktop. Each screen shows its templates
// through the matcher's score hook, except the join-game button, which is drawn and found for
// real; a posted click on a screen's button moves the game on; in the world the tribe log
// opens on its key. A crash leaves a "Crash!" window; a Steam client that takes the game's
// link opens a new game window on the start screen a while later.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "platform/fake.hpp"
#include "platform/input.hpp"
#include "platform/utf.hpp"
#include "utility/vision_test_support.hpp"

namespace rejoin_test {

enum class game_screen { gone, start, join_game, server_list, mods, world };

class rejoin_game {
public:
    static constexpr double SHOWN = 0.95;
    static constexpr double ABSENT = 0.1;
    using point = std::pair<int, int>;
    static constexpr point START{1270, 1150};
    static constexpr point JOIN_GAME{800, 1040};  // the centre of the drawn button
    static constexpr point JOIN{2230, 1260};
    static constexpr point MOD_JOIN{700, 1250};

    game_screen at = game_screen::gone;
    platform::HWND window = 0;
    platform::HWND crash_window = 0;
    std::uint32_t pid = 4242;
    std::string executable;             // the game's path in the process table
    std::string restart_title = "ArkAscended";
    double start_screen_after = 3;      // seconds from the link to the start screen; < 0: never
    bool tribelog_open = false;
    std::string typed;                  // characters posted to the game's window
    std::vector<std::string> journal;   // clicks that moved the game on, crashes, restarts

    // The join-game button's template where the rejoin reads it (at 2560x1440).
    void write_templates() const {
        std::filesystem::create_directories("source/join_sim/assets/icons1440");
        cv::imwrite("source/join_sim/assets/icons1440/join_game.png", button());
    }

    // The game running on this screen in a window of this title.
    platform::HWND open(platform::fake::desktop& desk, game_screen first, const std::string& title) {
        window = desk.add_window({.title = title, .rect = {0, 0, 2560, 1440}, .process_id = pid});
        desk.add_process({pid, "ArkAscended.exe", executable});
        at = first;
        return window;
    }

    void crash(platform::fake::desktop& desk) {
        crash_window = desk.add_window({.title = "Crash!", .rect = {800, 500, 1200, 800}, .process_id = pid});
        journal.push_back("crash");
    }
    // A crash dialog of a reporter process of its own, which outlives the game; it closes on a
    // close request only when it is made to.
    platform::HWND reporter_window = 0;
    bool reporter_closes = true;
    static constexpr std::uint32_t REPORTER_PID = 6100;
    void crash_reported(platform::fake::desktop& desk, bool closes) {
        desk.add_process({REPORTER_PID, "CrashReportClient.exe", "C:\\ARK\\CrashReportClient.exe"});
        reporter_window = desk.add_window(
            {.title = "Crash!", .rect = {800, 500, 1200, 800}, .process_id = REPORTER_PID});
        reporter_closes = closes;
        journal.push_back("crash reported");
    }

    std::optional<double> score(const std::string& item) const {
        const bool menu = at == game_screen::start || at == game_screen::join_game || at == game_screen::server_list ||
                          at == game_screen::mods;
        if (item == "join_game") return std::nullopt;  // matched on the frame
        if (item == "escape") return menu ? SHOWN : ABSENT;
        if (item == "join_last_session") return at == game_screen::start ? SHOWN : ABSENT;
        if (item == "multiplayer" || item == "join_button") return at == game_screen::server_list ? SHOWN : ABSENT;
        if (item == "req_mods") return at == game_screen::mods ? SHOWN : ABSENT;
        if (item == "tribelog_check") return tribelog_open ? SHOWN : ABSENT;
        return ABSENT;
    }

    void hear(platform::fake::desktop& desk, const platform::fake::event& e) {
        using platform::fake::event_kind;
        if (e.kind == event_kind::post_message && e.hwnd == window && window != 0) posted(e);
        if (e.kind == event_kind::post_message && e.hwnd == reporter_window && reporter_window != 0 &&
            e.msg == platform::WM_CLOSE) {
            journal.push_back("reporter asked to close");
            if (reporter_closes) {
                desk.close_window(reporter_window);
                reporter_window = 0;
            }
        }
        if (e.kind == event_kind::terminate_process && e.pid == pid) {
            desk.close_window(window);
            if (crash_window != 0) desk.close_window(crash_window);
            window = crash_window = 0;
            at = game_screen::gone;
            journal.push_back("terminated");
        }
        const bool link = (e.kind == event_kind::start_and_wait && !e.arguments.empty() &&
                           e.arguments[0] == "steam://run/2399830" && e.flags == 0) ||
                          (e.kind == event_kind::open_uri && e.text == "steam://run/2399830" && e.flags == 0);
        if (link && start_screen_after >= 0) {
            journal.push_back("steam takes the link");
            desk.after(start_screen_after, [this](platform::fake::desktop& d) {
                ++pid;
                open(d, game_screen::start, restart_title);
                journal.push_back("started");
            });
        }
    }

    std::shared_ptr<const platform::image> frame() const {
        static const auto plain = make_frame(false);
        static const auto with_button = make_frame(true);
        return at == game_screen::join_game ? with_button : plain;
    }

private:
    static cv::Mat button() { return vision_test::noise(200, 80, 4); }

    static std::shared_ptr<const platform::image> make_frame(bool button_shown) {
        cv::Mat screen = vision_test::noise(2560, 1440, 8);
        if (button_shown) button().copyTo(screen(cv::Rect(700, 1000, 200, 80)));
        return std::make_shared<const platform::image>(vision_test::to_frame(screen));
    }

    void posted(const platform::fake::event& e) {
        if (e.msg == platform::WM_CHAR) typed += platform::utf16_to_utf8(std::u16string(1, static_cast<char16_t>(e.wparam)));
        if (e.msg == platform::WM_KEYDOWN && e.wparam == 'L' && at == game_screen::world) tribelog_open = true;
        if (e.msg != platform::WM_LBUTTONDOWN) return;
        const point p{static_cast<int>(e.lparam & 0xFFFF), static_cast<int>((e.lparam >> 16) & 0xFFFF)};
        const auto step = [&](game_screen from, point button, game_screen to, const char* what) {
            if (at != from || p != button) return false;
            at = to;
            journal.push_back(what);
            return true;
        };
        step(game_screen::start, START, game_screen::join_game, "start") ||
            step(game_screen::join_game, JOIN_GAME, game_screen::server_list, "join game") ||
            step(game_screen::server_list, JOIN, game_screen::mods, "join") ||
            step(game_screen::mods, MOD_JOIN, game_screen::world, "mods join");
    }
};

}  // namespace rejoin_test
