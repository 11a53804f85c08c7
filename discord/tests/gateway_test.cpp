#include <algorithm>
#include <string_view>

#include <QSslSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include "client_fixture.hpp"
#include "discord/gateway.hpp"

namespace {

using fake::client_fixture;
using fake::wait_until;

constexpr int identify_op = 2;
constexpr int heartbeat_op = 1;
constexpr int resume_op = 6;

TEST(intents, engine_set_is_every_unprivileged_intent_plus_message_content) {
    EXPECT_EQ(discord::default_intents, 53608189u);
    EXPECT_EQ(discord::default_intents & discord::intent::guild_members, 0u);
    EXPECT_EQ(discord::default_intents & discord::intent::guild_presences, 0u);
    EXPECT_NE(discord::default_intents & discord::intent::message_content, 0u);
}

TEST_F(client_fixture, identifies_with_the_token_and_exactly_the_engine_intents) {
    connect();
    auto identifies = server.last().with_op(identify_op);
    ASSERT_EQ(identifies.size(), 1u);
    const auto& d = identifies[0]["d"];
    EXPECT_EQ(d["token"], fake::test_token);
    EXPECT_EQ(d["intents"].get<std::uint64_t>(), (1ull << 0) | (1ull << 2) | (1ull << 3) | (1ull << 4) | (1ull << 5) |
                                                     (1ull << 6) | (1ull << 7) | (1ull << 9) | (1ull << 10) |
                                                     (1ull << 11) | (1ull << 12) | (1ull << 13) | (1ull << 14) |
                                                     (1ull << 15) | (1ull << 16) | (1ull << 20) | (1ull << 21) |
                                                     (1ull << 24) | (1ull << 25));
    ASSERT_EQ(readies.size(), 1u);
    EXPECT_EQ(readies[0].bot_user.rendered_name(), "dudez-bot");
    EXPECT_EQ(readies[0].application_id, 999u);
    // The gateway address is the one Discord's REST named, not the fallback setting.
    EXPECT_EQ(server.requests_to("GET", "/gateway/bot").size(), 1u);
}

TEST_F(client_fixture, heartbeats_start_jittered_then_keep_the_interval_and_carry_the_last_sequence) {
    server.hello_interval_ms = 1000;
    connect();
    EXPECT_EQ(timers->pending_delays(), std::vector<double>{0.5});  // 1 s interval, jitter 0.5
    timers->advance(0.49);
    fake::spin(30);
    EXPECT_TRUE(server.last().with_op(heartbeat_op).empty());
    timers->advance(0.01);
    ASSERT_TRUE(wait_until([&] { return server.last().with_op(heartbeat_op).size() == 1; }));
    EXPECT_EQ(server.last().with_op(heartbeat_op)[0]["d"], server.sequence());
    // The acknowledgement went out right after the beat arrived; once the client has a dispatch
    // sent after it, it has the acknowledgement too.
    server.dispatch(server.last(), "CHANNEL_CREATE", {{"id", "700"}, {"name", "after-the-ack"}, {"type", 0}});
    ASSERT_TRUE(wait_until([&] { return bot->get_channel(700).has_value(); }));
    timers->advance(1.0);
    ASSERT_TRUE(wait_until([&] { return server.last().with_op(heartbeat_op).size() == 2; }));
    EXPECT_EQ(server.connections.size(), 1u);
    EXPECT_TRUE(bot->session_live());
}

TEST_F(client_fixture, a_missed_acknowledgement_closes_and_resumes_with_the_last_sequence) {
    server.hello_interval_ms = 1000;
    server.acknowledge_heartbeats = false;
    connect();
    server.dispatch(server.last(), "MESSAGE_CREATE", {{"id", "1"}});
    const int last_sequence = server.sequence();
    timers->advance(0.5);
    ASSERT_TRUE(wait_until([&] { return server.last().with_op(heartbeat_op).size() == 1; }));
    timers->advance(1.0);  // the next beat finds no acknowledgement
    ASSERT_TRUE(wait_until([&] { return !server.connections[0]->open; }));
    EXPECT_FALSE(bot->session_live());
    timers->advance(0.5);  // first reconnect delay
    ASSERT_TRUE(wait_until([&] { return server.connections.size() == 2 && !server.last().with_op(resume_op).empty(); }));
    EXPECT_EQ(server.last().path, "/resume");
    const auto resume = server.last().with_op(resume_op)[0]["d"];
    EXPECT_EQ(resume["session_id"], "session-1");
    EXPECT_EQ(resume["seq"], last_sequence);
    EXPECT_EQ(resume["token"], fake::test_token);
    EXPECT_TRUE(server.last().with_op(identify_op).empty());
    ASSERT_TRUE(wait_until([&] { return bot->session_live(); }));
}

TEST_F(client_fixture, ready_fires_on_a_new_session_but_not_on_a_resume) {
    connect();
    server.send(server.last(), {{"op", 7}, {"d", nullptr}});  // Discord asks to reconnect
    ASSERT_TRUE(wait_until([&] {
        timers->advance(0.0);
        return server.connections.size() == 2 && !server.last().with_op(resume_op).empty();
    }));
    ASSERT_TRUE(wait_until([&] { return bot->session_live(); }));
    fake::spin(30);
    EXPECT_EQ(readies.size(), 1u);

    server.session_id = "session-2";
    server.send(server.last(), {{"op", 9}, {"d", false}});
    ASSERT_TRUE(wait_until([&] { return !bot->session_live(); }));
    timers->advance(3.0);
    ASSERT_TRUE(wait_until([&] { return readies.size() == 2; }));
    EXPECT_EQ(readies[1].session_id, "session-2");
}

struct invalid_session_case {
    bool resumable;
    double random;
    double expected_wait;
    const char* expected_path;
    int expected_op;
};

class invalid_session : public client_fixture, public ::testing::WithParamInterface<invalid_session_case> {};

TEST_P(invalid_session, resumes_or_waits_one_to_five_seconds_and_identifies_again) {
    const auto c = GetParam();
    auto s = settings();
    s.random_unit = [random = c.random] { return random; };
    make_client(s);
    connect();
    server.send(server.last(), {{"op", 9}, {"d", c.resumable}});
    ASSERT_TRUE(wait_until([&] { return !bot->session_live(); }));
    const auto delays = timers->pending_delays();
    ASSERT_EQ(delays.size(), 1u);  // the reconnect; no heartbeat of a dropped connection
    EXPECT_NEAR(delays[0], c.expected_wait, 1e-9);
    timers->advance(c.expected_wait - 0.01);
    fake::spin(30);
    EXPECT_EQ(server.connections.size(), 1u);
    timers->advance(0.01);
    ASSERT_TRUE(wait_until([&] { return server.connections.size() == 2 && !server.last().received.empty(); }));
    EXPECT_EQ(server.last().path, c.expected_path);
    EXPECT_EQ(server.last().received[0]["op"], c.expected_op);
}

INSTANTIATE_TEST_SUITE_P(both_ways, invalid_session,
                         ::testing::Values(invalid_session_case{true, 0.5, 0.5, "/resume", resume_op},
                                           invalid_session_case{false, 0.0, 1.0, "/", identify_op},
                                           invalid_session_case{false, 0.5, 3.0, "/", identify_op},
                                           invalid_session_case{false, 1.0, 5.0, "/", identify_op}));

struct fatal_case {
    int code;
    const char* expected_text;
};

class fatal_close : public client_fixture, public ::testing::WithParamInterface<fatal_case> {};

TEST_P(fatal_close, ends_the_run_with_an_error_that_says_which_and_never_reconnects) {
    const auto c = GetParam();
    server.answer_identify = false;
    server.on_payload = [&](fake::gateway_connection& from, const nlohmann::json& payload) {
        if (payload.value("op", -1) == identify_op) server.close(from, c.code);
    };
    make_client();
    QObject watchdog;  // a hung run must not hang the test
    QTimer::singleShot(5000, &watchdog, [&] { bot->close(); });
    std::string error;
    try {
        bot->run(fake::test_token);
    } catch (const discord::fatal_error& failure) {
        error = failure.what();
    }
    EXPECT_NE(error.find(c.expected_text), std::string::npos) << error;
    EXPECT_NE(error.find(std::to_string(c.code)), std::string::npos) << error;
    EXPECT_EQ(error.find(fake::test_token), std::string::npos);
    timers->advance(120.0);
    fake::spin(30);
    EXPECT_EQ(server.connections.size(), 1u);
    EXPECT_EQ(timers->pending_count(), 0u);
    EXPECT_TRUE(logged(c.expected_text));
}

INSTANTIATE_TEST_SUITE_P(codes, fatal_close,
                         ::testing::Values(fatal_case{4004, "authentication failed"}, fatal_case{4010, "invalid shard"},
                                           fatal_case{4011, "sharding required"},
                                           fatal_case{4012, "invalid API version"}, fatal_case{4013, "invalid intents"},
                                           fatal_case{4014, "disallowed intents"}));

TEST_F(client_fixture, a_refused_token_at_the_gateway_address_request_ends_the_run) {
    server.answer = [](const fake::http_request& request) -> std::optional<fake::http_response> {
        if (request.path == "/gateway/bot") return fake::http_response::json(401, {{"message", "401: Unauthorized"}, {"code", 0}});
        return std::nullopt;
    };
    make_client();
    QObject watchdog;
    QTimer::singleShot(5000, &watchdog, [&] { bot->close(); });
    try {
        bot->run(fake::test_token);
        ADD_FAILURE() << "the run should have failed";
    } catch (const discord::fatal_error& failure) {
        EXPECT_NE(std::string(failure.what()).find("authentication failed"), std::string::npos);
    }
    EXPECT_TRUE(server.connections.empty());
}

struct recoverable_case {
    int code;
    const char* expected_path;
    int expected_op;
};

class recoverable_close : public client_fixture, public ::testing::WithParamInterface<recoverable_case> {};

TEST_P(recoverable_close, reconnects_and_resumes_unless_the_session_is_gone) {
    const auto c = GetParam();
    connect();
    server.close(server.last(), c.code);
    ASSERT_TRUE(wait_until([&] { return !bot->session_live(); }));
    timers->advance(0.5);
    ASSERT_TRUE(wait_until([&] { return server.connections.size() == 2 && !server.last().received.empty(); }));
    EXPECT_EQ(server.last().path, c.expected_path);
    EXPECT_EQ(server.last().received[0]["op"], c.expected_op);
}

INSTANTIATE_TEST_SUITE_P(codes, recoverable_close,
                         ::testing::Values(recoverable_case{4000, "/resume", resume_op},
                                           recoverable_case{1001, "/resume", resume_op},
                                           recoverable_case{4007, "/", identify_op},
                                           recoverable_case{4009, "/", identify_op}));

TEST(reconnect_delay, doubles_from_the_base_up_to_the_cap) {
    EXPECT_DOUBLE_EQ(discord::reconnect_delay(0, 1.0, 60.0), 1.0);
    EXPECT_DOUBLE_EQ(discord::reconnect_delay(1, 1.0, 60.0), 2.0);
    EXPECT_DOUBLE_EQ(discord::reconnect_delay(5, 1.0, 60.0), 32.0);
    EXPECT_DOUBLE_EQ(discord::reconnect_delay(6, 1.0, 60.0), 60.0);
    EXPECT_DOUBLE_EQ(discord::reconnect_delay(1000, 1.0, 60.0), 60.0);
}

TEST_F(client_fixture, failed_connections_back_off_exponentially_up_to_the_cap) {
    server.close_new_connections_with = 4000;
    make_client();
    bot->start(fake::test_token);
    std::size_t attempts = 1;
    for (const double expected : {0.5, 1.0, 2.0, 4.0, 8.0, 8.0}) {
        ASSERT_TRUE(wait_until([&] { return timers->pending_count() == 1; })) << expected;
        EXPECT_NEAR(timers->pending_delays()[0], expected, 1e-9);
        timers->advance(expected);
        ++attempts;
        ASSERT_TRUE(wait_until([&] { return server.connections.size() == attempts; }));
    }
}

TEST_F(client_fixture, ready_waits_for_the_announced_guilds_so_their_channels_are_known) {
    server.ready_guilds = nlohmann::json::array({{{"id", "300"}, {"unavailable", true}}});
    std::optional<discord::channel> seen_at_ready;
    make_client();
    bot->on_ready([&](const discord::ready_info& info) {
        readies.push_back(info);
        seen_at_ready = bot->get_channel(500);
    });
    bot->start(fake::test_token);
    ASSERT_TRUE(wait_until([&] { return bot->session_live(); }));
    fake::spin(30);
    EXPECT_TRUE(readies.empty());
    server.dispatch(server.last(), "GUILD_CREATE",
                    {{"id", "300"},
                     {"channels", {{{"id", "500"}, {"name", "logs"}, {"type", 0}}, {{"id", "501"}, {"name", "queue"}, {"type", 0}}}}});
    ASSERT_TRUE(wait_until([&] { return readies.size() == 1; }));
    ASSERT_TRUE(seen_at_ready.has_value());
    EXPECT_EQ(seen_at_ready->name, "logs");
    EXPECT_EQ(seen_at_ready->guild_id, 300u);

    server.dispatch(server.last(), "CHANNEL_DELETE", {{"id", "501"}, {"guild_id", "300"}});
    ASSERT_TRUE(wait_until([&] { return !bot->get_channel(501).has_value(); }));
    server.dispatch(server.last(), "CHANNEL_CREATE", {{"id", "502"}, {"guild_id", "300"}, {"name", "new"}});
    ASSERT_TRUE(wait_until([&] { return bot->get_channel(502).has_value(); }));
    EXPECT_FALSE(bot->get_channel(12345).has_value());
}

TEST_F(client_fixture, a_guild_that_never_arrives_does_not_hold_the_ready_back) {
    server.ready_guilds = nlohmann::json::array({{{"id", "300"}, {"unavailable", true}}});
    make_client();
    bot->start(fake::test_token);
    ASSERT_TRUE(wait_until([&] { return bot->session_live(); }));
    timers->advance(1.9);
    fake::spin(20);
    EXPECT_TRUE(readies.empty());
    timers->advance(0.1);
    EXPECT_EQ(readies.size(), 1u);
}

}  // namespace

