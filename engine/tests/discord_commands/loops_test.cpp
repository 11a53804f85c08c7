#include <atomic>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "discord_test_support.hpp"

namespace engine_test {
namespace {

class loops_test : public discord_test {
protected:
    bool advance_until(const std::function<bool()>& condition, double limit = 20) {
        for (double passed = 0; passed <= limit; passed += 1) {
            if (fake::wait_until(condition, 40)) return true;
            timers->advance(1);
        }
        return condition();
    }
};

TEST_F(loops_test, a_refused_post_is_resent_and_reported_once_until_one_goes_through) {
    int refusals = 2;
    server.answer = [&](const fake::http_request& request) -> std::optional<fake::http_response> {
        if (request.method == "POST" && request.path == "/channels/501/messages" && refusals > 0) {
            --refusals;
            return fake::http_response::json(403, {{"message", "Missing Permissions"}, {"code", 50013}});
        }
        return std::nullopt;
    };
    connect_with_commands();
    write_file(logs::LOG_FILE, "14:03:07 - INFO - main - scheduler now running\r\n");
    commands->send_new_logs();
    const std::string expected = "New logs:\n```14:03:07 - INFO - main - scheduler now running\n```";
    ASSERT_TRUE(fake::wait_until([&] { return posted_texts(LOG_CHANNEL).size() == 1; }));  // the first pass at once
    ASSERT_TRUE(advance_until([&] { return posted_texts(LOG_CHANNEL).size() == 3; }));
    EXPECT_EQ(posted_texts(LOG_CHANNEL), (std::vector<std::string>{expected, expected, expected}));
    std::size_t reports = 0;
    for (const auto& line : client_lines) reports += line.find("posting new logs") != std::string::npos;
    EXPECT_EQ(reports, 1u);
    EXPECT_TRUE(commands->forwarder_running());

    // Accepted once: the position moves past it, and only new text follows.
    {
        std::ofstream out(logs::LOG_FILE, std::ios::binary | std::ios::app);
        out << "14:03:12 - INFO - main - next\r\n";
    }
    ASSERT_TRUE(advance_until([&] { return posted_texts(LOG_CHANNEL).size() == 4; }));
    EXPECT_EQ(posted_texts(LOG_CHANNEL).back(), "New logs:\n```14:03:12 - INFO - main - next\n```");
    timers->advance(10);
    fake::spin(50);
    EXPECT_EQ(posted_texts(LOG_CHANNEL).size(), 4u);
}

TEST_F(loops_test, while_posts_are_refused_each_pass_reads_only_what_was_added) {
    std::atomic<bool> refusing = true;
    server.answer = [&](const fake::http_request& request) -> std::optional<fake::http_response> {
        if (request.method == "POST" && request.path == "/channels/501/messages" && refusing) {
            return fake::http_response::json(403, {{"message", "Missing Permissions"}, {"code", 50013}});
        }
        return std::nullopt;
    };
    connect_with_commands();
    write_file(logs::LOG_FILE, "line 0\r\n");
    commands->send_new_logs();
    ASSERT_TRUE(fake::wait_until([&] { return posted_texts(LOG_CHANNEL).size() == 1; }));
    std::string expected = "line 0\n";
    for (int pass = 1; pass <= 6; ++pass) {
        // What was read already is changed in place: a pass that read it again would post it.
        std::string text = read_file(logs::LOG_FILE);
        text.replace(0, 6, "xxxx " + std::to_string(pass));
        text += "line " + std::to_string(pass) + "\r\n";
        write_file(logs::LOG_FILE, text);
        expected += "line " + std::to_string(pass) + "\n";
        const std::size_t before = posted_texts(LOG_CHANNEL).size();
        ASSERT_TRUE(advance_until([&] { return posted_texts(LOG_CHANNEL).size() == before + 1; })) << pass;
        EXPECT_EQ(posted_texts(LOG_CHANNEL).back(), "New logs:\n```" + expected + "```") << pass;
    }
    refusing = false;
    const std::size_t before = posted_texts(LOG_CHANNEL).size();
    ASSERT_TRUE(advance_until([&] { return posted_texts(LOG_CHANNEL).size() == before + 1; }));
    EXPECT_EQ(posted_texts(LOG_CHANNEL).back(), "New logs:\n```" + expected + "```");
    // Accepted: nothing is sent twice, and what comes later goes alone.
    {
        std::ofstream out(logs::LOG_FILE, std::ios::binary | std::ios::app);
        out << "after\r\n";
    }
    ASSERT_TRUE(advance_until([&] { return posted_texts(LOG_CHANNEL).size() == before + 2; }));
    EXPECT_EQ(posted_texts(LOG_CHANNEL).back(), "New logs:\n```after\n```");
}

TEST_F(loops_test, a_missing_log_ends_a_pass_not_the_forwarder) {
    connect_with_commands();
    std::filesystem::remove(logs::LOG_FILE);
    commands->send_new_logs();
    ASSERT_TRUE(fake::wait_until([&] { return client_logged("reading the log"); }));
    write_file(logs::LOG_FILE, "back\r\n");
    ASSERT_TRUE(advance_until([&] { return posted_texts(LOG_CHANNEL).size() == 1; }));
    EXPECT_EQ(posted_texts(LOG_CHANNEL)[0], "New logs:\n```back\n```");
}

// Message ids that Discord would have given at the fake desktop's wall time.
std::string snowflake_at(double seconds_since_epoch, int sequence) {
    const auto ms = static_cast<std::uint64_t>(seconds_since_epoch * 1000) - 1420070400000ull;
    return std::to_string((ms << 22) + static_cast<std::uint64_t>(sequence));
}

TEST_F(loops_test, a_refresh_deletes_only_the_bots_own_messages_among_the_newest_100) {
    scheduler_object = std::make_unique<source::task_manager::task_scheduler>();
    // 150 messages, newest first; every third by the bot.
    std::vector<nlohmann::json> history;
    std::set<std::string> bot_newest, others;
    const double now = platform::time_now();
    for (int i = 0; i < 150; ++i) {
        const bool by_bot = i % 3 == 0;
        const std::string id = snowflake_at(now - 60 - i, 150 - i);
        history.push_back({{"id", id}, {"channel_id", ACTIVE_CHANNEL}, {"content", "m"},
                           {"author", {{"id", by_bot ? BOT_ID : "42"}, {"username", by_bot ? "dudez-bot" : "farmer"}}}});
        if (by_bot && i < 100) {
            bot_newest.insert(id);
        } else {
            others.insert(id);
        }
    }
    server.answer = [&](const fake::http_request& request) -> std::optional<fake::http_response> {
        if (request.method == "GET" && request.path == "/channels/502/messages") {
            EXPECT_EQ(request.query, "limit=100");
            return fake::http_response::json(200, nlohmann::json(std::vector<nlohmann::json>(history.begin(), history.begin() + 100)));
        }
        return std::nullopt;
    };
    connect_with_commands();
    commands->embed_send("active_queue");
    ASSERT_TRUE(fake::wait_until([&] { return posted_embeds(ACTIVE_CHANNEL).size() == 1; }));
    std::set<std::string> deleted;
    for (const auto& request : server.requests) {
        if (request.method == "POST" && request.path == "/channels/502/messages/bulk-delete") {
            const auto body = request.json();
            for (const auto& id : body["messages"]) deleted.insert(id.get<std::string>());
        } else if (request.method == "DELETE" && request.path.rfind("/channels/502/messages/", 0) == 0) {
            deleted.insert(request.path.substr(std::string("/channels/502/messages/").size()));
        }
    }
    EXPECT_EQ(deleted, bot_newest);
    for (const auto& id : others) EXPECT_EQ(deleted.count(id), 0u) << id;
    const auto clearing = request_position("GET", "/channels/502/messages");
    const auto posting = request_position("POST", "/channels/502/messages");
    EXPECT_LT(clearing, posting);
}

TEST_F(loops_test, a_refused_clearing_skips_that_refresh_and_the_next_comes_30_s_later) {
    scheduler_object = std::make_unique<source::task_manager::task_scheduler>();
    bool refuse = true;
    server.answer = [&](const fake::http_request& request) -> std::optional<fake::http_response> {
        if (refuse && request.method == "GET" && request.path == "/channels/503/messages") {
            return fake::http_response::json(403, {{"message", "Missing Access"}, {"code", 50001}});
        }
        return std::nullopt;
    };
    connect_with_commands();
    commands->embed_send("waiting_queue");
    ASSERT_TRUE(fake::wait_until([&] { return client_logged("clearing the channel of the waiting_queue embed"); }));
    EXPECT_TRUE(posted_embeds(WAITING_CHANNEL).empty());
    refuse = false;
    ASSERT_TRUE(advance_until([&] { return posted_embeds(WAITING_CHANNEL).size() == 1; }, 40));
    EXPECT_EQ(posted_embeds(WAITING_CHANNEL)[0],
              nlohmann::json({{"title", "waiting_queue"},
                              {"fields", {{{"name", "waiting_queue"}, {"value", "empty"}, {"inline", true}}}}}));
}

TEST_F(loops_test, an_unknown_or_unconvertible_queue_channel_ends_its_loop) {
    source::settings::install(settings_with({{"log_channel_dudez", LOG_CHANNEL}, {"log_active_queue", "999"},
                                             {"log_wait_queue", ""}}));
    scheduler_object = std::make_unique<source::task_manager::task_scheduler>();
    connect_with_commands();
    commands->embed_send("waiting_queue");
    EXPECT_FALSE(commands->embed_loop_running("waiting_queue"));
    EXPECT_TRUE(client_logged("log_wait_queue"));
    commands->embed_send("active_queue");
    ASSERT_TRUE(fake::wait_until([&] { return !commands->embed_loop_running("active_queue"); }));
    EXPECT_TRUE(client_logged("knows no channel 999"));
    EXPECT_TRUE(server.requests_to("GET", "/channels/999").empty());
    EXPECT_TRUE(server.requests_to("POST", "/channels/999").empty());
}

}  // namespace
}  // namespace engine_test
