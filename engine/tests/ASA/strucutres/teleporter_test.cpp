#include "source/ASA/strucutres/teleporter.hpp"

#include "../travel_world.hpp"

namespace game_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace teleporter = source::ASA::strucutres::teleporter;
namespace stations = source::ASA::stations::custom_stations;
namespace utils = source::utility::utils;

class Teleport : public travel_fixture {
protected:
    void SetUp() override {
        travel_fixture::SetUp();
        game.inventory_screen();  // the state check's buff panel can look
        use_settings({{"station_yaw", 30}});
    }
    int count_message(const std::string& text) const {
        int n = 0;
        for (const auto& r : logs::captured_records()) n += r.message == text;
        return n;
    }
    // The teleport's own lag-scaled sleeps at lag 1.7: no other routine on its way sleeps 0.2,
    // 0.3 or 0.5 x 1.7.
    double own_scaled_sleeps() const {
        double sum = 0;
        for (const double s : sleeps()) {
            for (const double base : {0.2, 0.3, 0.5}) {
                if (std::abs(s - base * 1.7) < 1e-9) sum += s;
            }
        }
        return sum;
    }
    int fixed_fifths() const {
        const auto waits = sleeps();
        return static_cast<int>(std::count(waits.begin(), waits.end(), 0.2));
    }
};

TEST_F(Teleport, FromATeleporterToAListedStation) {
    engine_test::write_file("json_files/stations_official.json",
                            R"([{"name": "P1", "xpos": 0, "ypos": 0, "zpos": 0, "yaw": 45}])");
    teleporter::teleport_not_default("P1");
    EXPECT_EQ(journal_of({"Use", "click", "ShowTribeManager"}),
              (std::vector<std::string>{"Use", "click 500 1300", "click 450 300", "click 450 300", "click 2200 1300",
                                        "ShowTribeManager", "click 2400 90"}));
    EXPECT_EQ(typed(), "P1");
    EXPECT_EQ(teleports, 1);
    EXPECT_TRUE(player_state::human.on_tp);
    EXPECT_DOUBLE_EQ(utils::current_yaw, 45);
    EXPECT_DOUBLE_EQ(utils::current_pitch, 0);
    EXPECT_TRUE(messages(logs::ERROR_LEVEL).empty());
    EXPECT_TRUE(messages(logs::WARNING_LEVEL).empty());
    EXPECT_THAT(messages(logs::DEBUG_LEVEL, "open"), ::testing::Contains("teleporter opened"));
    EXPECT_FALSE(shown("teleporter_title"));
}

TEST_F(Teleport, AnUnlistedNameEndsAtTheStationYaw) {
    teleporter::teleport_not_default("iguanadon");
    EXPECT_EQ(typed(), "iguanadon");
    EXPECT_DOUBLE_EQ(utils::current_yaw, 30);
}

TEST_F(Teleport, ARecordIsUsedAsItStands) {
    fs::create_directories("json_files/stations_official.json");  // a lookup would fail
    stations::station_metadata record;
    record.name = "dudez 1";
    record.yaw = utils::yaw_value(-60);
    record.side = "right";
    teleporter::teleport_not_default(record);
    EXPECT_EQ(typed(), "dudez 1");
    EXPECT_DOUBLE_EQ(utils::current_yaw, -60);
}

TEST_F(Teleport, OneTypingSleepsItsShareOfTheLag) {
    seams::install(acting_services());  // the console's screen resets sleep nothing then
    for (const bool singleplayer : {false, true}) {
        SCOPED_TRACE(singleplayer);
        new_game();
        use_settings({{"lag_offset", 1.7}, {"singleplayer", singleplayer}});
        teleporter::teleport_not_default("P1");
        EXPECT_NEAR(own_scaled_sleeps(), 2.4 * 1.7, 1e-9);
        EXPECT_EQ(fixed_fifths(), singleplayer ? 2 : 1);
        EXPECT_EQ(teleports, 1);
    }
}

