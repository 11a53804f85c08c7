#include "engine_test_support.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/error_guard.hpp"
#include "source/join_sim/join_sim.hpp"
#include "source/start_up.hpp"

namespace engine_test {
namespace {

struct end_of_test {};

constexpr const char* NOTICE = "discord is disabled in the settings - starting the bot directly, no /start needed";
constexpr const char* TOKEN = "OTk5OTk5OTk5OTk5.real-looking.token";

class start_up_test : public engine_test {
protected:
    void SetUp() override {
        engine_test::SetUp();
        write_file("json_files/console.json", R"([{"upper_bound": 50, "lower_bound": 40}])");
        fs::create_directories("source/join_sim/source/logs");
        source::join_sim::testing::reset();
        // A game window as the window layer would report it.
        source::core_seams::set_wait_for_game_window([this] {
            window_wait_saw_dpi_awareness = desk->dpi_aware();
            const auto game = desk->add_window({"ARK: Survival Ascended"});
            const auto rect = desk->window_rect(game);
            source::console_output::print_line("دقة نافذة اللعبة: " + std::to_string(rect->right - rect->left) + "x" +
                                                   std::to_string(rect->bottom - rect->top),
                                               true);
        });
    }
    void write_settings(const common::json& changes) {
        common::json document = required_settings();
        document["discord_api_key"] = TOKEN;
        for (const auto& [key, value] : changes.items()) document[key] = value;
        write_file("json_files/settings.json", document.dump(4));
    }
    int start_until_end_of_test(double seconds) {
        desk->after(seconds, [](platform::fake::desktop&) { throw end_of_test{}; });
        try {
            return source::start_up::start();
        } catch (const end_of_test&) {
            return -1;  // still running
        }
    }
    void expect_no_token_anywhere() {
        for (const auto& line : printed) EXPECT_EQ(line.text.find(TOKEN), std::string::npos) << line.text;
        if (fs::exists(logs::LOG_FILE)) {
            EXPECT_EQ(read_file(logs::LOG_FILE).find(TOKEN), std::string::npos);
        }
    }

    bool window_wait_saw_dpi_awareness = false;
};

TEST_F(start_up_test, without_the_console_bounds_file_the_start_fails) {
    write_settings({{"discord_enabled", false}});
    fs::remove("json_files/console.json");
    EXPECT_EQ(start_until_end_of_test(40), 1);
    const auto lines = stdout_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("ERROR:")) << lines.back();
    EXPECT_NE(lines.back().find("console.json"), std::string::npos) << lines.back();
}

TEST_F(start_up_test, without_discord_the_lines_come_in_order_and_the_scheduler_runs) {
    write_settings({{"discord_enabled", false}, {"lag_offset", 2}});
    write_file("json_files/pego.json", R"([{"name": "p1", "teleporter": "P1", "delay": 1800}])");
    write_file("json_files/dudez.json", "[]");
    write_file(logs::LOG_FILE, "the last run's log\r\n");
    EXPECT_EQ(start_until_end_of_test(40), -1);

    const auto lines = stdout_lines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "دقة نافذة اللعبة: 2560x1440");
    EXPECT_EQ(lines[1], "دقة نافذة اللعبة: 2560x1440");  // the rejoin measures the window again
    EXPECT_EQ(lines[2], NOTICE);
    EXPECT_TRUE(printed[2].flushed);
    EXPECT_EQ(lines[3], "أُضيفت مهمة p1 لقائمة الانتظار");
    EXPECT_EQ(lines[4], "أُضيفت مهمة render bed لقائمة الانتظار");
    EXPECT_TRUE(lines[5].starts_with(R"(STATUS_JSON:{"waiting": [], "active": [{"name": "render bed"}])")) << lines[5];
    EXPECT_TRUE(stderr_lines().empty());
    EXPECT_TRUE(window_wait_saw_dpi_awareness);

    // the notice's 5 s grace, then 2 x lag_offset before the camera sync
    const auto sleeps = desk->events_of(platform::fake::event_kind::sleep);
    ASSERT_GE(sleeps.size(), 2u);
    EXPECT_DOUBLE_EQ(sleeps[0].seconds, 5.0);
    EXPECT_DOUBLE_EQ(sleeps[1].seconds, 4.0);

