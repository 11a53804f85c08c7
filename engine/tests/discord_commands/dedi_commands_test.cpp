/*
 * Drives the dedi commands through the fake Discord server and compares both the replies and the
 * JSON file they work on. A typical test writes a document of groups, sends a command or a menu
 * selection as an interaction, and looks up the answer by the interaction id it got back. Menus
 * are addressed by the component ids found in an answer, so a test has to list first and select
 * afterwards. Cases that expect no reply wait for a client log line or let a short time pass
 * instead.
 */
#include <gtest/gtest.h>

#include "discord_test_support.hpp"
#include "source/discord_commands/dedi_commands.hpp"
#include "source/discord_commands/json_files.hpp"

namespace engine_test {
namespace {

namespace dedi = source::discord_commands::dedi_commands;
namespace json_files = source::discord_commands::json_files;

constexpr const char* DEDIS = "json_files/dedis_official.json";

common::json box(const std::string& id, const std::string& resource) {
    return {{"dediID", id}, {"location", {{"yaw", 12.5}, {"pitch", -30}}}, {"crouched", false}, {"resource", resource}};
}
// Every box gets the group's own id, so within a group only the resource tells boxes apart.
common::json group(const std::string& id, std::vector<std::string> resources, bool active = true) {
    common::json boxes = common::json::array();
    for (const auto& r : resources) boxes.push_back(box(id, r));
    return {{"dediID", id}, {"active", active}, {"dediBoxes", boxes}};
}

class dedi_test : public discord_test {
protected:
    void SetUp() override {
        discord_test::SetUp();
        connect_with_groups([](discord::client& client) { dedi::setup(client); });
    }
    void write_dedis(const common::json& document) { json_files::save_json(DEDIS, document); }
    // The location goes out as a signed integer, so that 0 and negative positions can be sent too.
    nlohmann::json change_options(const std::string& resource, const std::string& id, std::int64_t location) {
        return nlohmann::json::array({{{"name", "resource"}, {"type", 3}, {"value", resource}},
                                      {{"name", "dedi_id"}, {"type", 3}, {"value", id}},
                                      {{"name", "location"}, {"type", 4}, {"value", location}}});
    }
    // The component ids and option values of each menu of an answer.
    std::vector<std::pair<std::string, std::vector<std::string>>> menus_of(const nlohmann::json& answer) {
        std::vector<std::pair<std::string, std::vector<std::string>>> menus;
        // An answer without components gives an empty list rather than an exception.
        for (const auto& row : answer["data"].value("components", nlohmann::json::array())) {
            const auto& menu = row["components"][0];
            std::vector<std::string> values;
            for (const auto& option : menu["options"]) {
                EXPECT_EQ(option["label"], option["value"]);
                values.push_back(option["value"]);
            }
            EXPECT_EQ(menu["placeholder"], "choose a dediID");
            menus.emplace_back(menu["custom_id"], values);
        }
        return menus;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> list() {
        const auto answer = answer_to(command("list_dedi"));
        EXPECT_TRUE(answer.has_value());
        // The expectation above doesn't end the function, so a missing answer has to be caught
        // before it is dereferenced.
        if (!answer) return {};
        EXPECT_EQ((*answer)["data"]["content"], "Select a dediID from the menu below:");
        EXPECT_FALSE((*answer)["data"].contains("flags"));
        return menus_of(*answer);
    }
};

TEST_F(dedi_test, save_json_writes_the_golden_layout) {
    const common::json document = common::json::parse(R"([
        {"dediID": "metal", "active": true, "dediBoxes": [{"resource": "\u062d\u062f\u064a\u062f", "location": {"yaw": 1.5, "pitch": -2}}],
         "empty_list": [], "empty_object": {}}
    ])");
    json_files::save_json("golden.json", document);
    EXPECT_EQ(read_file("golden.json"),
              "[\r\n"
              "    {\r\n"
              "        \"dediID\": \"metal\",\r\n"
              "        \"active\": true,\r\n"
              "        \"dediBoxes\": [\r\n"
              "            {\r\n"
              "                \"resource\": \"\\u062d\\u062f\\u064a\\u062f\",\r\n"
              "                \"location\": {\r\n"
              "                    \"yaw\": 1.5,\r\n"
              "                    \"pitch\": -2\r\n"
              "                }\r\n"
              "            }\r\n"
              "        ],\r\n"
              "        \"empty_list\": [],\r\n"
              "        \"empty_object\": {}\r\n"
              "    }\r\n"
              "]");
    EXPECT_EQ(json_files::load_json("golden.json"), document);
    // A missing file counts as an empty array, while a file that exists but holds no valid JSON is
    // an error.
    EXPECT_EQ(json_files::load_json("no-such.json"), common::json::array());
    write_file("blank.json", "  \r\n");
    EXPECT_THROW(json_files::load_json("blank.json"), std::runtime_error);
    write_file("broken.json", "[{");
    EXPECT_THROW(json_files::load_json("broken.json"), std::runtime_error);
}

TEST_F(dedi_test, a_failed_save_keeps_the_old_file) {
    // A name so long that its temporary sibling cannot be created, whatever the rights.
    const std::string name = "json_files/" + std::string(250, 'd');
    write_file(name, "[\"old\"]");
    EXPECT_THROW(json_files::save_json(name, common::json::array({"new"})), common::write_error);
    EXPECT_EQ(read_file(name), "[\"old\"]");
}

TEST_F(dedi_test, change_resource_changes_the_first_matching_groups_box_and_nothing_else) {
    // Two groups share the id "stone"; the box of the second, "obsidian", must stay as it is in
    // every case.
    write_dedis(common::json::array({group("stone", {"stone", "flint", "wood"}), group("metal", {"metal"}, false),
                                     group("stone", {"obsidian"})}));
    const std::string before = read_file(DEDIS);
    struct change_case {
        const char* id;
        std::int64_t location;
        std::string reply;  // empty: no reply
        int changed_box;    // of the first "stone" group; -1: nothing changes
    };
    // Positions count from 1: 3 changes index 2, "wood", while 4 is past the three boxes and 0 and
    // -1 lie before them. "Stone" and "stone " match no group, so ids are compared exactly.
    for (const auto& c : {change_case{"stone", 1, "changed stone to pearls at position 1 in the dedi stack", 0},
                          change_case{"stone", 3, "changed wood to pearls at position 3 in the dedi stack", 2},
                          change_case{"stone", 4, "", -1}, change_case{"stone", 0, "", -1},
                          change_case{"stone", -1, "", -1}, change_case{"Stone", 1, "unable to change the dedi type", -1},
                          change_case{"stone ", 1, "unable to change the dedi type", -1}}) {
        // Each case starts from the same bytes, so changes don't add up.
        write_file(DEDIS, before);
        const auto id = command("change_resource", change_options("pearls", c.id, c.location));
        if (c.reply.empty()) {
            ASSERT_TRUE(fake::wait_until([&] { return client_logged("the command /change_resource failed"); }));
            // Forgets the failure just seen; otherwise the next case's wait would be met by this
            // old line.
            client_lines.clear();
            EXPECT_FALSE(answer_to(id, 200).has_value()) << c.location;
        } else {
            EXPECT_EQ(answer_text(id), c.reply) << c.id << " " << c.location;
        }
        common::json expected = common::json::parse(before);
        if (c.changed_box >= 0) expected[0]["dediBoxes"][c.changed_box]["resource"] = "pearls";
        EXPECT_EQ(common::json::parse(read_file(DEDIS)), expected) << c.id << " " << c.location;
        // Stricter than the comparison above: a refused change may not even alter the layout of
        // the file.
        if (c.changed_box < 0) {
            EXPECT_EQ(read_file(DEDIS), before);
        }
    }
}

TEST_F(dedi_test, change_resource_without_a_file_creates_none_and_a_bad_group_before_the_match_stops_it) {
    EXPECT_EQ(answer_text(command("change_resource", change_options("pearls", "stone", 1))),
              "unable to change the dedi type");
    EXPECT_FALSE(fs::exists(DEDIS));

    // The first group has no dediID and is met before the matching one, so the command fails with
    // a log line instead of skipping ahead to "stone".
    write_dedis(common::json::array({{{"active", true}, {"dediBoxes", common::json::array()}}, group("stone", {"stone"})}));
    const std::string before = read_file(DEDIS);
    const auto id = command("change_resource", change_options("pearls", "stone", 1));
    ASSERT_TRUE(fake::wait_until([&] { return client_logged("dediID"); }));
    EXPECT_FALSE(answer_to(id, 200).has_value());
    EXPECT_EQ(read_file(DEDIS), before);
}

TEST_F(dedi_test, an_arabic_resource_is_stored_escaped_and_answered_as_typed) {
    write_dedis(common::json::array({group("metal", {"metal"})}));
    const std::string arabic = "\xD8\xAD\xD8\xAF\xD9\x8A\xD8\xAF";  // حديد
    EXPECT_EQ(answer_text(command("change_resource", change_options(arabic, "metal", 1))),
              "changed metal to " + arabic + " at position 1 in the dedi stack");
    EXPECT_NE(read_file(DEDIS).find("\"resource\": \"\\u062d\\u062f\\u064a\\u062f\""), std::string::npos);
    // The group is still there, so the refusal that follows comes from the singleplayer setting.
    source::settings::install(settings_with({{"singleplayer", true}}));
    EXPECT_EQ(answer_text(command("change_resource", change_options("x", "metal", 1))), "unable to change the dedi type");
}

TEST_F(dedi_test, a_selection_lists_the_snapshot_the_menu_was_built_from) {
    // The second "stone" group shares its id with the first: the menu offers the id once, and a
    // selection shows only the first group's boxes.
    write_dedis(common::json::array({group("stone", {"stone", "flint"}), group("empty", {}), group("stone", {"wood"})}));
    const auto menus = list();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].second, (std::vector<std::string>{"stone", "empty"}));
    EXPECT_EQ(answer_text(select(menus[0].first, "stone")), "**stone** contains:\n1 stone \n2 flint ");
    EXPECT_EQ(answer_text(select(menus[0].first, "empty")), "**empty** contains:");
    EXPECT_EQ(answer_text(select(menus[0].first, "gone")), "no data found");

