#include <gtest/gtest.h>

#include "client_fixture.hpp"
#include "discord/embeds.hpp"
#include "discord/messages.hpp"
#include "platform/clock.hpp"

namespace {

using fake::client_fixture;
using fake::http_request;
using fake::http_response;
using fake::wait_until;

constexpr double day = 24 * 60 * 60;

// An id Discord would have made at that moment (seconds since the epoch), with a counter.
discord::snowflake id_at(double epoch_seconds, unsigned counter = 0) {
    const auto ms = static_cast<std::uint64_t>(epoch_seconds * 1000.0) - 1420070400000ull;
    return (ms << 22) | counter;
}

struct purge_case {
    const char* name;
    std::vector<double> ages_in_days;
    std::vector<std::size_t> batch_sizes;
    std::size_t singles;
};

class purge_planning : public ::testing::TestWithParam<purge_case> {};

TEST_P(purge_planning, bulk_deletes_young_messages_and_deletes_old_ones_singly) {
    const auto c = GetParam();
    const double now = 1.75e9;
    std::vector<discord::snowflake> ids;
    unsigned counter = 0;
    for (const double age : c.ages_in_days) ids.push_back(id_at(now - age * day, counter++));
    const auto plan = discord::plan_purge(ids, now);
    std::vector<std::size_t> sizes;
    std::size_t total = 0;
    for (const auto& batch : plan.bulk_batches) {
        sizes.push_back(batch.size());
        total += batch.size();
    }
    EXPECT_EQ(sizes, c.batch_sizes) << c.name;
    EXPECT_EQ(plan.single_deletes.size(), c.singles) << c.name;
    EXPECT_EQ(total + plan.single_deletes.size(), ids.size()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    cases, purge_planning,
    ::testing::Values(purge_case{"three young", {0.1, 1, 2}, {3}, 0}, purge_case{"one young", {1}, {}, 1},
                      purge_case{"young and old", {1, 2, 15, 30}, {2}, 2}, purge_case{"all old", {14.5, 20}, {}, 2},
                      purge_case{"just under 14 days", {13.99, 1}, {2}, 0},
                      purge_case{"just over 14 days", {14.01, 1}, {}, 2}, purge_case{"nothing", {}, {}, 0},
                      purge_case{"150 young", std::vector<double>(150, 1.0), {100, 50}, 0},
                      purge_case{"101 young", std::vector<double>(101, 1.0), {100}, 1}));

TEST_F(client_fixture, purging_bulk_deletes_the_young_and_deletes_the_old_one_by_one) {
    const double now = platform::time_now();
    const std::vector<discord::snowflake> young = {id_at(now - 60, 1), id_at(now - day, 2), id_at(now - 3 * day, 3)};
    const std::vector<discord::snowflake> old = {id_at(now - 15 * day, 4), id_at(now - 40 * day, 5)};
    server.answer = [&](const http_request& request) -> std::optional<http_response> {
        if (request.method == "GET" && request.path == "/channels/500/messages") {
            auto list = nlohmann::json::array();
            for (const auto id : young) list.push_back({{"id", std::to_string(id)}, {"content", "log"}});
            for (const auto id : old) list.push_back({{"id", std::to_string(id)}, {"content", "log"}});
            return http_response::json(200, list);
        }
        return std::nullopt;
    };
    connect();
    std::optional<discord::purge_result> result;
    bot->purge_channel(500, [&](const discord::purge_result& r) { result = r; });
    ASSERT_TRUE(wait_until([&] { return result.has_value(); }));
    EXPECT_TRUE(result->ok()) << result->error;
    EXPECT_EQ(result->deleted, 5);
    EXPECT_EQ(server.requests_to("GET", "/channels/500/messages").at(0).query, "limit=100");
    const auto bulk = server.requests_to("POST", "/channels/500/messages/bulk-delete");
    ASSERT_EQ(bulk.size(), 1u);
    nlohmann::json expected = nlohmann::json::array();
    for (const auto id : young) expected.push_back(std::to_string(id));
    EXPECT_EQ(bulk[0].json()["messages"], expected);
    const auto singles = server.requests_to("DELETE", "/channels/500/messages/");
    ASSERT_EQ(singles.size(), 2u);
    EXPECT_EQ(singles[0].path, "/channels/500/messages/" + std::to_string(old[0]));
    EXPECT_EQ(singles[1].path, "/channels/500/messages/" + std::to_string(old[1]));
}

TEST_F(client_fixture, a_purge_that_discord_refuses_reports_why) {
    server.answer = [](const http_request& request) -> std::optional<http_response> {
        if (request.method == "GET" && request.path == "/channels/500/messages") {
            return http_response::json(403, {{"message", "Missing Access"}, {"code", 50001}});
        }
        return std::nullopt;
    };
    connect();
    std::optional<discord::purge_result> result;
    bot->purge_channel(500, [&](const discord::purge_result& r) { result = r; });
    ASSERT_TRUE(wait_until([&] { return result.has_value(); }));
    EXPECT_FALSE(result->ok());
    EXPECT_NE(result->error.find("Missing Access"), std::string::npos);
    EXPECT_TRUE(server.requests_to("DELETE", "/").empty());
}

TEST(embeds, carry_title_optional_description_and_fields_in_order) {
    discord::embed queue{"waiting_queue", std::nullopt, {{"Task 1", "Name: dudez | Priority: 2", false}, {"waiting_queue", "empty", true}}};
    const auto json = discord::to_json(queue);
    EXPECT_EQ(json["title"], "waiting_queue");
    EXPECT_FALSE(json.contains("description"));
    EXPECT_EQ(json["fields"], nlohmann::json::parse(R"([{"name":"Task 1","value":"Name: dudez | Priority: 2","inline":false},
                                                       {"name":"waiting_queue","value":"empty","inline":true}])"));
    const auto error = discord::to_json(discord::embed{"error", std::string("'name'"), {}});
    EXPECT_EQ(error["description"], "'name'");
    EXPECT_FALSE(error.contains("fields"));
}

TEST(messages, an_ephemeral_flag_goes_only_into_interaction_answers) {
    discord::outgoing_message message;
    message.content = "no dudez stations found";
    message.ephemeral = true;
    EXPECT_EQ(discord::message_payload(message, {}, true)["flags"], 64);
    EXPECT_FALSE(discord::message_payload(message, {}, false).contains("flags"));
}

}  // namespace