    const std::string log = read_file(logs::LOG_FILE);
    EXPECT_EQ(log.find("the last run's log"), std::string::npos);
    EXPECT_NE(log.find(" - INFO - main - scheduler now running\r\n"), std::string::npos) << log;
    // the visit begins (its state check resets the screens) and, with no game screen here,
    // its failure reaches the scheduler
    EXPECT_NE(log.find(" - DEBUG - reset_state - resetting char state now"), std::string::npos) << log;
    EXPECT_NE(log.find(" - ERROR - execute_task - task p1 raised an exception"), std::string::npos) << log;
    expect_no_token_anywhere();
}

TEST_F(start_up_test, a_window_that_never_appears_ends_the_start) {
    write_settings({{"discord_enabled", false}});
    source::core_seams::set_wait_for_game_window([] {
        throw std::runtime_error("لم تظهر نافذة لعبة ARK: Survival Ascended خلال 120 ثانية");
    });
    EXPECT_EQ(source::start_up::start(), 1);
    EXPECT_EQ(stdout_lines(), std::vector<std::string>{"ERROR:لم تظهر نافذة لعبة ARK: Survival Ascended خلال 120 ثانية"});
    expect_no_token_anywhere();
}

TEST_F(start_up_test, a_runaway_recovery_in_the_camera_sync_ends_the_start) {
    write_settings({{"discord_enabled", false}});
    write_file("json_files/pego.json", "[]");
    write_file("json_files/dudez.json", "[]");
    source::core_seams::set_get_yaw_pitch([]() -> std::pair<std::string, std::string> {
        throw source::ASA::player::player_state::recovery_depth_error("recovery nested 9 deep");
    });
    EXPECT_EQ(start_until_end_of_test(60), 1);
    const auto lines = stdout_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "ERROR:recovery nested 9 deep");
    EXPECT_FALSE(source::task_manager::started());
}

TEST_F(start_up_test, a_missing_log_folder_ends_the_start_before_the_window_wait) {
    write_settings({{"discord_enabled", false}});
    fs::remove_all("source/logs");
    bool waited = false;
    source::core_seams::set_wait_for_game_window([&] { waited = true; });
    EXPECT_EQ(source::start_up::start(), 1);
    ASSERT_EQ(stdout_lines().size(), 1u);
    EXPECT_TRUE(stdout_lines()[0].starts_with("ERROR:the log folder source/logs does not exist")) << stdout_lines()[0];
    EXPECT_FALSE(waited);
    EXPECT_FALSE(fs::exists("source/logs"));
}

TEST_F(start_up_test, unloadable_settings_print_nothing_and_name_the_problem_on_standard_error) {
    struct settings_case {
        const char* content;  // null: no file
        const char* named;
        const char* starts;  // the level word the launcher counts, then the kind
    };
    const std::vector<settings_case> cases{
        {nullptr, "json_files/settings.json", "ERROR:missing file: "},
        {"{\"lag_offset\": 1.0,", "not a valid JSON document", "ERROR:"},
        {R"({"screen_resolution": "1440", "base_path": "x"})", "\"lag_offset\"", "ERROR:"},
    };
    for (const auto& c : cases) {
        printed.clear();
        std::error_code ec;
        fs::remove("json_files/settings.json", ec);
        if (c.content != nullptr) write_file("json_files/settings.json", c.content);
        EXPECT_EQ(source::start_up::start(), 1);
        EXPECT_TRUE(stdout_lines().empty());
        ASSERT_EQ(stderr_lines().size(), 1u);
        EXPECT_NE(stderr_lines()[0].find(c.named), std::string::npos) << stderr_lines()[0];
        EXPECT_TRUE(stderr_lines()[0].starts_with(c.starts)) << stderr_lines()[0];
    }
}

TEST_F(start_up_test, the_guard_reports_what_escapes_and_gives_the_error_code) {
    EXPECT_EQ(source::error_guard::run_guarded("worker", [] { return 0; }), 0);
    EXPECT_EQ(source::error_guard::run_guarded("worker", []() -> int { throw std::logic_error("bad state"); }), 1);
    EXPECT_EQ(source::error_guard::run_guarded("worker", []() -> int { throw 7; }, 3), 3);
    ASSERT_EQ(stderr_lines().size(), 2u);
    EXPECT_EQ(stderr_lines()[0], "unhandled error in worker: std::logic_error: bad state");
    EXPECT_EQ(messages_at(logs::CRITICAL_LEVEL).size(), 2u);
}

}  // namespace
}  // namespace engine_test