    ASSERT_EQ(answer_text(command("change_resource", change_options("pearls", "stone", 2))),
              "changed flint to pearls at position 2 in the dedi stack");
    // The file now says pearls, but the old menu still answers from the data read when it was
    // posted; only a new list shows the change.
    EXPECT_EQ(answer_text(select(menus[0].first, "stone")), "**stone** contains:\n1 stone \n2 flint ");
    const auto fresh = list();
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(answer_text(select(fresh[0].first, "stone")), "**stone** contains:\n1 stone \n2 pearls ");
}

TEST_F(dedi_test, a_view_answers_until_180_s_after_its_last_use_and_its_menus_restart_together) {
    common::json document = common::json::array();
    // 30 ids fill one menu of 25 and one of 5, so g0 is in the first and g29 in the second.
    for (int i = 0; i < 30; ++i) document.push_back(group("g" + std::to_string(i), {"r"}));
    write_dedis(document);
    const auto menus = list();
    ASSERT_EQ(menus.size(), 2u);
    timers->advance(170);
    EXPECT_EQ(answer_text(select(menus[0].first, "g0")), "**g0** contains:\n1 r ");
    timers->advance(170);  // 340 s after the post, 170 s after the use of the other menu
    EXPECT_EQ(answer_text(select(menus[1].first, "g29")), "**g29** contains:\n1 r ");
    // Exactly 180 s after the last selection the view no longer answers, so the limit itself is
    // excluded.
    timers->advance(180);
    const auto late = select(menus[0].first, "g0");
    fake::spin(200);
    EXPECT_FALSE(answered(late));
}

