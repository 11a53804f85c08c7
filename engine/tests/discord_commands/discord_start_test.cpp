/*
 * Runs the start of Discord mode against a fake server and checks what is printed, sent and
 * logged. Two tests go through start_up::start() with a settings file and expect it to fail with
 * 1; the later ones build the client in the fixture, load the command groups, register the ready
 * handler and then connect. A ready is expected to publish the commands before it posts the
 * notice, and to have done both when the login line appears, so a failed step shows in what is
 * absent after it.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "discord_test_support.hpp"
#include "source/discord_start.hpp"
#include "source/join_sim/join_sim.hpp"
#include "source/start_up.hpp"

namespace engine_test {
namespace {

namespace discord_start = source::discord_start;

// The group names, with the rejoin package's own window measure while "commands" loads.
const std::vector<std::string> GROUP_LINES{"commands", "دقة نافذة اللعبة: 2560x1440", "dedi_commands", "dudez_commands",
                                           "pego_commands"};

class discord_start_test : public discord_test {
protected:
    void SetUp() override {
        discord_test::SetUp();
        write_file("json_files/console.json", R"([{"upper_bound": 50, "lower_bound": 40}])");
        fs::create_directories("source/join_sim/source/logs");
        source::join_sim::testing::reset();
        // The rejoin package looks the game window up on its own when the commands load.
        source::core_seams::set_wait_for_game_window([this] { desk->add_window({"ARK: Survival Ascended"}); });
        // The server of these tests announces one guild, whose channels follow the ready.
        server.ready_guilds = nlohmann::json::array({{{"id", "300"}, {"unavailable", true}}});
        // Opcode 2 is the client's Identify, so the guild goes out once for each new session and
        // not after other payloads.
        server.on_payload = [this](fake::gateway_connection& from, const nlohmann::json& payload) {
            if (payload.value("op", -1) == 2) send_guild(from);
        };
    }
    void TearDown() override {
        // The settings hold a log callback that captures this fixture, so they are dropped before
        // it goes away.
        discord_start::set_client_settings(std::nullopt);
        discord_test::TearDown();
    }
    void send_guild(fake::gateway_connection& to) {
        server.dispatch(to, "GUILD_CREATE",
                        {{"id", "300"}, {"channels", {{{"id", LOG_CHANNEL}, {"type", 0}, {"name", "logs"}}}}});
    }
    void write_settings(const common::json& changes = common::json::object()) {
        common::json document = required_settings();
        document["discord_api_key"] = DISCORD_TOKEN;
        document["log_channel_dudez"] = LOG_CHANNEL;
        // Applied last, so a test can replace the token or the channel set above as well.
        for (const auto& [key, value] : changes.items()) document[key] = value;
        write_file("json_files/settings.json", document.dump(4));
    }
    // The engine's own client, loaded and connected the way Discord mode does it.
    void start_engine_client() {
        bot = std::make_unique<discord::client>(client_settings());
        // The groups and the ready handler have to be in place before start(), or the first ready
        // could come without them.
        discord_start::load_cogs(*bot);
        discord_start::register_on_ready(*bot);
        bot->start(DISCORD_TOKEN);
    }
    std::vector<std::string> logged_in_lines() const {
        std::vector<std::string> found;
        for (const auto& line : stdout_lines()) {
            if (line.starts_with("logged in as ")) found.push_back(line);
        }
        return found;
    }
    // Covers the printed lines, the client's own log lines and the log file, which may not exist.
    void expect_no_token_anywhere() const {
        for (const auto& line : printed) EXPECT_EQ(line.text.find(DISCORD_TOKEN), std::string::npos) << line.text;
        for (const auto& line : client_lines) EXPECT_EQ(line.find(DISCORD_TOKEN), std::string::npos) << line;
        if (fs::exists(logs::LOG_FILE)) {
            EXPECT_EQ(read_file(logs::LOG_FILE).find(DISCORD_TOKEN), std::string::npos);
        }
    }
};

// Qt's global generator masks every frame the Discord client sends, and refills its state every
// 624 draws. This program holds a std::mt19937 of its own, and the Windows build once bound Qt's
// refill call to that copy, which did not keep a register Qt's caller relied on.
TEST(discord_masks, the_global_generator_outlives_its_refills) {
    // With a refill every 624 draws, 5000 draws bring about eight of them. Reaching the end is the
    // real check; the sum just gives the draws a use.
    std::uint64_t sum = 0;
    for (int i = 0; i < 5000; ++i) sum += QRandomGenerator::global()->generate();
    EXPECT_NE(sum, 0u);
}

TEST_F(discord_start_test, a_window_that_never_appears_ends_the_start_before_any_connection) {
    write_settings();
    discord_start::set_client_settings(client_settings());
    source::core_seams::set_wait_for_game_window([] {
        throw std::runtime_error("لم تظهر نافذة لعبة ARK: Survival Ascended خلال 120 ثانية");
    });
    EXPECT_EQ(source::start_up::start(), 1);
    // Only the first group name is printed: the window is looked up while that group loads, so the
    // failure comes before the other three.
    EXPECT_EQ(stdout_lines(), (std::vector<std::string>{"commands",
                                                        "ERROR:لم تظهر نافذة لعبة ARK: Survival Ascended خلال 120 ثانية",
                                                        discord_start::API_KEY_HINT}));
    EXPECT_TRUE(server.requests.empty());
    EXPECT_TRUE(server.connections.empty());
    expect_no_token_anywhere();
}

TEST_F(discord_start_test, a_refused_token_gives_the_two_failure_lines_without_the_token) {
    for (const bool absent : {true, false}) {  // discord_enabled absent means Discord mode
        printed.clear();
        client_lines.clear();
        write_settings(absent ? common::json::object() : common::json{{"discord_enabled", true}});
        if (absent) {
            // write_settings can only add or replace keys, so the file is read back to take this
            // one out.
            common::json document = common::json::parse(read_file("json_files/settings.json"));
            document.erase("discord_enabled");
            write_file("json_files/settings.json", document.dump(4));
        }
        // 4004 is the gateway's close code for a failed authentication.
        server.close_new_connections_with = 4004;
        discord_start::set_client_settings(client_settings());
        EXPECT_EQ(source::start_up::start(), 1);
        auto lines = stdout_lines();
        // Five group lines, the error and the hint; the fixed indexes below need all seven.
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), GROUP_LINES);
        EXPECT_TRUE(lines[5].starts_with("ERROR:")) << lines[5];
        EXPECT_NE(lines[5].find("4004"), std::string::npos) << lines[5];
        EXPECT_EQ(lines[6], discord_start::API_KEY_HINT);
        expect_no_token_anywhere();
        // The next round calls start() again in the same process, so what this one set up is reset
        // first.
        source::task_manager::testing::forget_start();
        source::join_sim::testing::reset();
        logs::restore_initial_configuration();
    }
}

TEST_F(discord_start_test, each_ready_publishes_the_commands_posts_the_notice_and_prints_the_line) {
    start_engine_client();
    const auto lines = stdout_lines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), GROUP_LINES);
    ASSERT_TRUE(fake::wait_until([&] { return logged_in_lines().size() == 1; }));
    EXPECT_EQ(logged_in_lines()[0], "logged in as dudez-bot");
    // All ten commands travel in a single PUT, and the comparison below also fixes their order.
    const auto published = server.requests_to("PUT", "/applications/999/commands");
    ASSERT_EQ(published.size(), 1u);
    std::vector<std::string> names;
    for (const auto& command : published[0].json()) names.push_back(command["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"pause", "start", "info", "colour_checks", "list_dedi", "change_resource",
                                               "add_dudez", "list_dudez", "add_pego", "list_pego"}));
    EXPECT_EQ(posted_texts(LOG_CHANNEL), std::vector<std::string>{"bot ready to start"});
    // request_position gives the index of the first match, so this checks that publishing came
    // before the notice.
    EXPECT_LT(request_position("PUT", "/applications/"), request_position("POST", "/channels/501/messages"));

    // A resume is the same session: nothing again.
    server.dispatch(server.last(), "RESUMED", nlohmann::json::object());
    fake::spin(100);
    EXPECT_EQ(logged_in_lines().size(), 1u);
    // A new session's ready does it all again.
    server.dispatch(server.last(), "READY", server.ready_payload());
    // The server sends the guild by itself only after an Identify; here the READY is sent by hand,
    // so the guild has to follow by hand.
    send_guild(server.last());
    ASSERT_TRUE(fake::wait_until([&] { return logged_in_lines().size() == 2; }));
    EXPECT_EQ(server.requests_to("PUT", "/applications/999/commands").size(), 2u);
    EXPECT_EQ(posted_texts(LOG_CHANNEL).size(), 2u);
    expect_no_token_anywhere();
}

TEST_F(discord_start_test, an_unknown_log_channel_still_prints_the_line) {
    // The guild announces channel 501 alone, so 777 is never known: nothing is posted, yet the
    // login line still comes.
    source::settings::install(settings_with({{"log_channel_dudez", "777"}}));
    start_engine_client();
    ASSERT_TRUE(fake::wait_until([&] { return logged_in_lines().size() == 1; }));
    EXPECT_TRUE(server.requests_to("POST", "/channels/").empty());
}

TEST_F(discord_start_test, an_empty_log_channel_publishes_but_posts_and_prints_nothing_and_commands_still_answer) {
    source::settings::install(settings_with({{"log_channel_dudez", ""}}));
    start_engine_client();
    // No printed line or post will come, so the log line is what the test waits for. The one PUT
    // has been made by then, so publishing doesn't depend on the channel setting.
    ASSERT_TRUE(fake::wait_until([&] { return client_logged("log_channel_dudez"); }));
    EXPECT_EQ(server.requests_to("PUT", "/applications/999/commands").size(), 1u);
    EXPECT_TRUE(server.requests_to("POST", "/channels/").empty());
    EXPECT_TRUE(logged_in_lines().empty());
    EXPECT_EQ(answer_text(command("info")), "bot hasnt started up yet");
}

TEST_F(discord_start_test, a_refused_publication_ends_that_ready_only) {
    server.answer = [](const fake::http_request& request) -> std::optional<fake::http_response> {
        // Only the PUT that publishes the commands is refused; other requests get nullopt here.
        if (request.method == "PUT") return fake::http_response::json(403, {{"message", "Missing Access"}, {"code", 50001}});
        return std::nullopt;
    };
    start_engine_client();
    ASSERT_TRUE(fake::wait_until([&] { return client_logged("the ready handler"); }));
    EXPECT_TRUE(server.requests_to("POST", "/channels/").empty());
    EXPECT_TRUE(logged_in_lines().empty());
    // The handler's failure ends neither the client nor its session.
    EXPECT_TRUE(bot->session_live());
}

}  // namespace
}  // namespace engine_test
