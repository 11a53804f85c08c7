#include <gtest/gtest.h>

#include "client_fixture.hpp"
#include "discord/rate_limits.hpp"
#include "discord/rest.hpp"

namespace {

using fake::client_fixture;
using fake::http_request;
using fake::http_response;
using fake::wait_until;

discord::outgoing_message text(const std::string& content) {
    discord::outgoing_message message;
    message.content = content;
    return message;
}

TEST_F(client_fixture, requests_carry_the_bot_authorization) {
    connect();
    bool done = false;
    bot->send_message(500, text("hello"), [&](const discord::reply& answer) {
        EXPECT_TRUE(answer.ok()) << answer.error;
        done = true;
    });
    ASSERT_TRUE(wait_until([&] { return done; }));
    const auto sent = server.requests_to("POST", "/channels/500/messages");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].headers.at("authorization"), "Bot " + fake::test_token);
    EXPECT_EQ(sent[0].headers.at("content-type"), "application/json");
}

TEST_F(client_fixture, every_message_goes_out_with_mentions_disabled) {
    connect();
    discord::outgoing_message message = text("@everyone station @here");
    message.embeds.push_back({"active_queue", std::nullopt, {{"Task 1", "Name: <@&1> | Priority: 2", false}}});
    bool done = false;
    bot->send_message(500, message, [&](const discord::reply&) { done = true; });
    ASSERT_TRUE(wait_until([&] { return done; }));
    const auto body = server.requests_to("POST", "/channels/500/messages").at(0).json();
    EXPECT_EQ(body["allowed_mentions"], nlohmann::json({{"parse", nlohmann::json::array()}}));
    EXPECT_EQ(body["content"], "@everyone station @here");
    EXPECT_EQ(body["embeds"][0]["title"], "active_queue");
    EXPECT_FALSE(body.contains("flags"));
}

