#pragma once
// A game played on the fake desktop: its console opens with the console key, takes pasted or
// recalled text and submits it with Enter; a submitted "ccc" copies the next scripted position
// line to the clipboard. Its screens (console bars, inventory, death screen, buff control,
// tek-pod and buff icons, ...) are drawn from its state where the engine's vision looks for
// them, and shown or taken away by reactions to the input so far (`on`); its menu marker
// reaches the rejoin's matcher through its score hook. The subsystems not built yet act on the
// same state, and every key, click, pointer move and such call goes into one journal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "../../engine_test_support.hpp"
#include "../../utility/fixture.hpp"
#include "common/text.hpp"
#include "platform/fake.hpp"
#include "platform/input.hpp"
#include "platform/keyboard_tables.hpp"
#include "source/ASA/player/console.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/ASA/player/recovery_seams.hpp"
#include "source/ASA/stations/custom_stations.hpp"
#include "source/dudez_bot/render.hpp"
#include "source/dudez_bot/station_seams.hpp"
#include "source/dudez_bot/stations.hpp"
#include "source/console_output.hpp"
#include "source/join_sim/join_sim.hpp"
#include "source/join_sim/source/utility/recon_utils.hpp"
#include "source/join_sim/source/utility/screen.hpp"
#include "source/join_sim/source/utility/windows.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/utility/local_player.hpp"
#include "source/utility/screen.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/template_pipeline.hpp"
#include "source/utility/utils.hpp"
#include "source/utility/variables.hpp"
#include "source/utility/vision_seams.hpp"
#include "source/utility/w_handle.hpp"
#include "source/utility/windows.hpp"

namespace game_test {

namespace fs = std::filesystem;
namespace logs = source::logs::dudezlogs;
namespace console = source::ASA::player::console;
namespace player_state = source::ASA::player::player_state;
namespace seams = source::ASA::player::recovery_seams;
namespace tpl = source::utility::template_;
using platform::fake::event;
using platform::fake::event_kind;

enum class bar { closed, bottom, middle };

// Where each icon is drawn, inside its region of the 2560x1440 table.
struct icon_place {
    const char* name;
    int x, y, width, height;
    unsigned seed;
};
inline constexpr icon_place ICONS[] = {
    {"inventory", 220, 150, 120, 60, 11},        {"show_buff", 1220, 1160, 120, 30, 12},
    {"tek_pod_recovering", 2290, 1320, 70, 70, 13}, {"tek_pod_buff", 1150, 300, 60, 60, 14},
    {"dehydration", 1150, 500, 60, 60, 15},       {"starving", 1150, 700, 60, 60, 16},
    {"death_regions", 600, 150, 120, 60, 17},     {"waiting_inv", 2100, 150, 120, 60, 18},
    {"turn_off", 1210, 1165, 100, 30, 19},        {"teleporter_title", 420, 250, 120, 50, 20},
    {"beds_title", 120, 215, 100, 50, 21},        {"tribelog_check", 1170, 60, 100, 100, 22},
    {"search", 460, 1275, 90, 30, 23},            {"teleporter_icon", 1000, 400, 120, 60, 24},
    {"bed_radical", 1150, 370, 100, 100, 25},     {"crystal_in_hotbar", 800, 1300, 120, 60, 26},
};

// Drawn without a template: the ready marker's orange pixel and the white flash.
inline constexpr const char* ORANGE = "orange";
inline constexpr const char* FLASH = "white_flash";

inline cv::Mat icon_picture(const icon_place& icon) {
    cv::Mat out(icon.height, icon.width, CV_8UC3);
    cv::RNG rng(icon.seed);
    rng.fill(out, cv::RNG::UNIFORM, 0, 256);
    return out;
}

class scripted_game {
public:
    // --- console ---
    bar console = bar::closed;
    bar opens_as = bar::bottom;
    int presses_to_open = 1;                         // console-key presses until it opens; 0: never
    std::deque<std::optional<std::string>> ccc_lines;  // per submitted "ccc"; nothing: the game copies nothing
    std::optional<std::string> ccc_default;            // what a "ccc" copies once ccc_lines is used up
    std::vector<std::string> submitted;
    std::string input_line;

