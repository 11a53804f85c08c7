#include <stdexcept>

#include <gtest/gtest.h>

#include "client_fixture.hpp"
#include "discord/commands.hpp"

namespace {

using fake::client_fixture;
using fake::http_request;
using fake::http_response;
using fake::wait_until;

const std::string ellipsis = "\xE2\x80\xA6";

discord::outgoing_message text(const std::string& content, bool ephemeral = false) {
    discord::outgoing_message message;
    message.content = content;
    message.ephemeral = ephemeral;
    return message;
}

struct tools_group : discord::command_group {
    std::vector<discord::slash_command> slash_commands() override {
        return {{"start", "", {}, {}},
                {"pause", "sends the bot back to render bed for X amount of seconds", {{"time", discord::option_type::integer}}, {}},
                {"add_pego", "add a new pego station to the data",
                 {{"name", discord::option_type::text}, {"teleporter", discord::option_type::text},
                  {"delay", discord::option_type::integer}},
                 {}}};
    }
};

TEST_F(client_fixture, the_tree_is_published_in_one_bulk_overwrite_with_placeholders_and_permissions) {
    make_client();
    bot->add_group(std::make_shared<tools_group>());
    connect();
    std::optional<discord::reply> answer;
    bot->publish_commands([&](const discord::reply& r) { answer = r; });
    ASSERT_TRUE(wait_until([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->ok()) << answer->error;
    const auto puts = server.requests_to("PUT", "/applications/999/commands");
    ASSERT_EQ(puts.size(), 1u);
    const auto body = puts[0].json();
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(body[0]["name"], "start");
    EXPECT_EQ(body[0]["description"], ellipsis);
    EXPECT_EQ(body[1]["description"], "sends the bot back to render bed for X amount of seconds");
    EXPECT_EQ(body[1]["options"][0],
              nlohmann::json({{"type", 4}, {"name", "time"}, {"description", ellipsis}, {"required", true}}));
    EXPECT_EQ(body[2]["options"][0]["type"], 3);
    EXPECT_EQ(body[2]["options"][2]["type"], 4);
    for (const auto& command : body) {
        EXPECT_EQ(command["type"], 1);
        EXPECT_EQ(command["default_member_permissions"], "32");  // Manage Server
        EXPECT_EQ(command["contexts"], nlohmann::json::array({0}));  // servers only
    }
}

TEST_F(client_fixture, publishing_before_ready_is_an_error_not_a_request) {
    make_client();
    std::optional<discord::reply> answer;
    bot->publish_commands([&](const discord::reply& r) { answer = r; });
    ASSERT_TRUE(wait_until([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->ok());
    EXPECT_TRUE(server.requests.empty());
}

TEST(command_tree, refuses_a_name_twice_and_a_group_adds_all_or_nothing) {
    discord::client bot{discord::client_settings{}};
    bot.add_command({"info", "sends analytics for the bot", {}, {}});
    EXPECT_THROW(bot.add_command({"info", "again", {}, {}}), std::invalid_argument);
    struct clashing : discord::command_group {
        std::vector<discord::slash_command> slash_commands() override { return {{"list_pego", "", {}, {}}, {"info", "", {}, {}}}; }
    };
    EXPECT_THROW(bot.add_group(std::make_shared<clashing>()), std::invalid_argument);
    EXPECT_EQ(bot.commands().commands().size(), 1u);
}

TEST_F(client_fixture, a_command_gets_its_typed_options_and_is_answered_through_rest) {
    make_client();
    std::string name, teleporter;
    std::int64_t delay = 0;
    std::optional<discord::reply> answer;
    bot->add_command({"add_pego", "add a new pego station to the data",
                      {{"name", discord::option_type::text}, {"teleporter", discord::option_type::text},
                       {"delay", discord::option_type::integer}},
                      [&](discord::interaction& event) {
                          name = event.text_option("name");
                          teleporter = event.text_option("teleporter");
                          delay = event.integer_option("delay");
                          EXPECT_EQ(event.invoker().username, "farmer");
                          event.respond(text("added new pego station: " + name, true),
                                        [&](const discord::reply& r) { answer = r; });
                      }});
    connect();
    deliver_interaction(fake::command_interaction("add_pego", {{{"name", "name"}, {"type", 3}, {"value", "pego @everyone"}},
                                                               {{"name", "teleporter"}, {"type", 3}, {"value", "tp1"}},
                                                               {{"name", "delay"}, {"type", 4}, {"value", 1800}}}));
    ASSERT_TRUE(wait_until([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->ok()) << answer->error;
    EXPECT_EQ(name, "pego @everyone");
    EXPECT_EQ(teleporter, "tp1");
    EXPECT_EQ(delay, 1800);
    const auto callbacks = server.requests_to("POST", "/interactions/4001/interaction-token-1/callback");
    ASSERT_EQ(callbacks.size(), 1u);
    const auto body = callbacks[0].json();
    EXPECT_EQ(body["type"], 4);
    EXPECT_EQ(body["data"]["content"], "added new pego station: pego @everyone");
    EXPECT_EQ(body["data"]["flags"], 64);
    EXPECT_EQ(body["data"]["allowed_mentions"], nlohmann::json({{"parse", nlohmann::json::array()}}));
}

TEST_F(client_fixture, a_late_answer_that_discord_refuses_is_reported_and_not_retried) {
    server.answer = [](const http_request& request) -> std::optional<http_response> {
        if (request.path.find("/callback") == std::string::npos) return std::nullopt;
        return http_response::json(404, {{"message", "Unknown interaction"}, {"code", 10062}});
    };
    make_client();
    std::optional<discord::reply> answer;
    bool answered_flag = true;
    bot->add_command({"start", "", {}, [&](discord::interaction& event) {
                          event.respond(text("starting up bot now you have 5 seconds before start"),
                                        [&, event](const discord::reply& r) {
                                            answer = r;
                                            answered_flag = event.answered();
                                        });
                      }});
    bot->add_command({"info", "", {}, [](discord::interaction& event) { event.respond(text("bot hasnt started up yet")); }});
    connect();
    deliver_interaction(fake::command_interaction("start"));
    ASSERT_TRUE(wait_until([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->ok());
    EXPECT_EQ(answer->status, 404);
    EXPECT_EQ(answer->discord_code, 10062);
    EXPECT_NE(answer->error.find("Unknown interaction"), std::string::npos);
    EXPECT_EQ(answer->error.find("interaction-token-1"), std::string::npos);  // the path's secret stays out
    EXPECT_FALSE(answered_flag);

    // Without a handler of its own the refusal is reported on the log.
    deliver_interaction(fake::command_interaction("info", nlohmann::json::array(), "4005", "interaction-token-5"));
    ASSERT_TRUE(wait_until([&] { return logged("an interaction answer failed"); }));
    fake::spin(30);
    EXPECT_EQ(server.requests_to("POST", "/interactions/4001/").size(), 1u);
    EXPECT_EQ(server.requests_to("POST", "/interactions/4005/").size(), 1u);
    EXPECT_TRUE(bot->session_live());
}

TEST_F(client_fixture, a_deferred_answer_is_completed_by_a_follow_up) {
    make_client();
    bool followed = false;
    bot->add_command({"colour_checks", "outputs pixel values ", {}, [&](discord::interaction& event) {
                          event.defer(true, [&, event](const discord::reply& r) mutable {
                              ASSERT_TRUE(r.ok()) << r.error;
                              event.follow_up(text("console mean output 37.5"), [&](const discord::reply& f) {
                                  EXPECT_TRUE(f.ok()) << f.error;
                                  followed = true;
                              });
                          });
                      }});
    connect();
    deliver_interaction(fake::command_interaction("colour_checks"));
    ASSERT_TRUE(wait_until([&] { return followed; }));
    const auto deferral = server.requests_to("POST", "/interactions/4001/interaction-token-1/callback").at(0).json();
    EXPECT_EQ(deferral["type"], 5);
    EXPECT_EQ(deferral["data"]["flags"], 64);
    const auto follow_up = server.requests_to("POST", "/webhooks/999/interaction-token-1").at(0).json();
    EXPECT_EQ(follow_up["content"], "console mean output 37.5");
}

TEST_F(client_fixture, a_failing_handler_is_reported_and_the_client_stays_connected) {
    make_client();
    bool second_ran = false;
    bot->add_command({"pause", "", {{"time", discord::option_type::integer}},
                      [](discord::interaction& event) { (void)event.text_option("time"); }});  // wrong type: throws
    bot->add_command({"info", "", {}, [&](discord::interaction&) { second_ran = true; }});
    connect();
    deliver_interaction(fake::command_interaction("pause", {{{"name", "time"}, {"type", 4}, {"value", 60}}}));
    ASSERT_TRUE(wait_until([&] { return logged("the command /pause failed"); }));
    EXPECT_TRUE(logged("'time' is not a text"));
    deliver_interaction(fake::command_interaction("info", nlohmann::json::array(), "4010"));
    ASSERT_TRUE(wait_until([&] { return second_ran; }));
    EXPECT_TRUE(bot->session_live());
    EXPECT_EQ(server.connections.size(), 1u);
}

TEST_F(client_fixture, a_menu_selection_reaches_the_menu_handler_with_the_chosen_value) {
    make_client();
    std::vector<std::string> chosen;
    bool menu_answered = false;
    bot->add_command({"list_dedi", "list the dedis in json_files", {}, [&](discord::interaction& event) {
                          discord::outgoing_message message = text("Select a dediID from the menu below:");
                          discord::select_menu menu;
                          menu.placeholder = "choose a dediID";
                          menu.options = {{"metal", "metal"}, {"stone", "stone"}};
                          menu.on_select = [&](discord::interaction& selection) {
                              chosen = selection.selected_values();
                              selection.respond(text("**stone** contains:"),
                                                [&](const discord::reply& r) { menu_answered = r.ok(); });
                          };
                          message.menus.push_back(menu);
                          event.respond(message);
                      }});
    connect();
    deliver_interaction(fake::command_interaction("list_dedi"));
    ASSERT_TRUE(wait_until([&] { return server.requests_to("POST", "/interactions/4001/").size() == 1; }));
    const auto row = server.requests_to("POST", "/interactions/4001/").at(0).json()["data"]["components"].at(0);
    EXPECT_EQ(row["type"], 1);
    const auto select = row["components"].at(0);
    EXPECT_EQ(select["type"], 3);
    EXPECT_EQ(select["placeholder"], "choose a dediID");
    EXPECT_EQ(select["options"], nlohmann::json::parse(R"([{"label":"metal","value":"metal"},{"label":"stone","value":"stone"}])"));
    EXPECT_EQ(select["min_values"], 1);
    EXPECT_EQ(select["max_values"], 1);

    deliver_interaction(fake::component_interaction(select["custom_id"], {"stone"}));
    ASSERT_TRUE(wait_until([&] { return menu_answered; }));
    EXPECT_EQ(chosen, std::vector<std::string>{"stone"});
    EXPECT_EQ(server.requests_to("POST", "/interactions/4002/interaction-token-2/callback").size(), 1u);
}

TEST(select_menu_registry, a_menu_times_out_counted_from_its_last_use) {
    auto timers = std::make_shared<discord::manual_timers>();
    discord::select_menu_registry menus(timers);
    int uses = 0;
    const auto id = menus.add([&](discord::interaction&) { ++uses; }, 180.0);
    discord::interaction selection(fake::component_interaction(id, {"a"}), {});
    timers->advance(179.0);
    EXPECT_TRUE(menus.dispatch(selection));
    timers->advance(179.0);  // 358 s after posting, 179 s after the use
    EXPECT_TRUE(menus.dispatch(selection));
    timers->advance(180.0);
    EXPECT_FALSE(menus.dispatch(selection));
    EXPECT_EQ(uses, 2);
    EXPECT_EQ(menus.size(), 0u);
}

TEST(select_menu_registry, the_menus_of_one_view_restart_their_timeouts_together) {
    auto timers = std::make_shared<discord::manual_timers>();
    discord::select_menu_registry menus(timers);
    const auto view = menus.new_view();
    const auto used = menus.add([](discord::interaction&) {}, 180.0, view);
    const auto idle = menus.add([](discord::interaction&) {}, 180.0, view);
    const auto alone = menus.add([](discord::interaction&) {}, 180.0);
    discord::interaction selection(fake::component_interaction(used, {"a"}), {});
    timers->advance(170.0);
    EXPECT_TRUE(menus.dispatch(selection));
    timers->advance(170.0);  // 340 s after posting, 170 s after the use of its neighbour
    EXPECT_TRUE(menus.contains(idle));
    EXPECT_FALSE(menus.contains(alone));
    timers->advance(10.0);
    EXPECT_FALSE(menus.contains(idle));
    EXPECT_FALSE(menus.contains(used));
}

TEST(select_menu_registry, ids_differ_between_runs_so_an_old_menu_reaches_no_new_handler) {
    auto timers = std::make_shared<discord::manual_timers>();
    discord::select_menu_registry first(timers);
    discord::select_menu_registry second(timers);
    const auto old_id = first.add([](discord::interaction&) {}, 180.0);
    const auto new_id = second.add([](discord::interaction&) {}, 180.0);
    EXPECT_NE(old_id, new_id);
    EXPECT_FALSE(second.contains(old_id));
    EXPECT_LE(old_id.size(), 100u);  // Discord's limit on component ids
}

TEST(interaction, options_are_read_by_type_and_a_missing_or_mistyped_one_throws) {
    discord::interaction event(fake::command_interaction("pause", {{{"name", "time"}, {"type", 4}, {"value", -5}}}), {});
    EXPECT_EQ(event.command_name(), "pause");
    EXPECT_EQ(event.integer_option("time"), -5);
    EXPECT_TRUE(event.has_option("time"));
    EXPECT_THROW(event.integer_option("delay"), std::invalid_argument);
    EXPECT_THROW(event.text_option("time"), std::invalid_argument);
    EXPECT_EQ(event.channel_id(), 500u);
    EXPECT_EQ(event.guild_id(), 300u);
}

TEST(interaction, answering_after_the_client_is_gone_fails_without_a_request) {
    discord::interaction event(fake::command_interaction("info"), {});
    std::optional<discord::reply> answer;
    event.respond(text("late"), [&](const discord::reply& r) { answer = r; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->ok());
}

}  // namespace