TEST_F(client_fixture, a_text_over_2000_characters_is_sent_whole_and_the_refusal_reported) {
    server.answer = [](const http_request& request) -> std::optional<http_response> {
        if (request.path != "/channels/500/messages") return std::nullopt;
        if (request.json()["content"].get<std::string>().size() <= 2000) return std::nullopt;
        return http_response::json(
            400, {{"message", "Invalid Form Body"},
                  {"code", 50035},
                  {"errors",
                   {{"content",
                     {{"_errors", {{{"code", "BASE_TYPE_MAX_LENGTH"}, {"message", "Must be 2000 or fewer in length."}}}}}}}}});
    };
    connect();
    std::optional<discord::reply> answer;
    bot->send_message(500, text(std::string(2500, 'x')), [&](const discord::reply& r) { answer = r; });
    ASSERT_TRUE(wait_until([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->ok());
    EXPECT_EQ(answer->status, 400);
    EXPECT_EQ(answer->discord_code, 50035);
    EXPECT_NE(answer->error.find("content: Must be 2000 or fewer in length."), std::string::npos) << answer->error;
    EXPECT_NE(answer->error.find("POST /channels/{channel_id}/messages"), std::string::npos) << answer->error;
    fake::spin(30);
    const auto sent = server.requests_to("POST", "/channels/500/messages");
    ASSERT_EQ(sent.size(), 1u);  // neither split nor retried
    EXPECT_EQ(sent[0].json()["content"].get<std::string>().size(), 2500u);
}

TEST_F(client_fixture, a_failed_request_nobody_waits_for_is_reported) {
    server.answer = [](const http_request& request) -> std::optional<http_response> {
        if (request.path == "/channels/500/messages") {
            return http_response::json(403, {{"message", "Missing Permissions"}, {"code", 50013}});
        }
        return std::nullopt;
    };
    connect();
    bot->send_message(500, text("hello"));
    ASSERT_TRUE(wait_until([&] { return logged("Missing Permissions"); }));
    EXPECT_TRUE(logged("sending a message failed"));
}

TEST_F(client_fixture, a_429_is_retried_only_after_its_retry_after) {
    int refusals = 0;
    server.answer = [&](const http_request& request) -> std::optional<http_response> {
        if (request.path != "/channels/500/messages" || refusals > 0) return std::nullopt;
        ++refusals;
        return http_response::json(429, {{"message", "You are being rate limited."}, {"retry_after", 0.3}, {"global", false}},
                                   {{"Retry-After", "1"}});
    };
    connect();
    std::optional<discord::reply> answer;
    bot->send_message(500, text("hello"), [&](const discord::reply& r) { answer = r; });
    ASSERT_TRUE(wait_until([&] { return logged("429"); }));
    timers->advance(0.29);
    fake::spin(40);
    EXPECT_EQ(server.requests_to("POST", "/channels/500/messages").size(), 1u);
    EXPECT_FALSE(answer.has_value());
    timers->advance(0.01);
    ASSERT_TRUE(wait_until([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->ok()) << answer->error;
    EXPECT_EQ(server.requests_to("POST", "/channels/500/messages").size(), 2u);
}

TEST_F(client_fixture, a_request_still_rate_limited_after_its_retries_fails) {
    server.answer = [](const http_request& request) -> std::optional<http_response> {
        if (request.path != "/channels/500/messages") return std::nullopt;
        return http_response::json(429, {{"message", "You are being rate limited."}, {"retry_after", 0.1}});
    };
    auto s = settings();
    s.max_rate_limit_retries = 2;
    make_client(s);
    connect();
    std::optional<discord::reply> answer;
    bot->send_message(500, text("hello"), [&](const discord::reply& r) { answer = r; });
    ASSERT_TRUE(wait_until([&] {
        timers->advance(0.1);
        return answer.has_value();
    }));
    EXPECT_FALSE(answer->ok());
    EXPECT_NE(answer->error.find("still rate limited"), std::string::npos);
    EXPECT_EQ(server.requests_to("POST", "/channels/500/messages").size(), 3u);
}

TEST_F(client_fixture, an_exhausted_bucket_holds_its_route_until_the_reset_but_not_other_channels) {
    server.answer = [](const http_request& request) -> std::optional<http_response> {
        if (request.path != "/channels/500/messages") return std::nullopt;
        return http_response::json(200, {{"id", "1"}},
                                   {{"X-RateLimit-Bucket", "abc123"},
                                    {"X-RateLimit-Limit", "5"},
                                    {"X-RateLimit-Remaining", "0"},
                                    {"X-RateLimit-Reset-After", "0.4"}});
    };
    connect();
    int answered = 0;
    const auto count = [&](const discord::reply& r) {
        EXPECT_TRUE(r.ok()) << r.error;
        ++answered;
    };
    bot->send_message(500, text("first"), count);
    bot->send_message(500, text("second"), count);
    ASSERT_TRUE(wait_until([&] { return answered == 1; }));
    bot->send_message(600, text("elsewhere"), count);
    ASSERT_TRUE(wait_until([&] { return answered == 2; }));
    fake::spin(40);
    EXPECT_EQ(server.requests_to("POST", "/channels/500/messages").size(), 1u);
    timers->advance(0.39);
    fake::spin(40);
    EXPECT_EQ(server.requests_to("POST", "/channels/500/messages").size(), 1u);
    timers->advance(0.01);
    ASSERT_TRUE(wait_until([&] { return answered == 3; }));
    EXPECT_EQ(server.requests_to("POST", "/channels/500/messages").at(1).json()["content"], "second");
}

TEST(rate_limits, an_exhausted_bucket_waits_until_its_reset) {
    discord::rate_limits limits;
    EXPECT_EQ(limits.wait_before("POST /channels/{channel_id}/messages", "500", 10.0), 0.0);
    discord::rate_limit_headers headers;
    headers.bucket = "abc";
    headers.remaining = 0;
    headers.reset_after = 2.0;
    limits.on_answer("POST /channels/{channel_id}/messages", "500", headers, 10.0);
    EXPECT_NEAR(limits.wait_before("POST /channels/{channel_id}/messages", "500", 10.0), 2.0, 1e-9);
    EXPECT_NEAR(limits.wait_before("POST /channels/{channel_id}/messages", "500", 11.5), 0.5, 1e-9);
    EXPECT_EQ(limits.wait_before("POST /channels/{channel_id}/messages", "500", 12.0), 0.0);
    EXPECT_EQ(limits.wait_before("POST /channels/{channel_id}/messages", "600", 10.0), 0.0);  // another channel
}

TEST(rate_limits, requests_in_flight_use_up_what_the_last_answer_left) {
    discord::rate_limits limits;
    discord::rate_limit_headers headers;
    headers.bucket = "abc";
    headers.remaining = 1;
    headers.reset_after = 5.0;
    limits.on_answer("GET /channels/{channel_id}/messages", "500", headers, 0.0);
    EXPECT_EQ(limits.wait_before("GET /channels/{channel_id}/messages", "500", 1.0), 0.0);
    limits.on_sent("GET /channels/{channel_id}/messages", "500", 1.0);
    EXPECT_NEAR(limits.wait_before("GET /channels/{channel_id}/messages", "500", 1.0), 4.0, 1e-9);
}

TEST(rate_limits, a_global_429_holds_every_route_and_a_route_429_only_its_own) {
    discord::rate_limits limits;
    limits.on_too_many_requests("POST /channels/{channel_id}/messages", "500", 1.5, false, 0.0);
    EXPECT_NEAR(limits.wait_before("POST /channels/{channel_id}/messages", "500", 0.0), 1.5, 1e-9);
    EXPECT_EQ(limits.wait_before("DELETE /channels/{channel_id}/messages/{message_id}", "500", 0.0), 0.0);
    limits.on_too_many_requests("POST /channels/{channel_id}/messages", "500", 3.0, true, 0.0);
    EXPECT_NEAR(limits.wait_before("DELETE /channels/{channel_id}/messages/{message_id}", "500", 1.0), 2.0, 1e-9);
    EXPECT_NEAR(limits.wait_before("GET /gateway/bot", "", 1.0), 2.0, 1e-9);
}

TEST(rate_limits, headers_are_read_by_their_names) {
    const std::map<std::string, std::string> sent = {{"X-RateLimit-Bucket", "h1"},   {"X-RateLimit-Limit", "5"},
                                                     {"X-RateLimit-Remaining", "3"}, {"X-RateLimit-Reset-After", "1.25"},
                                                     {"X-RateLimit-Global", "true"}, {"Retry-After", "2"},
                                                     {"X-RateLimit-Scope", "shared"}};
    const auto headers = discord::read_rate_limit_headers([&](const std::string& name) {
        auto it = sent.find(name);
        return it == sent.end() ? std::string() : it->second;
    });
    EXPECT_EQ(headers.bucket, "h1");
    EXPECT_EQ(headers.limit, 5);
    EXPECT_EQ(headers.remaining, 3);
    EXPECT_NEAR(*headers.reset_after, 1.25, 1e-9);
    EXPECT_NEAR(*headers.retry_after, 2.0, 1e-9);
    EXPECT_TRUE(headers.global);
    EXPECT_EQ(headers.scope, "shared");
    const auto none = discord::read_rate_limit_headers([](const std::string&) { return std::string("garbage"); });
    EXPECT_FALSE(none.remaining.has_value());
    EXPECT_FALSE(none.reset_after.has_value());
}

TEST(routes, fill_their_values_and_name_the_first_as_major) {
    const auto r = discord::make_route("DELETE", "/channels/{channel_id}/messages/{message_id}", {"5", "77"});
    EXPECT_EQ(r.path, "/channels/5/messages/77");
    EXPECT_EQ(r.major, "5");
    EXPECT_EQ(r.key(), "DELETE /channels/{channel_id}/messages/{message_id}");
}

}  // namespace