TEST_F(dedi_test, list_dedi_offers_each_usable_id_once_in_menus_of_25) {
    struct size_case {
        int groups;
        std::vector<std::size_t> menu_sizes;
    };
    // At most five menus are offered: with 126 groups, g0 to g124 fill 5 x 25 places and g125 is
    // left out.
    for (const auto& c : {size_case{25, {25}}, size_case{26, {25, 1}}, size_case{126, {25, 25, 25, 25, 25}}}) {
        common::json document = common::json::array();
        for (int i = 0; i < c.groups; ++i) document.push_back(group("g" + std::to_string(i), {"r"}));
        write_dedis(document);
        const auto menus = list();
        std::vector<std::size_t> sizes;
        for (const auto& m : menus) sizes.push_back(m.second.size());
        EXPECT_EQ(sizes, c.menu_sizes) << c.groups;
        if (c.groups == 126) {
            EXPECT_EQ(menus.back().second.back(), "g124");
        }
    }

    // One character over the longest id that is offered: 101 is dropped and 100 kept. The second
    // "a" is dropped as a repeat.
    const std::string long_id(101, 'x');
    write_dedis(common::json::array({group("a", {"r"}), group("", {"r"}), group(long_id, {"r"}), group("a", {"q"}),
                                     group(std::string(100, 'y'), {"r"})}));
    const auto menus = list();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].second, (std::vector<std::string>{"a", std::string(100, 'y')}));

    for (const auto& empty : {common::json::array(), common::json::array({group("", {"r"})})}) {
        write_dedis(empty);
        const auto answer = answer_to(command("list_dedi"));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ((*answer)["data"]["content"], "no data found");
        // Passes when the components key is absent and also when it is an empty list.
        EXPECT_FALSE((*answer)["data"].contains("components") && !(*answer)["data"]["components"].empty());
    }
    fs::remove(DEDIS);
    EXPECT_EQ(answer_text(command("list_dedi")), "no data found");
}

}  // namespace
}  // namespace engine_test