namespace {

struct unreachable_case {
    const char* address;
    const char* reason;  // a piece of the library's words for what went wrong
};

class unreachable_gateway : public client_fixture, public ::testing::WithParamInterface<unreachable_case> {};

// The line that says the connection could not be made; empty when there is none.
std::string not_made_line(const std::vector<std::string>& lines) {
    const auto line = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("the connection to the Discord gateway could not be made (") != std::string::npos;
    });
    return line == lines.end() ? std::string() : *line;
}

TEST_P(unreachable_gateway, is_retried_after_the_backoff_and_logged_with_the_reason_of_its_error) {
    const auto c = GetParam();
    if (std::string_view(c.address).starts_with("wss:") && !QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
    server.answer = [&c](const fake::http_request& request) -> std::optional<fake::http_response> {
        if (request.path == "/gateway/bot") return fake::http_response::json(200, {{"url", c.address}});
        return std::nullopt;
    };
    make_client();
    bot->start(fake::test_token);
    // A name lookup may take the resolver's time.
    ASSERT_TRUE(wait_until([&] { return timers->pending_count() == 1; }, 30000));
    EXPECT_NEAR(timers->pending_delays()[0], 0.5, 1e-9);
    // The line says the connection could not be made, with the reason of the error itself
    // (a TLS socket has forgotten it by the time it says it is unconnected), and not that a
    // connection was lost.
    const std::string line = not_made_line(log_lines);
    ASSERT_FALSE(line.empty());
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    EXPECT_EQ(line.find("Unknown error"), std::string::npos) << line;
    EXPECT_FALSE(logged("gateway connection lost"));
    EXPECT_FALSE(logged("normal closure"));
    timers->advance(0.5);
    ASSERT_TRUE(wait_until([&] { return timers->pending_count() == 1 && timers->pending_delays()[0] > 0.9; }, 30000));
    EXPECT_NEAR(timers->pending_delays()[0], 1.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(addresses, unreachable_gateway,
                         ::testing::Values(unreachable_case{"ws://127.0.0.1:1", "refused"},
                                           unreachable_case{"wss://127.0.0.1:1", "refused"},
                                           unreachable_case{"wss://gateway.invalid", "not found"}));

// Each socket starts without a handshake: one that never opens after one that did is a
// connection not made, not a lost one.
TEST_F(client_fixture, a_connection_that_never_opens_after_one_that_did_is_logged_as_not_made) {
    connect();
    server.refuse_new_connections();
    server.close(server.last(), 4000);
    ASSERT_TRUE(wait_until([&] { return logged("gateway connection lost ("); }));
    ASSERT_EQ(timers->pending_delays(), std::vector<double>{0.5});  // the reconnect alone
    log_lines.clear();
    timers->advance(0.5);
    ASSERT_TRUE(wait_until([&] { return timers->pending_count() == 1; }));
    EXPECT_EQ(server.connections.size(), 1u);
    const std::string line = not_made_line(log_lines);
    EXPECT_NE(line.find("refused"), std::string::npos) << line;
    EXPECT_FALSE(logged("gateway connection lost"));
    EXPECT_FALSE(logged("normal closure"));
}

TEST_F(client_fixture, a_run_closed_by_the_program_returns_without_an_error) {
    make_client();
    std::string stop_reason = "not stopped";
    bot->on_ready([&](const discord::ready_info&) { bot->close(); });
    bot->on_stopped([&](const std::string& reason) { stop_reason = reason; });
    QObject watchdog;
    QTimer::singleShot(5000, &watchdog, [&] { ADD_FAILURE() << "the run did not end"; bot->close(); });
    EXPECT_NO_THROW(bot->run(fake::test_token));
    EXPECT_EQ(stop_reason, "");
    ASSERT_TRUE(wait_until([&] { return !server.connections.at(0)->open; }));
}

}  // namespace
