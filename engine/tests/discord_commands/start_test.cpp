#include <algorithm>

#include <gtest/gtest.h>

#include "discord_test_support.hpp"

namespace engine_test {
namespace {

constexpr const char* STARTING = "starting up bot now you have 5 seconds before start";

std::size_t count_containing(const std::vector<std::string>& texts, const std::string& part) {
    std::size_t count = 0;
    for (const auto& text : texts) {
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    }
    return count;
}

class start_test : public discord_test {
protected:
    void SetUp() override {
        discord_test::SetUp();
        scheduler_object = std::make_unique<source::task_manager::task_scheduler>();
        logs::load();
    }

    // Index of the first request that matches, or npos.
    std::size_t request_index(const std::string& method, const std::string& path_start) const {
        for (std::size_t i = 0; i < server.requests.size(); ++i) {
            const auto& r = server.requests[i];
            if (r.method == method && r.path.rfind(path_start, 0) == 0) return i;
        }
        return std::string::npos;
    }

    // The /start was answered and its grace has begun (the answer's acceptance arrives a moment
    // after the fake Discord has seen it).
    void expect_grace(const std::string& id, int graces = 1) {
        ASSERT_EQ(answer_text(id), STARTING);
        ASSERT_TRUE(fake::wait_until([&] { return commands->starts_in_grace() == graces; }));
    }

    // Advances the client's clock a second at a time until the condition holds.
    bool advance_until(const std::function<bool()>& condition, double limit = 10) {
        for (double passed = 0; passed <= limit; passed += 1) {
            if (fake::wait_until(condition, 40)) return true;
            timers->advance(1);
        }
        return condition();
    }

    bool embeds_shown(std::size_t each) const {
        return posted_embeds(ACTIVE_CHANNEL).size() == each && posted_embeds(WAITING_CHANNEL).size() == each;
    }