    // --- screens ---
    std::map<std::string, bool> shown;  // icon name -> drawn
    int clicks_to_show_buffs = 1;       // buff-button clicks until the list replaces the control; 0: never
    int buff_clicks = 0;
    bool inventory_opens = true;  // what player_inventory.open() does
    bool bed_screen = false;
    bool render_flag = false;
    bool menu = false;  // the rejoin's menu marker shows

    std::vector<std::string> journal;
    std::function<void(const event&)> also;  // a test's own look at each event
    std::function<void(const std::string&)> after_note;  // a test's own reaction to each entry
    std::set<int> held;  // keys down through system-level key events

    // From the nth time `trigger` is journaled on (counted from now), each time shows or takes
    // away `icon`; nth 0: never. Triggers are journal entries: "ShowMyInventory", "Use",
    // "click 2400 90", "player_inventory.open", ...
    void on(const std::string& trigger, const std::string& icon, bool show, int nth = 1) {
        reactions_.push_back({trigger, icon, show, nth, 0});
    }
    // An inventory screen that opens on its keys' nth press and goes on the nth close click.
    void inventory_screen(int opens_on = 1, int closes_on = 1) {
        on("ShowMyInventory", "inventory", true, opens_on);
        on("AccessInventory", "inventory", true, opens_on);
        on("click 2400 90", "inventory", false, closes_on);
    }

    void note(const std::string& what) {
        journal.push_back(what);
        for (auto& r : reactions_) {
            if (r.trigger != what) continue;
            ++r.seen;
            if (r.nth > 0 && r.seen >= r.nth) shown[r.icon] = r.show;
        }
        if (after_note) after_note(what);
    }
    bool is_shown(const std::string& icon) const {
        const auto it = shown.find(icon);
        return it != shown.end() && it->second;
    }

    // What the rejoin's matcher sees: its menu marker when the menu shows, nothing else.
    std::optional<double> rejoin_score(const std::string& item) {
        if (item == "escape" || item == "escape_obscured") note("rejoin " + item);
        return item == "escape" && menu ? 0.95 : 0.1;
    }

    void hear(platform::fake::desktop& desk, const event& e) {
        if (also) also(e);
        if (e.kind == event_kind::post_message && e.msg == platform::WM_KEYDOWN) key_down(static_cast<int>(e.wparam), desk);
        if (e.kind == event_kind::post_message && e.msg == platform::WM_LBUTTONDOWN) click(e.lparam);
        if (e.kind == event_kind::key_event) injected(e, desk);
        if (e.kind == event_kind::mouse_event && (e.flags & 0x8000) != 0)
            note("move " + std::to_string(e.dx) + " " + std::to_string(e.dy));
    }

    std::shared_ptr<const platform::image> frame() {
        const auto key = std::make_tuple(console, shown);
        if (auto it = frames_.find(key); it != frames_.end()) return it->second;
        auto picture = std::make_shared<platform::image>(2560, 1440);
        if (console == bar::bottom) picture->fill_rect(0, 1419, 2560, 2, 45, 45, 45);
        if (console == bar::middle) picture->fill_rect(0, 1065, 2560, 2, 45, 45, 45);
        for (const auto& icon : ICONS) {
            if (!is_shown(icon.name)) continue;
            const cv::Mat art = icon_picture(icon);
            for (int y = 0; y < icon.height; ++y) {
                for (int x = 0; x < icon.width; ++x) {
                    const auto& px = art.at<cv::Vec3b>(y, x);
                    auto* out = picture->pixel(icon.x + x, icon.y + y);
                    out[0] = px[0];
                    out[1] = px[1];
                    out[2] = px[2];
                    out[3] = 255;
                }
            }
        }
        if (is_shown(ORANGE)) {
            cv::Mat hsv(1, 1, CV_8UC3, cv::Scalar(12, 230, 75)), bgr;
            cv::cvtColor(hsv, bgr, cv::COLOR_HSV2BGR);
            const auto& px = bgr.at<cv::Vec3b>(0, 0);
            picture->fill_rect(705, 290, 1, 1, px[0], px[1], px[2]);
        }
        if (is_shown(FLASH)) picture->fill_rect(500, 500, 100, 100, 255, 255, 255);
        frames_[key] = picture;
        return picture;
    }

private:
    struct reaction {
        std::string trigger;
        std::string icon;
        bool show;
        int nth;
        int seen;
    };
    std::vector<reaction> reactions_;

