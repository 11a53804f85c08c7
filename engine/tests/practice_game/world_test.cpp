// The practice game's world without a desktop: its faults strike the screen or structure they
// name at the occurrence they name, a scenario naming what does not exist is refused, and the
// implant kills the character for a respawn at a bed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <unistd.h>

#include "screen_layout.hpp"
#include "world.hpp"

namespace practice {
namespace {
namespace fs = std::filesystem;

json base_document() { return load_scenario_document(std::string(PRACTICE_SCENARIOS) + "/pego_2560.json"); }

// A world standing at the pego, facing it, with the faults given.
class PracticeWorld : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("qv_world_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    world& make(const json& faults, json start = json{{"place", "pego1"}, {"yaw", 90}, {"pitch", 15}}) {
        json d = base_document();
        d["faults"] = faults;
        d["start"] = start;
        return make_from(d);
    }
    // A world of the whole document, with no journal or state of an earlier one.
    world& make_from(const json& d) {
        world_.reset();
        fs::remove(folder_ / "journal.jsonl");
        fs::remove(folder_ / "state.json");  // a state left would start the world at its main menu
        world_.emplace(parse_scenario(d), (folder_ / "journal.jsonl").string(), (folder_ / "state.json").string());
        return *world_;
    }
    // What the world saves after a tick at `now`.
    json saved_state(double now = 0) {
        world_->tick(now);
        std::ifstream in(folder_ / "state.json");
        return json::parse(in);
    }

    std::vector<json> journal(const std::string& event) const {
        std::vector<json> out;
        std::ifstream in(folder_ / "journal.jsonl");
        for (std::string line; std::getline(in, line);) {
            const json e = json::parse(line, nullptr, false);
            if (e.is_object() && e.value("event", "") == event) out.push_back(e);
        }
        return out;
    }

    size_t opened(const std::string& screen_of) const {
        size_t n = 0;
        for (const auto& e : journal("screen_opened")) {
            if (e.value("screen", "") == screen_of || e.value("of", "") == screen_of) ++n;
        }
        return n;
    }

    void press(const std::string& key, double now = 0) {
        input_event e;
        e.type = input_event::kind::posted_key;
        e.key = key;
        world_->handle(e, now);
    }
    void click(int x, int y, double now = 0) {
        input_event e;
        e.type = input_event::kind::posted_button;
        e.x = x;
        e.y = y;
        world_->handle(e, now);
    }
    // DropItem with the pointer at x, y; `text` is what the key would type into a search box.
    void drop_at(int x, int y, const std::string& text = "") {
        input_event e;
        e.type = input_event::kind::posted_key;
        e.key = "O";
        e.text = text;
        e.x = x;
        e.y = y;
        world_->handle(e, 0);
    }
    void type(const std::string& text) {
        input_event e;
        e.type = input_event::kind::posted_key;
        e.key = "Sym0";
        e.text = text;
        world_->handle(e, 0);
    }
    void ccc() {
        press("Tilde");
        for (const char c : std::string("ccc")) type(std::string(1, c));
        press("Enter");
    }
    layout at() const { return layout{2560, 1440}; }