TEST_F(Teleport, FromABedThroughTheRenderBed) {
    seams::install(acting_services());
    use_settings({{"lag_offset", 1.7}});
    player_state::human.is_on_bed();
    use_opens = {"beds_title"};
    teleporter::teleport_not_default("P1");
    EXPECT_EQ(journal_of({"Use", "click 2200", "click 500"}),
              (std::vector<std::string>{"Use", "click 500 1300", "click 500 1300", "click 2200 1300", "Use",
                                        "click 500 1300", "click 2200 1300"}));
    EXPECT_EQ(typed(), "render bedrender bedP1");
    EXPECT_EQ(beds_spawned, 1);
    EXPECT_EQ(teleports, 1);
    EXPECT_TRUE(player_state::human.on_tp);
    EXPECT_FALSE(player_state::human.on_bed);
    // 0.7 x lag for the way, 0.2 + 0.2 + 0.2 and two search passes of 0.5 in the fast travel
    EXPECT_NEAR(own_scaled_sleeps(), (2.4 + 0.7 + 1.6) * 1.7, 1e-9);
    const auto waits = sleeps();
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 2.0), 1);
}

TEST_F(Teleport, OpenedOnTheThirdPress) {
    use_opens = {"", ""};
    teleporter::teleport_not_default("P1");
    EXPECT_EQ(count_of("Use"), 3);
    EXPECT_EQ(count_message("teleporter didnt open retrying now"), 2);
    EXPECT_EQ(state_checks(), 2);
    EXPECT_TRUE(messages(logs::CRITICAL_LEVEL).empty());
    EXPECT_EQ(teleports, 1);
}

TEST_F(Teleport, NeverOpeningRecoversOnceThenGivesUp) {
    seams::install(acting_services());
    use_default = "";
    teleporter::teleport_not_default("P1");
    EXPECT_EQ(count_of("Use"), 14);
    EXPECT_EQ(count_message("teleporter didnt open retrying now"), 14);
    EXPECT_THAT(messages(logs::CRITICAL_LEVEL, "force_recovery"),
                ElementsAre("unable to open up the teleporter after 7 attempts: too many consecutive failures to be "
                            "explained by lag alone - forcing a suicide/respawn recovery"));
    // the recovery came between the seventh and the eighth press
    const auto order = journal_of({"Use", "bed.spawn_in"});
    ASSERT_EQ(order.size(), 15u);
    EXPECT_EQ(order[7], "bed.spawn_in render bed");
    EXPECT_THAT(messages(logs::ERROR_LEVEL, "open"),
                ElementsAre("unable to open up the teleporter even after a suicide/respawn recovery - giving up"));
    // it returned there: no search, no spawn, no tribe log
    EXPECT_TRUE(journal_of({"click 500", "click 2200", "ShowTribeManager"}).empty());
}