    void key_down(int vk, platform::fake::desktop& desk) {
        switch (vk) {
            case 192:
                note("ConsoleKeys");
                if (console != bar::closed) {
                    console = bar::closed;
                    input_line.clear();
                } else if (presses_to_open > 0 && ++presses_ >= presses_to_open) {
                    console = opens_as;
                    presses_ = 0;
                }
                break;
            case 13:
                note("Enter");
                enter(desk);
                break;
            case 160: note("Run"); break;
            case 'C': note("Crouch"); break;
            case 'I': note("ShowMyInventory"); break;
            case 'F': note("AccessInventory"); break;
            case 'E': note("Use"); break;
            case 'O': note("DropItem"); break;
            case 'L': note("ShowTribeManager"); break;
            case 'S': note("s"); break;
            default: note("key " + std::to_string(vk));
        }
    }

    void enter(platform::fake::desktop& desk) {
        if (console == bar::closed) return;
        if (console == bar::middle && !middle_submitted_) {
            middle_submitted_ = true;
            submit(desk);
            return;
        }
        if (console == bar::bottom) submit(desk);
        middle_submitted_ = false;
        console = bar::closed;
    }

    void submit(platform::fake::desktop& desk) {
        if (input_line.empty()) return;
        submitted.push_back(input_line);
        last_submitted_ = input_line;
        if (input_line == "ccc" && !ccc_lines.empty()) {
            if (ccc_lines.front()) desk.put_clipboard(*ccc_lines.front());
            ccc_lines.pop_front();
        } else if (input_line == "ccc" && ccc_default) {
            desk.put_clipboard(*ccc_default);
        }
        input_line.clear();
    }

    void injected(const event& e, platform::fake::desktop& desk) {
        const bool up = (e.flags & platform::KEYEVENTF_KEYUP) != 0;
        if (e.vk == 17) ctrl_ = !up;
        if (up) {
            held.erase(e.vk);
        } else {
            held.insert(e.vk);
        }
        if (e.vk == 'E') note(up ? "release Use" : "hold Use");
        if (up) return;
        if (e.vk == 86 && ctrl_) {
            note("Ctrl+V");
            if (console != bar::closed) input_line = desk.clipboard();
        } else if (e.vk == 38) {
            note("Up");
            if (console != bar::closed) input_line = last_submitted_;
        }
    }

    void click(platform::LPARAM where) {
        const int x = static_cast<int>(where & 0xFFFF);
        const int y = static_cast<int>((where >> 16) & 0xFFFF);
        note("click " + std::to_string(x) + " " + std::to_string(y));
        if (x == 1280 && y == 1180 && is_shown("show_buff")) {
            ++buff_clicks;
            if (clicks_to_show_buffs > 0 && buff_clicks >= clicks_to_show_buffs) shown["show_buff"] = false;
        }
    }