    fs::path folder_;
    std::optional<world> world_;
};

TEST(PracticeScenario, FaultsNamingWhatDoesNotExistAreRefused) {
    struct row {
        json fault;
        bool accepted;
    };
    const std::vector<row> rows{
        {{{"kind", "late_screen"}, {"target", "teleporter"}}, true},
        {{{"kind", "late_screen"}, {"target", "pego1"}, {"occurrence", 2}}, true},
        {{{"kind", "late_screen"}, {"target", "telepoter"}}, false},
        {{{"kind", "open_at_press"}, {"target", "dedi_metal"}, {"press", 2}}, true},
        {{{"kind", "open_at_press"}, {"target", "pego9"}, {"press", 2}}, false},
        {{{"kind", "never_opens"}, {"target", "bed"}}, true},
        {{{"kind", "never_ready"}, {"target", "render"}}, true},
        {{{"kind", "never_ready"}, {"target", "pego1_bed"}}, false},
        {{{"kind", "disconnect"}, {"target", "tribelog_in_pod"}}, true},
        {{{"kind", "crash"}, {"target", "structure_inventory"}, {"occurrence", 3}}, true},
        {{{"kind", "crash"}, {"target", ""}}, false},
        {{{"kind", "console_garbage"}}, true},
        {{{"kind", "console_garbage"}, {"target", "teleporter"}}, false},
        {{{"kind", "console_garbage"}, {"occurrence", 0}}, false},
        {{{"kind", "slow_screen"}, {"target", "teleporter"}}, false},
    };
    for (const auto& r : rows) {
        json d = base_document();
        d["faults"] = json::array({r.fault});
        if (r.accepted) {
            EXPECT_NO_THROW(parse_scenario(d)) << r.fault.dump();
        } else {
            EXPECT_THROW(parse_scenario(d), std::runtime_error) << r.fault.dump();
        }
    }
}

TEST_F(PracticeWorld, ALateScreenStrikesTheStructureItNamesAtItsOccurrence) {
    make(json::array({{{"kind", "late_screen"}, {"target", "pego1"}, {"occurrence", 2}, {"seconds", 1.0}}}));
    press("F", 0);
    EXPECT_EQ(opened("pego1"), 1u) << "the first opening is on time";
    press("Escape", 0.1);
    press("F", 0.2);
    EXPECT_EQ(journal("screen_late").size(), 1u);
    EXPECT_EQ(opened("pego1"), 1u) << "the second opening is late";
    world_->tick(0.5);
    EXPECT_EQ(opened("pego1"), 1u);
    world_->tick(1.3);
    EXPECT_EQ(opened("pego1"), 2u);
    press("Escape", 1.4);
    press("F", 1.5);
    EXPECT_EQ(opened("pego1"), 3u) << "a late screen is late once";
}

TEST_F(PracticeWorld, NeverOpensRefusesEveryPressAndOpenAtPressOpensFromItsPress) {
    make(json::array({{{"kind", "never_opens"}, {"target", "player_inventory"}},
                      {{"kind", "open_at_press"}, {"target", "structure_inventory"}, {"press", 3}}}));
    for (int i = 0; i < 4; ++i) press("I");
    EXPECT_EQ(opened("player_inventory"), 0u);
    press("F");
    press("F");
    EXPECT_EQ(opened("structure_inventory"), 0u);
    press("F");
    EXPECT_EQ(opened("structure_inventory"), 1u);
    EXPECT_EQ(journal("open_refused").size(), 6u);
}

TEST_F(PracticeWorld, GarbageStrikesTheNthCcc) {
    make(json::array({{{"kind", "console_garbage"}, {"occurrence", 2}}}));
    ccc();
    const auto first = world_->take_clipboard_text();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->rfind("5400.", 0), 0u) << *first;
    ccc();
    EXPECT_EQ(world_->take_clipboard_text().value_or(""), "Ccc: unknown 7#x");
    ccc();
    EXPECT_EQ(world_->take_clipboard_text().value_or("").rfind("5400.", 0), 0u);
    EXPECT_EQ(journal("console_garbage").size(), 1u);
}

TEST_F(PracticeWorld, ADisconnectAndACrashStrikeOnTheOpeningTheyName) {
    make(json::array({{{"kind", "disconnect"}, {"target", "pego1"}, {"occurrence", 2}, {"seconds", 1.0}},
                      {{"kind", "crash"}, {"target", "player_inventory"}, {"seconds", 0.5}}}));
    press("F", 0);
    press("Escape", 0.1);
    world_->tick(5);
    EXPECT_TRUE(journal("disconnected").empty()) << "the first opening is not the one named";
    press("F", 5);
    world_->tick(5.5);
    EXPECT_TRUE(journal("disconnected").empty());
    world_->tick(6.1);
    EXPECT_EQ(journal("disconnected").size(), 1u);
    EXPECT_FALSE(world_->take_crash());
    // the main menu now; the crash's screen is opened from the world again
    make(json::array({{{"kind", "crash"}, {"target", "player_inventory"}, {"seconds", 0.5}}}));
    press("I", 10);
    world_->tick(10.6);
    EXPECT_TRUE(world_->take_crash());
}