// What a user reads of a teleport and how the camera turns on its way.
TEST_F(Teleport, RecordsAndTurns) {
    struct row {
        const char* what;
        std::deque<std::string> opens;  // what the Use presses open
        bool flash;
        std::vector<std::string> records;
        std::vector<std::string> turns;
    };
    const std::vector<row> rows = {
        {"opened at once", {}, true,
         {"DEBUG open: trying to open teleporter 1 / 7", "DEBUG open: teleporter opened",
          "DEBUG teleport_not_default: white flash detected waiting for up too 5 seconds",
          "DEBUG open: trying to open up the tribelog screen"},
         {"turn 30 0", "turn 0 80", "turn 0 -80", "turn 30 0"}},
        {"opened on the second press", {""}, false,
         {"DEBUG open: trying to open teleporter 1 / 7", "WARNING open: teleporter didnt open retrying now",
          "DEBUG open: trying to open player inventory 1 / 3", "DEBUG open: inventory opened",  // the state check
          "DEBUG open: trying to open teleporter 2 / 7", "DEBUG open: teleporter opened",
          "DEBUG open: trying to open up the tribelog screen"},
         {"turn 30 0", "turn 0 80", "turn 0 80", "turn 0 -80", "turn 30 0"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        new_game();
        game.inventory_screen();
        player_state::human.is_on_tp();
        use_opens = r.opens;
        flash = r.flash;
        teleporter::teleport_not_default("P1");
        EXPECT_EQ(records_read({"open", "teleport_not_default"}), r.records);
        EXPECT_EQ(turns_made(), r.turns);
    }
}

TEST_F(Teleport, TheSearchPlaceholder) {
    struct row {
        const char* what;
        bool placeholder;
        int clears_on;
        int typings;
        bool error;
    };
    const std::vector<row> rows = {
        {"gone at once", false, 1, 0, false},
        {"gone after the first typing", true, 1, 1, false},
        {"gone after the third typing", true, 3, 3, false},
        {"never gone", true, 0, 3, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        new_game();
        placeholder = r.placeholder;
        search_clears_on = r.clears_on;
        teleporter::teleport_not_default("P1");
        EXPECT_EQ(count_of("click 500 1300"), r.typings);
        EXPECT_EQ(typed().size(), 2u * static_cast<std::size_t>(r.typings));
        EXPECT_EQ(messages(logs::ERROR_LEVEL),
                  r.error ? std::vector<std::string>{"search still detected likely did type anything"}
                          : std::vector<std::string>{});
        EXPECT_EQ(teleports, 1);  // the first entry is chosen all the same
    }
}

TEST_F(Teleport, AlreadyThere) {
    destination_ready = false;
    teleporter::teleport_not_default("P1");
    EXPECT_THAT(messages(logs::WARNING_LEVEL),
                ElementsAre("orange pixel for teleporter ready not found likely already on the tp we are just exiting the "
                            "tp treating it as the tp we should be on"));
    EXPECT_EQ(count_of("click 240 1285"), 1);
    EXPECT_EQ(count_of("ShowTribeManager"), 0);
    EXPECT_EQ(teleports, 0);
    EXPECT_DOUBLE_EQ(utils::current_yaw, 30);
    EXPECT_TRUE(messages(logs::ERROR_LEVEL).empty());
}

TEST_F(Teleport, IconsLateAreWaitedFor) {
    icons_at_once = false;
    game.after_note = [this](const std::string& what) {
        world(what);
        if (what == "Use") desk->after(1.0, [this](platform::fake::desktop&) { game.shown["teleporter_icon"] = true; });
    };
    teleporter::teleport_not_default("P1");
    const auto debug = messages(logs::DEBUG_LEVEL, "teleport_not_default");
    ASSERT_GE(debug.size(), 2u);
    EXPECT_EQ(debug[0], "teleport icons are not on the teleport screen waiting for up to 10 seconds for them to appear");
    EXPECT_THAT(debug[1], HasSubstr("time taken for teleporter icon to appear : "));
    EXPECT_EQ(teleports, 1);
}

TEST_F(Teleport, CloseLoop) {
    struct row {
        const char* what;
        bool open;
        int closes_on;
        int clicks;
        bool error;
    };
    const std::vector<row> rows = {
        {"already closed", false, 1, 0, false},
        {"first click", true, 1, 1, false},
        {"third click closes", true, 3, 3, false},
        {"never", true, 0, 3, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        new_game();
        back_closes = false;
        game.shown["teleporter_title"] = r.open;
        game.on("click 240 1285", "teleporter_title", false, r.closes_on);
        teleporter::close();
        EXPECT_EQ(count_of("click 240 1285"), r.clicks);
        EXPECT_EQ(messages(logs::ERROR_LEVEL, "close"),
                  r.error ? std::vector<std::string>{"unable to close the teleporter after 3 attempts"}
                          : std::vector<std::string>{});
        EXPECT_EQ(state_checks(), 0);
        if (!r.open) {
            EXPECT_TRUE(desk->events().empty());
        }
    }
}

}  // namespace
}  // namespace game_test