    int presses_ = 0;
    bool middle_submitted_ = false;
    bool ctrl_ = false;
    std::string last_submitted_;
    std::map<std::tuple<bar, std::map<std::string, bool>>, std::shared_ptr<const platform::image>> frames_;
};

inline void reset_engine_state() {
    source::utility::w_handle::testing::reset();
    source::utility::screen::testing::reset();
    source::utility::variables::testing::forget_custom_pixel_locs();
    source::utility::local_player::testing::forget_base_path();
    source::utility::windows::testing::reset();
    source::utility::utils::testing::reset();
    console::testing::reset();
    player_state::testing::reset();
    source::join_sim::testing::reset();
    source::join_sim::source::utility::recon_utils::testing::clear_scores();
    seams::restore_defaults();
    tpl::pipeline::testing::set_score_source({});
    source::dudez_bot::render::testing::reset();
    source::dudez_bot::stations::testing::reset();
    source::dudez_bot::station_seams::restore_defaults();
    source::ASA::stations::custom_stations::testing::forget_warning();
    logs::clear_captured_records();
}

// A running game (window, install folder, camera settings of one count a degree), the bot
// folder as working directory, the scripted game and the not-built subsystems acting on it.
class game_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        desk = &platform::fake::install();
        reset_engine_state();
        std::random_device random;
        folder = fs::temp_directory_path() / ("quorvel-game-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(folder / "source" / "logs");
        previous_folder = fs::current_path();
        fs::current_path(folder);
        engine_test::write_file("json_files/console.json", "[{\"upper_bound\": 50, \"lower_bound\": 40}]");
        for (const auto& icon : ICONS) {
            fs::create_directories("assets/icons1440");
            cv::imwrite("assets/icons1440/" + std::string(icon.name) + ".png", icon_picture(icon));
        }
        tpl::pipeline::clear_template_cache();
        tpl::load();
        use_settings();
        source::console_output::set_line_sink(
            [this](source::console_output::stream which, const std::string& line, bool) {
                if (which == source::console_output::stream::out) printed.push_back(line);
            });

        window = desk->add_window({.title = "ARK: Survival Ascended", .rect = {0, 0, 2560, 1440}});
        desk->set_thread_layout(7, platform::EN_US_LAYOUT);
        source::utility::w_handle::HWND = window;
        source::utility::screen::testing::set_geometry(2560, 1440);
        source::join_sim::source::utility::screen::testing::set_geometry(2560, 1440);
        source::join_sim::source::utility::windows::hwnd = window;
        source::join_sim::source::utility::recon_utils::testing::set_score_source(
            [this](const std::string& item) { return game.rejoin_score(item); });
        install.run_in(*desk);
        install.write_user_settings(
            "LookLeftRightSensitivity=4.572444444444445\r\nLookUpDownSensitivity=4.572444444444445\r\n"
            "FOVMultiplier=1.25\r\n");

        desk->set_event_listener([this](platform::fake::desktop& d, const event& e) { game.hear(d, e); });
        desk->set_screen_source([this](const platform::fake::desktop&) { return game.frame(); });
        // A template given a score matches at it while shown, and at 0 while not.
        tpl::pipeline::testing::set_score_source(
            [this](const tpl::pipeline::match_request& r) -> std::optional<tpl::pipeline::match_result> {
                const auto it = scores.find(r.template_name);
                if (it == scores.end()) return std::nullopt;
                return tpl::pipeline::match_result{game.is_shown(r.template_name) ? it->second : 0.0, {}, false};
            });
        seams::install(acting_services());
        logs::clear_captured_records();
    }

    void TearDown() override {
        seams::restore_defaults();
        logs::logger.set_level(logs::NOTSET_LEVEL);
        source::console_output::set_line_sink({});
        fs::current_path(previous_folder);
        std::error_code ec;
        fs::remove_all(folder, ec);
        reset_engine_state();
    }

    void use_settings(const common::json& changes = common::json::object()) {
        const auto record = engine_test::settings_with(changes);
        source::settings::install(record);
        source::utility::vision_seams::set_lag_offset(record.lag_offset);
    }

    seams::services acting_services() {
        seams::services s;
        s.player_inventory_open = [this] {
            game.note("player_inventory.open");
            if (game.inventory_opens) game.shown["inventory"] = true;
        };
        s.player_inventory_close = [this] {
            game.note("player_inventory.close");
            game.shown["inventory"] = false;
        };
        s.teleporter_close = [this] { game.note("teleporter.close"); };
        s.teleport_not_default = [this](const std::string& name) { game.note("teleporter.teleport_not_default " + name); };
        s.tribelog_close = [this] { game.note("tribelog.close"); };
        s.bed_is_open = [this] {
            game.note("bed.is_open");
            return game.bed_screen;
        };
        s.bed_spawn_in = [this](const std::string& name) {
            game.note("bed.spawn_in " + name);
            game.bed_screen = false;
        };
        s.render_flag = [this] { return game.render_flag; };
        s.enter_tekpod = [this] {
            game.note("render.enter_tekpod");
            game.render_flag = true;
        };
        s.leave_tekpod = [this] {
            game.note("render.leave_tekpod");
            game.render_flag = false;
            game.shown["tek_pod_recovering"] = false;
            game.shown["tek_pod_buff"] = false;
        };
        return s;
    }