TEST_F(PracticeWorld, TheImplantKillsAndTheDeathScreenRespawnsAtAReadyBed) {
    const layout a = at();
    for (const bool ready : {true, false}) {
        make(ready ? json::array() : json::array({{{"kind", "never_ready"}, {"target", "render"}}}),
             json{{"place", "dropoff"}, {"yaw", 0}, {"pitch", 0}});
        press("I");
        click(a.point("implant_eat_x"), a.point("implant_eat_y"));
        press("E");
        ASSERT_EQ(opened("death"), 1u);
        click(a.point("search_bar_bed_dead_x"), a.point("search_bar_bed_y"));
        type("render");
        click(a.point("first_bed_slot_x"), a.point("first_bed_slot_y"));
        click(a.point("spawn_button_x"), a.point("spawn_button_y"));
        const auto respawned = journal("teleported");
        if (ready) {
            ASSERT_EQ(respawned.size(), 1u);
            EXPECT_EQ(respawned[0].value("to", ""), "render");
            EXPECT_EQ(respawned[0].value("by", ""), "respawn");
        } else {
            EXPECT_TRUE(respawned.empty()) << "a bed that is never ready spawns no one";
            EXPECT_EQ(journal("spawn_refused").size(), 1u);
        }
    }
}

TEST_F(PracticeWorld, AGrinderGrindsWhatItHoldsAndIsOneStructureFromBothItsPlaces) {
    json d = base_document();
    const json grinds = {{"fabricated sniper rifle", {{"metal ingot", 5}, {"polymer", 2}}}, {"rock", json::object()}};
    d["places"][2]["structures"].push_back(
        {{"kind", "grinder"}, {"name", "grinder1"}, {"yaw", 0}, {"pitch", 0}, {"grinds", grinds},
         {"items", {{"fabricated sniper rifle", 3}, {"rock", 4}, {"pearl", 1}}}});
    d["places"].push_back({{"teleporter", "grindables"}, {"position", {0, 0, 0}}, {"yaw", 0},
                           {"structures", {{{"kind", "grinder"}, {"name", "grinder1"}, {"yaw", 0}, {"pitch", 0},
                                            {"grinds", grinds}}}}});
    d["start"] = {{"place", "dropoff"}, {"yaw", 0}, {"pitch", 0}};
    d["faults"] = json::array();
    make_from(d);
    const layout a = at();
    press("F");
    ASSERT_EQ(opened("grinder1"), 1u);
    click(a.point("dedi_withdraw_x"), a.point("dedi_withdraw_y"));
    const json state = saved_state();
    // Rifles become ingots and polymer, rocks nothing, and the pearl stays as it is. The state
    // holds one entry per name, written from both places: a grindables copy of its own would show empty.
    EXPECT_EQ(state.at("structures").at("grinder1"), json({{"metal ingot", 15}, {"pearl", 1}, {"polymer", 6}}));
    EXPECT_EQ(journal("ground").size(), 2u);
}

