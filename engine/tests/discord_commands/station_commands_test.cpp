/*
 * Sends the dudez and pego slash commands through a connected test client, then checks two
 * results: the answer Discord would show and the JSON file on disk. The add helpers and command()
 * return an interaction id, which answer_of turns into the text and a caller-only flag, while
 * failed waits for a logged failure and confirms that no answer came. Most tests write the station
 * file first, because the commands work on whatever is on disk when they run. Comparing the file
 * text afterwards shows whether a refusal or failure left it untouched.
 */
#include <gtest/gtest.h>

#include "discord_test_support.hpp"
#include "source/discord_commands/dudez_commands.hpp"
#include "source/discord_commands/json_files.hpp"
#include "source/discord_commands/pego_commands.hpp"

namespace engine_test {
namespace {

namespace json_files = source::discord_commands::json_files;

constexpr const char* DUDEZ = "json_files/dudez.json";
constexpr const char* PEGO = "json_files/pego.json";
const std::string ARABIC = "\xD8\xB1\xD9\x88\xD8\xAB";  // روث

// Type 3 is Discord's string option. Each braced list holds pairs that begin with a string, so
// nlohmann builds an object from it and the result is an array of objects.
nlohmann::json text_options(std::initializer_list<std::pair<const char*, std::string>> values) {
    nlohmann::json options = nlohmann::json::array();
    for (const auto& [name, value] : values) options.push_back({{"name", name}, {"type", 3}, {"value", value}});
    return options;
}

using answer = std::pair<std::string, bool>;  // the text, and whether only the caller sees it
answer publicly(const std::string& text) { return {text, false}; }
answer privately(const std::string& text) { return {text, true}; }

class station_commands_test : public discord_test {
protected:
    void SetUp() override {
        discord_test::SetUp();
        // Both command groups share one client, so a single test can use dudez and pego commands
        // together.
        connect_with_groups([](discord::client& client) {
            source::discord_commands::dudez_commands::setup(client);
            source::discord_commands::pego_commands::setup(client);
        });
    }
    // Returns the interaction id, not the answer. The direction option is stored under the key
    // "side" in the file.
    std::string add_dudez(const std::string& name, const std::string& resource_type = "mejoberry",
                          const std::string& teleporter = "tp1", const std::string& direction = "right") {
        return command("add_dudez", text_options({{"name", name}, {"teleporter", teleporter},
                                                  {"resource_type", resource_type}, {"direction", direction}}));
    }
    std::string add_pego(const std::string& name, std::int64_t delay, const std::string& teleporter = "pego tp") {
        auto options = text_options({{"name", name}, {"teleporter", teleporter}});
        // Type 4 is Discord's integer option. It is added by hand because text_options marks every
        // value as a string.
        options.push_back({{"name", "delay"}, {"type", 4}, {"value", delay}});
        return command("add_pego", options);
    }
    // The answer's text and whether only the caller sees it.
    std::pair<std::string, bool> answer_of(const std::string& id) {
        const auto body = answer_to(id);
        // A readable placeholder makes a missing answer show up as a plain mismatch instead of
        // dereferencing an empty optional.
        if (!body) return {"(no answer)", false};
        // 64 is Discord's ephemeral flag. A missing flags field counts as 0, so the answer reads
        // as public.
        return {(*body)["data"].value("content", std::string()), (*body)["data"].value("flags", 0) == 64};
    }
    // Waits for the log line first, so the later check for an answer happens once the command has
    // already failed. The log is then cleared, so a second call in the same test cannot be
    // satisfied by the earlier failure.
    bool failed(const std::string& id, const std::string& command_name) {
        const bool reported = fake::wait_until([&] { return client_logged("the command /" + command_name + " failed"); });
        client_lines.clear();
        return reported && !answer_to(id, 200).has_value();
    }
};

TEST_F(station_commands_test, add_dudez_appends_a_record_and_refuses_an_equal_name_without_writing) {
    write_file(DUDEZ, common::format_json(common::json::parse(
                          R"([{"name": "room 1", "teleporter": "tp1", "resource_type": "mejoberry", "side": "left",
                              "berry_station": "berries 2"}])")));
    EXPECT_EQ(answer_of(add_dudez("room 2", "Mejoberry", "tp1", "right")),
              publicly("added new dudez station: room 2"));
    // The whole text is compared, so this also proves that the existing record keeps its
    // berry_station and that "Mejoberry" is stored with its capital.
    const std::string after = read_file(DUDEZ);
    EXPECT_EQ(after, common::format_json(common::json::parse(
                         R"([{"name": "room 1", "teleporter": "tp1", "resource_type": "mejoberry", "side": "left",
                             "berry_station": "berries 2"},
                            {"name": "room 2", "teleporter": "tp1", "resource_type": "Mejoberry", "side": "right"}])")));

    EXPECT_EQ(answer_of(add_dudez("room 1", "other", "tp9", "left")),
              privately("a dudez station with the name 'room 1' already exists"));
    EXPECT_EQ(read_file(DUDEZ), after);
    // Names are equal only when they match exactly. A different case or one extra space makes a
    // new station, so these three join the two already there and the file ends with 5 records.
    for (const std::string name : {"Room 1", " room 1", "room 1 "}) {
        EXPECT_EQ(answer_of(add_dudez(name)).first, "added new dudez station: " + name);
    }
    EXPECT_EQ(json_files::load_json(DUDEZ).size(), 5u);
}

// The file content cannot be parsed, so a normal refusal instead of a failure proves that the type
// is checked before the file is loaded. The word is matched in any letter case.
TEST_F(station_commands_test, add_dudez_refuses_a_collect_station_before_reading_the_file) {
    write_file(DUDEZ, "not json at all");
    for (const std::string type : {"collect", "COLLECT", "Collect"}) {
        EXPECT_EQ(answer_of(add_dudez("snails", type)),
                  privately(
                      "a collect station needs a deposit teleporter (depo_tp), which /add_dudez cannot set"));
    }
    EXPECT_EQ(read_file(DUDEZ), "not json at all");
}

TEST_F(station_commands_test, without_a_file_an_add_writes_a_list_of_one_and_an_arabic_name_is_escaped) {
    EXPECT_EQ(answer_of(add_dudez(ARABIC)).first, "added new dudez station: " + ARABIC);
    // Pins the saved format byte for byte: CRLF line ends, four spaces per level, keys in the
    // order they were added and no newline after the closing bracket.
    EXPECT_EQ(read_file(DUDEZ), "[\r\n    {\r\n        \"name\": \"\\u0631\\u0648\\u062b\",\r\n"
                                "        \"teleporter\": \"tp1\",\r\n        \"resource_type\": \"mejoberry\",\r\n"
                                "        \"side\": \"right\"\r\n    }\r\n]");
    EXPECT_EQ(answer_of(add_pego("p1", 1800)).first, "added new pego station: p1");
    EXPECT_EQ(json_files::load_json(PEGO),
              common::json::parse(R"([{"name": "p1", "teleporter": "pego tp", "delay": 1800}])"));
}

// The search for an equal name runs in file order and stops at the first match. Adding "a" meets
// its equal at index 0 and is refused; adding "b" goes on to index 1, where the missing name makes
// the command fail. In the pego file the nameless record comes first, so even an equal name
// further down is not reached.
TEST_F(station_commands_test, a_record_without_a_name_before_the_equal_one_fails_after_it_does_not) {
    write_file(DUDEZ, R"([{"name": "a"}, {"teleporter": "no name"}])");
    EXPECT_EQ(answer_of(add_dudez("a")).second, true);  // refused before the nameless record
    const auto id = add_dudez("b");
    EXPECT_TRUE(failed(id, "add_dudez"));
    EXPECT_EQ(read_file(DUDEZ), R"([{"name": "a"}, {"teleporter": "no name"}])");

    write_file(PEGO, R"([{"teleporter": "no name"}, {"name": "a", "teleporter": "t", "delay": 60}])");
    EXPECT_TRUE(failed(add_pego("a", 60), "add_pego"));
    EXPECT_EQ(read_file(PEGO), R"([{"teleporter": "no name"}, {"name": "a", "teleporter": "t", "delay": 60}])");
}

TEST_F(station_commands_test, add_pego_refuses_a_delay_below_one_second_and_an_equal_name) {
    write_file(PEGO, R"([{"name": "p1", "teleporter": "t", "delay": 600}])");
    // The name p2 is free, so the delay alone can cause this refusal.
    for (const std::int64_t delay : {0, -5}) {
        EXPECT_EQ(answer_of(add_pego("p2", delay)),
                  privately("a pego station needs a delay of 1 second or more"));
    }
    EXPECT_EQ(answer_of(add_pego("p1", 60, "elsewhere")),
              privately("a pego station with the name 'p1' already exists"));
    // Checked before P1 is added, so it covers all three refusals above.
    EXPECT_EQ(read_file(PEGO), R"([{"name": "p1", "teleporter": "t", "delay": 600}])");
    EXPECT_EQ(answer_of(add_pego("P1", 1800, "t")).first, "added new pego station: P1");
    EXPECT_EQ(answer_of(command("list_pego")),
              publicly(
                  "pego Stations:\n- **p1**: teleporter `t`, delay `600`\n- **P1**: teleporter `t`, delay `1800`\n"));
}

// Text appears without quotes, true becomes True, null stays null and 1800.0 keeps its decimal. A
// delay of -3, which /add_pego would refuse, is still listed, so listing does not validate
// records.
TEST_F(station_commands_test, the_lists_show_each_record_in_file_order_with_values_in_their_plain_form) {
    write_file(DUDEZ, common::format_json(common::json::parse(
                          R"([{"name": "room 1", "teleporter": "tp1", "resource_type": "mejoberry", "side": "left",
                              "berry_station": "berries"},
                             {"name": 7, "teleporter": "tp1", "resource_type": 2.5, "side": true}])")));
    EXPECT_EQ(answer_of(command("list_dudez")),
              publicly("dudez Stations:\n"
                       "- **room 1**: teleporter `tp1`, resource `mejoberry` dudez on the `left` side \n"
                       "- **7**: teleporter `tp1`, resource `2.5` dudez on the `True` side \n"));
    write_file(PEGO, R"([{"name": "p", "teleporter": "t", "delay": 1800.0}, {"name": "q", "teleporter": null, "delay": -3}])");
    EXPECT_EQ(answer_of(command("list_pego")).first,
              "pego Stations:\n- **p**: teleporter `t`, delay `1800.0`\n- **q**: teleporter `null`, delay `-3`\n");
}

TEST_F(station_commands_test, an_empty_or_missing_list_is_answered_to_the_caller_only) {
    // Six JSON values that count as empty, then a null pointer standing for no file at all. The
    // cast gives every entry one type; a bare nullptr would stop the list from compiling.
    for (const char* content : {"[]", "{}", "null", "\"\"", "false", "0", static_cast<const char*>(nullptr)}) {
        if (content) {
            write_file(DUDEZ, content);
            write_file(PEGO, content);
        } else {
            fs::remove(DUDEZ);
            fs::remove(PEGO);
        }
        const std::string shown = content ? content : "no file";
        EXPECT_EQ(answer_of(command("list_dudez")), privately("no dudez stations found")) << shown;
        EXPECT_EQ(answer_of(command("list_pego")), privately("no pego stations found")) << shown;
    }
    // A file of zero bytes is not the same as one holding an empty JSON string: it cannot be
    // parsed, so the command fails without an answer.
    write_file(DUDEZ, "");
    EXPECT_TRUE(failed(command("list_dudez"), "list_dudez"));
    // One record lacking a delay fails the whole list; no partial answer is sent.
    write_file(PEGO, R"([{"name": "p", "teleporter": "t"}])");
    EXPECT_TRUE(failed(command("list_pego"), "list_pego"));
}

TEST_F(station_commands_test, a_list_over_2000_characters_is_sent_whole_and_discords_refusal_gives_no_reply) {
    common::json stations = common::json::array();
    // Each record takes 51 or 52 characters in the answer. Ten of 51, fifty of 52 and a
    // 15-character heading make 3125, well over Discord's limit of 2000.
    for (int i = 0; i < 60; ++i) stations.push_back({{"name", "pego station " + std::to_string(i)}, {"teleporter", "t"}, {"delay", 1800}});
    write_file(PEGO, stations.dump());
    // Imitates Discord's refusal for an interaction callback whose content is too long; other
    // requests get nullopt.
    server.answer = [](const fake::http_request& request) -> std::optional<fake::http_response> {
        if (request.path.find("/callback") == std::string::npos) return std::nullopt;
        if (request.json()["data"].value("content", std::string()).size() <= 2000) return std::nullopt;
        return fake::http_response::json(400, {{"message", "Invalid Form Body"}, {"code", 50035}});
    };
    const auto id = command("list_pego");
    ASSERT_TRUE(fake::wait_until([&] { return client_logged("Invalid Form Body"); }));
    const auto sent = server.requests_to("POST", "/interactions/" + id + "/");
    // Exactly one request means that the refused text is neither retried nor sent again in a
    // shorter form.
    ASSERT_EQ(sent.size(), 1u);
    const std::string content = sent[0].json()["data"]["content"];
    EXPECT_GT(content.size(), 2000u);
    // The last station is present at the very end, so nothing was cut off.
    EXPECT_TRUE(content.ends_with("- **pego station 59**: teleporter `t`, delay `1800`\n"));
}

}  // namespace
}  // namespace engine_test