    // Every subsystem real; the rejoin's menu probes are journaled by the score hook.
    seams::services real_services() { return {}; }

    // Runs `run` (which lays out its own game) with `item` shown just above its threshold, then
    // just below it: each test of the item while it shows finds it in the first run and in no
    // other. The verdicts are read from the matcher's TEMPLATE records.
    void expect_threshold(const std::string& item, double threshold, const std::function<void()>& run) {
        for (const double score : {threshold + 0.01, threshold - 0.01}) {
            const std::string at = common::float_text(score);
            SCOPED_TRACE(item + " shown at " + at);
            scores = {{item, score}};
            logs::clear_captured_records();
            logs::logger.set_level(logs::TEMPLATE_LEVEL);
            run();
            logs::logger.set_level(logs::NOTSET_LEVEL);
            std::vector<bool> found;
            for (const auto& r : logs::captured_records()) {
                if (r.level != logs::TEMPLATE_LEVEL) continue;
                if (r.message == item + " found:" + at) found.push_back(true);
                if (r.message.starts_with(item + " not found:" + at + " threshold:")) found.push_back(false);
            }
            EXPECT_FALSE(found.empty()) << "the routine never looked for it";
            EXPECT_EQ(found, std::vector<bool>(found.size(), score > threshold));
        }
        scores.clear();
    }

    // A position line with this yaw and pitch for the next "ccc".
    void console_says(const std::string& yaw, const std::string& pitch) {
        game.ccc_lines.push_back("-12345.6 6789.1 -250.3 " + yaw + " " + pitch);
    }

    std::vector<std::string> messages(int level, const std::string& function = {}) const {
        std::vector<std::string> out;
        for (const auto& r : logs::captured_records()) {
            if (r.level == level && (function.empty() || r.function == function)) out.push_back(r.message);
        }
        return out;
    }

    // Journal entries that are one of these, in order.
    std::vector<std::string> journal_of(const std::vector<std::string>& kinds) const {
        std::vector<std::string> out;
        for (const auto& entry : game.journal) {
            for (const auto& k : kinds) {
                if (entry.rfind(k, 0) == 0) {
                    out.push_back(entry);
                    break;
                }
            }
        }
        return out;
    }

    int count_of(const std::string& entry) const {
        return static_cast<int>(std::count(game.journal.begin(), game.journal.end(), entry));
    }
    // State checks begun: each asks the rejoin's menu marker first.
    int state_checks() const { return count_of("rejoin escape"); }
    // The text typed into the game window, one WM_CHAR each.
    std::string typed() const {
        std::string out;
        for (const auto& e : desk->events_of(event_kind::post_message)) {
            if (e.msg == source::utility::utils::WM_CHAR) out += static_cast<char>(e.wparam);
        }
        return out;
    }
    // The absolute pointer move that a move_mouse to (x, y) sends on this screen.
    static std::string move_to(double x, double y, int width = 2560, int height = 1440) {
        return "move " + std::to_string(static_cast<long>(x * 65535 / width)) + " " +
               std::to_string(static_cast<long>(y * 65535 / height));
    }

    std::vector<double> sleeps() const {
        std::vector<double> out;
        for (const auto& e : desk->events_of(event_kind::sleep)) out.push_back(e.seconds);
        return out;
    }

    // Console reads begun, from their first attempt's record.
    int ccc_reads() const {
        int n = 0;
        for (const auto& m : messages(logs::DEBUG_LEVEL, "console_ccc")) n += m.starts_with("trying to get ccc data 1 / ") ? 1 : 0;
        return n;
    }

    platform::fake::desktop* desk = nullptr;
    fs::path folder;
    fs::path previous_folder;
    qv_test::game_install install;
    std::vector<std::string> printed;
    platform::HWND window = 0;
    scripted_game game;
    std::map<std::string, double> scores;  // templates that match at a score of their own while shown
};

}  // namespace game_test