TEST_F(PracticeWorld, TheSlotCapStopsATakeAllAndDropItemDropsTheFirstSlotItPointsAt) {
    json d = base_document();
    d["player_slots"] = 2;
    d["stack_sizes"] = {{"crystal", 5}};
    d["start"] = {{"place", "pego1"}, {"yaw", 90}, {"pitch", 15}};
    d["faults"] = json::array();
    make_from(d);
    const layout a = at();
    press("F");
    click(a.point("transfer_all_from_x"), a.point("transfer_all_y"));
    EXPECT_EQ(saved_state().at("carried"), json({{"crystal", 10}})) << "two slots of five";
    EXPECT_EQ(saved_state().at("structures").at("pego1"), json({{"crystal", 2}}));
    click(a.point("transfer_all_from_x"), a.point("transfer_all_y"));
    EXPECT_EQ(journal("slot_capped").size(), 1u) << "a full character takes nothing more";

    struct row {
        std::string filter;  // typed into the character's search
        int x, y;            // where the pointer is
        const char* event;
        long carried_after;
    };
    const int slot_x = a.point("inv_slot_start_x") + 50, slot_y = a.point("inv_slot_start_y") + 70;
    const std::vector<row> rows{
        {"", a.point("inv_slot_end_x") + 30, slot_y, "drop_missed", 10},  // beside the first slot
        {"metal", slot_x, slot_y, "drop_nothing", 10},                      // the filter hides the crystals
        {"cry", slot_x, slot_y, "item_dropped", 5},                         // one stack, not all of them
        {"crystal", slot_x, slot_y, "item_dropped", 0},
    };
    for (const auto& r : rows) {
        click(a.point("search_inventory_x"), a.point("transfer_all_y"));
        input_event select_all;  // Ctrl+A: the new text replaces the old
        select_all.type = input_event::kind::posted_key;
        select_all.key = "A";
        select_all.control = true;
        world_->handle(select_all, 0);
        type(r.filter);
        click(slot_x, slot_y);  // the slot takes the focus from the search box
        const size_t before = journal(r.event).size();
        drop_at(r.x, r.y, "o");
        EXPECT_EQ(journal(r.event).size(), before + 1) << r.event << " with the filter \"" << r.filter << "\"";
        EXPECT_EQ(saved_state().at("carried").value("crystal", 0L), r.carried_after) << r.filter;
    }
    EXPECT_EQ(saved_state().at("ground"), json({{"crystal", 10}}));
    for (const auto& e : journal("item_dropped")) EXPECT_EQ(e.value("count", 0L), 5);
}

TEST_F(PracticeWorld, AGameStartedAgainGoesOnFromItsSavedState) {
    const layout a = at();
    make(json::array());
    press("F");
    click(a.point("transfer_all_from_x"), a.point("transfer_all_y"));
    press("Escape");
    press("I");
    click(a.point("search_inventory_x"), a.point("transfer_all_y"));
    type("cry");
    click(a.point("drop_all_x"), a.point("transfer_all_y"));
    const json saved = saved_state();
    ASSERT_EQ(saved.at("ground"), json({{"crystal", 12}}));
    // The crash: a new game on the same state file, at its main menu.
    json d = base_document();
    d["start"] = {{"place", "pego1"}, {"yaw", 90}, {"pitch", 15}};
    world_.reset();
    world_.emplace(parse_scenario(d), (folder_ / "journal.jsonl").string(), (folder_ / "state.json").string());
    const json again = saved_state();
    EXPECT_EQ(journal("game_restarted").size(), 1u);
    EXPECT_EQ(again.at("screen"), "main_menu");
    EXPECT_EQ(again.at("ground"), saved.at("ground"));
    EXPECT_EQ(again.at("structures"), saved.at("structures"));
    EXPECT_EQ(again.at("carried"), saved.at("carried"));
}