    // A first /start through to its embeds.
    void start_fully() {
        expect_grace(command("start"));
        timers->advance(5);
        ASSERT_TRUE(fake::wait_until([&] { return scheduler_stand_in->started(); }));
        ASSERT_TRUE(advance_until([&] { return embeds_shown(1); }, 2));
    }
};

TEST_F(start_test, runs_its_steps_in_order_and_answers_other_commands_during_the_grace) {
    write_file(logs::LOG_FILE, "the last run's log\r\n");
    connect_with_commands();
    const auto id = command("start");
    const auto answer = answer_to(id);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ((*answer)["type"], 4);
    EXPECT_EQ((*answer)["data"]["content"], STARTING);
    EXPECT_FALSE((*answer)["data"].contains("flags"));  // public
    EXPECT_NE(commands->start_time, 0);
    ASSERT_TRUE(fake::wait_until([&] { return commands->starts_in_grace() == 1; }));

    ASSERT_EQ(posted_texts(LOG_CHANNEL), std::vector<std::string>{"bot starting up now"});
    EXPECT_LT(request_index("POST", "/channels/501/messages"), request_index("POST", "/interactions/" + id));
    EXPECT_EQ(read_file(logs::LOG_FILE), "");
    EXPECT_TRUE(commands->forwarder_running());

    // The grace: the loop keeps answering, the scheduler waits.
    const auto info = command("info");
    EXPECT_EQ(answer_text(info), "time since start: 0.0 hours resets : 0");
    timers->advance(4.9);
    fake::spin(50);
    EXPECT_EQ(scheduler_stand_in->calls(), 0);
    EXPECT_TRUE(posted_embeds(ACTIVE_CHANNEL).empty());

    timers->advance(0.1);
    ASSERT_TRUE(fake::wait_until([&] { return scheduler_stand_in->started(); }));
    bool initiated = false;
    for (const auto& record : logs::captured_records()) {
        if (record.message == "task_manager_start initiated") {
            initiated = record.level == logs::DEBUG_LEVEL && record.function == "task_manager_start";
        }
    }
    EXPECT_TRUE(initiated);

    // The embeds within a second of the start.
    ASSERT_TRUE(advance_until([&] { return embeds_shown(1); }, 1));
    EXPECT_EQ(posted_embeds(ACTIVE_CHANNEL)[0]["title"], "active_queue");
    EXPECT_EQ(posted_embeds(WAITING_CHANNEL)[0]["title"], "waiting_queue");

    // The forwarder carries the bridge's record.
    ASSERT_TRUE(advance_until([&] { return posted_texts(LOG_CHANNEL).size() >= 2; }));
    const auto forwarded = posted_texts(LOG_CHANNEL)[1];
    EXPECT_TRUE(forwarded.starts_with("New logs:\n```")) << forwarded;
    EXPECT_NE(forwarded.find(" - DEBUG - task_manager_start - task_manager_start initiated\n"), std::string::npos)
        << forwarded;
    EXPECT_EQ(forwarded.find("the last run's log"), std::string::npos);
}

TEST_F(start_test, an_unknown_log_channel_skips_the_notice_only) {
    connect_with_commands({ACTIVE_CHANNEL, WAITING_CHANNEL});
    expect_grace(command("start"));
    EXPECT_TRUE(posted_texts(LOG_CHANNEL).empty());
    timers->advance(5);
    ASSERT_TRUE(fake::wait_until([&] { return scheduler_stand_in->started(); }));
    ASSERT_TRUE(advance_until([&] { return embeds_shown(1); }, 2));
    // The forwarder ends at its first text, which it has nowhere to post.
    ASSERT_TRUE(advance_until([&] { return !commands->forwarder_running(); }));
    EXPECT_TRUE(client_logged("knows no channel 501"));
    EXPECT_TRUE(posted_texts(LOG_CHANNEL).empty());
}

TEST_F(start_test, an_empty_log_channel_setting_gives_no_answer_and_starts_nothing) {
    source::settings::install(settings_with({{"log_channel_dudez", ""}, {"log_active_queue", ACTIVE_CHANNEL},
                                             {"log_wait_queue", WAITING_CHANNEL}}));
    connect_with_commands();
    const auto id = command("start");
    ASSERT_TRUE(fake::wait_until([&] { return client_logged("log_channel_dudez"); }));
    EXPECT_FALSE(answer_to(id, 300).has_value());
    EXPECT_NE(commands->start_time, 0);
    EXPECT_FALSE(commands->forwarder_running());
    timers->advance(10);
    fake::spin(50);
    EXPECT_EQ(scheduler_stand_in->calls(), 0);
    // /info counts from that attempt.
    desk->advance(1800);
    EXPECT_EQ(answer_text(command("info")), "time since start: 0.5 hours resets : 0");
}

TEST_F(start_test, a_second_start_restarts_the_loops_once_without_posting_any_text_twice) {
    connect_with_commands();
    start_fully();
    logs::logger.info("first run line");
    ASSERT_TRUE(advance_until([&] { return count_containing(posted_texts(LOG_CHANNEL), "first run line") == 1; }));

    expect_grace(command("start"));
    EXPECT_EQ(count_containing(posted_texts(LOG_CHANNEL), "bot starting up now"), 2u);
    timers->advance(5);
    // The scheduler runs already: the embeds come back at once, without a poll's second.
    ASSERT_TRUE(fake::wait_until([&] { return embeds_shown(2); }));
    ASSERT_TRUE(fake::wait_until([&] { return scheduler_stand_in->calls() == 2; }));
    ASSERT_TRUE(advance_until([&] {
        return count_containing(posted_texts(LOG_CHANNEL), "scheduler already running, ignoring duplicate start request") == 1;
    }));

    // One loop per channel and one forwarder from here on.
    ASSERT_TRUE(advance_until([&] { return embeds_shown(3); }, 40));
    fake::spin(100);
    EXPECT_TRUE(embeds_shown(3));
    logs::logger.info("second run line");
    ASSERT_TRUE(advance_until([&] { return count_containing(posted_texts(LOG_CHANNEL), "second run line") >= 1; }));
    timers->advance(20);
    fake::spin(100);
    const auto texts = posted_texts(LOG_CHANNEL);
    EXPECT_EQ(count_containing(texts, "first run line"), 1u);
    EXPECT_EQ(count_containing(texts, "second run line"), 1u);
    EXPECT_EQ(count_containing(texts, "scheduler already running"), 1u);
}

TEST_F(start_test, a_start_during_another_starts_grace_leaves_one_scheduler_forwarder_and_embed_pair) {
    connect_with_commands();
    expect_grace(command("start"));
    expect_grace(command("start"), 2);
    timers->advance(5);
    ASSERT_TRUE(fake::wait_until([&] { return scheduler_stand_in->calls() == 2 && scheduler_stand_in->started(); }));
    ASSERT_TRUE(advance_until([&] { return embeds_shown(1); }, 2));
    fake::spin(100);
    EXPECT_TRUE(embeds_shown(1));
    ASSERT_TRUE(advance_until([&] { return embeds_shown(2); }, 40));
    fake::spin(100);
    EXPECT_TRUE(embeds_shown(2));
    ASSERT_TRUE(advance_until([&] {
        const auto texts = posted_texts(LOG_CHANNEL);
        return count_containing(texts, "task_manager_start initiated") >= 2 &&
               count_containing(texts, "scheduler already running") >= 1;
    }));
    timers->advance(10);
    fake::spin(100);
    const auto texts = posted_texts(LOG_CHANNEL);
    EXPECT_EQ(count_containing(texts, "task_manager_start initiated"), 2u);  // the two bridges, posted once each
    EXPECT_EQ(count_containing(texts, "scheduler already running"), 1u);
}

TEST_F(start_test, a_failing_scheduler_entry_is_logged_and_its_poll_ends) {
    scheduler_stand_in->fail_with("no camera");
    connect_with_commands();
    expect_grace(command("start"));
    timers->advance(5);
    ASSERT_TRUE(fake::wait_until([&] { return scheduler_stand_in->calls() == 1 && scheduler_stand_in->active() == 0; }));
    ASSERT_TRUE(fake::wait_until([&] {
        for (const auto& record : logs::captured_records()) {
            if (record.level == logs::ERROR_LEVEL && record.message == "task_manager_start failed: no camera" &&
                record.function == "task_manager_start") {
                return true;
            }
        }
        return false;
    }));
    ASSERT_TRUE(advance_until([&] {
        return count_containing(posted_texts(LOG_CHANNEL), "ERROR - task_manager_start - task_manager_start failed: no camera") == 1;
    }));
    timers->advance(40);
    fake::spin(100);
    EXPECT_TRUE(posted_embeds(ACTIVE_CHANNEL).empty());
    EXPECT_TRUE(posted_embeds(WAITING_CHANNEL).empty());
    EXPECT_FALSE(commands->embed_loop_running("active_queue"));

    // A later /start may build again.
    scheduler_stand_in->fail_with(std::nullopt);
    expect_grace(command("start"));
    timers->advance(5);
    ASSERT_TRUE(fake::wait_until([&] { return scheduler_stand_in->started(); }));
    ASSERT_TRUE(advance_until([&] { return embeds_shown(1); }, 2));
}

}  // namespace
}  // namespace engine_test