TEST_F(PracticeWorld, ADroppedBagTakesTheDropAndGoesAwayOnceItsTopRowIsDropped) {
    json d = base_document();
    d["player_slots"] = 2;
    d["stack_sizes"] = {{"crystal", 5}};
    d["places"][1]["structures"].push_back({{"kind", "bag"}, {"name", "bag"}, {"yaw", 90}, {"pitch", -80}});
    d["start"] = {{"place", "pego1"}, {"yaw", 90}, {"pitch", 15}};
    d["faults"] = json::array();
    make_from(d);
    const layout a = at();
    press("F");  // the pego: ten crystals fill the two slots
    click(a.point("transfer_all_from_x"), a.point("transfer_all_y"));
    press("Escape");
    press("I");
    click(a.point("drop_all_x"), a.point("transfer_all_y"));
    press("Escape");
    EXPECT_EQ(saved_state().at("structures").at("bag"), json({{"crystal", 10}}));
    press("F");  // the pego again: its last two crystals
    click(a.point("transfer_all_from_x"), a.point("transfer_all_y"));
    press("Escape");
    // Looking down at the bag: the character's two slots take eight of its ten, two stay.
    input_event down;
    down.type = input_event::kind::raw_motion;
    down.dy = 1e6;
    world_->handle(down, 0);
    press("F");
    ASSERT_EQ(opened("bag"), 1u);
    click(a.point("transfer_all_from_x"), a.point("transfer_all_y"));
    EXPECT_EQ(saved_state().at("structures").at("bag"), json({{"crystal", 2}}));
    EXPECT_EQ(saved_state().at("screen"), "structure_inventory") << "a bag not emptied stays open";
    drop_at(1690 + 125, 350);  // the second slot: nothing there
    EXPECT_EQ(journal("drop_nothing").size(), 1u);
    drop_at(1690, 350);
    EXPECT_EQ(journal("item_dropped").size(), 1u);
    EXPECT_EQ(journal("bag_gone").size(), 1u);
    EXPECT_EQ(saved_state().at("screen"), "world");
    press("F");
    EXPECT_EQ(opened("bag"), 1u) << "an empty bag is no longer there";
}

TEST_F(PracticeWorld, CraftAllQueuesWhatTheResourcesMakeAndTheQueueRunsInGameTime) {
    json d = base_document();
    d["places"][1]["structures"] = {{{"kind", "replicator"}, {"name", "rep"}, {"yaw", 90}, {"pitch", 15},
                                     {"items", {{"obsidian", 130}}}, {"recipes", {{"polymer", {{"obsidian", 1}}}}},
                                     {"craft_seconds", 0.5}}};
    d["start"] = {{"place", "pego1"}, {"yaw", 90}, {"pitch", 15}};
    d["faults"] = json::array();
    make_from(d);
    const layout a = at();
    const auto held = [&](double now) { return saved_state(now).at("structures").at("rep"); };
    const int slot_x = a.point("craft_search_slot_replicator_x"), slot_y = a.point("craft_search_slot_replicator_y");
    const int all_x = a.point("craft_all_option_replicator_x"), all_y = a.point("craft_all_option_replicator_y");
    const auto right_click = [&](int x, int y) {
        input_event e;
        e.type = input_event::kind::posted_button;
        e.button = 3;
        e.x = x;
        e.y = y;
        world_->handle(e, 0);
    };
    press("F");
    ASSERT_EQ(opened("rep"), 1u);
    // Craft All without the menu open is a click on the grid, not a craft.
    click(all_x, all_y, 0);
    EXPECT_TRUE(journal("craft_all").empty());
    // A click away closes the menu; the next one is the entry.
    right_click(slot_x, slot_y);
    click(a.point("search_object_x"), a.point("transfer_all_y"), 0);
    EXPECT_EQ(journal("craft_menu_closed").size(), 1u);
    for (const long queued : {100L, 30L, 0L}) {
        right_click(slot_x, slot_y);
        click(all_x, all_y, 0);
        EXPECT_EQ(journal("craft_all").back().value("queued", -1L), queued);
    }
    EXPECT_EQ(held(0), json::object()) << "the resources are taken when queued, nothing is made yet";
    EXPECT_EQ(held(10.2).value("polymer", 0L), 20) << "one each half second";
    EXPECT_TRUE(journal("crafted").empty());
    EXPECT_EQ(held(65.1).value("polymer", 0L), 130);
    ASSERT_EQ(journal("crafted").size(), 1u);
    EXPECT_EQ(journal("crafted")[0].value("count", 0L), 130);
    // The slot beside the engram is now a stack of polymer: no menu opens on it.
    right_click(slot_x + 124, slot_y);
    EXPECT_EQ(journal("right_click_missed").size(), 1u);
}

}  // namespace
}  // namespace practice
