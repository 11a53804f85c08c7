/*
 * Runs the station tasks against recorders in place of the game services, and compares the calls
 * they make, in order, with an expected list. The fixture installs the recorders through
 * station_seams, and a few of them also change simulated state, such as whether the character is
 * in the pod or crystals show in the hotbar, which steers the task's next decision. Time comes
 * from a simulated desktop, so waits of hours can be checked exactly. The refill state in
 * `stations` (`berry_station` and `last_berry`) is shared by the tasks and outlives a single
 * visit, so tests set it or build on the visit before. The last tests put the same tasks through
 * the real scheduler.
 */
#include "source/dudez_bot/stations.hpp"

#include <limits>

#include "common/text.hpp"

#include "../ASA/travel_world.hpp"
#include "source/dudez_bot/station_seams.hpp"
#include "source/task_manager.hpp"

namespace game_test {
namespace {

using ::testing::ElementsAre;
namespace stations = source::dudez_bot::stations;
namespace station_seams = source::dudez_bot::station_seams;
namespace task_manager = source::task_manager;
using station_seams::record;

// The leading space belongs to the result, so a record without a side adds nothing and the note
// stays "teleport dudez 1" instead of ending in a blank.
std::string side_of(const record& r) { return r.side ? " " + *r.side : ""; }

// Every service a task calls, as a recorder: "name argument" in call order.
class StationTasks : public game_fixture {
protected:
    // The base fixture comes first, then the settings, then the recorders. The station names
    // chosen here are the ones that turn up in the expected call lists, for example "teleport
    // berries".
    void SetUp() override {
        game_fixture::SetUp();
        use_settings({{"station_yaw", 30}, {"drop_off", "drop off"}, {"bed_spawn", "render bed"},
                      {"iguanadon", "iguanadon"}, {"berry_station", "berries"}});
        station_seams::install(recorders());
    }
    void TearDown() override {
        // The recorders hold a pointer to this fixture, so they are taken out before the fixture
        // goes away.
        station_seams::restore_defaults();
        game_fixture::TearDown();
    }

    // Returns a fresh set without installing it, so a test can replace single services before it
    // installs them. The closures write to this fixture's members and must not be used after its
    // end.
    station_seams::services recorders() {
        station_seams::services s;
        const auto note = [this](const std::string& what) { calls.push_back(what); };
        s.check_state = [=] { note("check_state"); };
        s.reset_state = [=] { note("reset_state"); };
        s.check_disconnected = [=, this] {
            note("check_disconnected");
            return disconnected;
        };
        s.get_station_metadata = [=](const std::string& name) {
            note("lookup " + name);
            // The record has no side. A side seen in a later call was therefore put there by the
            // task and did not come from the lookup.
            record r;
            r.name = name;
            r.yaw = source::utility::utils::yaw_value(30);
            return r;
        };
        s.teleport_to_name = [=](const std::string& name) { note("teleport " + name); };
        s.teleport_to_record = [=](const record& r) { note("teleport " + *r.name + side_of(r)); };
        s.fast_travel = [=](const std::string& name) { note("fast_travel " + name); };
        // Answers without a note, as megalabs_needed does below, so neither query appears in an
        // expected call list.
        s.render_flag = [this] { return in_pod; };
        s.enter_tekpod = [=, this] {
            note("enter_tekpod");
            // With pod_takes false the entry is recorded but the character stays outside, which
            // plays a failed entry.
            in_pod = pod_takes;
        };
        s.leave_tekpod = [=, this] {
            note("leave_tekpod");
            in_pod = false;
        };
        s.inventory_open = [=] { note("inventory.open"); };
        s.inventory_drop_all = [=] { note("inventory.drop_all_inv"); };
        s.inventory_close = [=] { note("inventory.close"); };
        s.tribelog_open = [=] { note("tribelog.open"); };
        s.console_write = [=](const std::string& text) { note("console " + text); };
        s.pego_pickup = [=, this](const record& r) {
            note("pego_pickup " + *r.name);
            // Sets what the simulated screen shows next. The task then looks at the hotbar to
            // decide whether a deposit is worth the trip.
            game.shown["crystal_in_hotbar"] = yields.empty() || yields.contains(*r.name);
        };
        s.collection = [=](const record& r) { note("collection " + *r.name + side_of(r)); };
        s.drop_off = [=](const record& r) { note("drop_off " + *r.name + side_of(r)); };
        s.drop_off_nocrop = [=](const record& r) { note("drop_off_nocrop " + *r.name + side_of(r)); };
        s.y_trap_harvest = [=] { note("y_trap_harvest"); };
        s.berry_station = [=, this] {
            note("berry_station");
            if (berry_fails) throw std::runtime_error("the berry storage did not open");
        };
        s.iguanadon = [=](const record& r) { note("iguanadon " + *r.name); };
        s.y_trap_execute_all = [=] { note("y_trap.execute_all"); };
        s.deposit_all = [=, this](const record& r) {
            note("deposit_all " + *r.name);
            // Depositing empties the hotbar, so crystals from one pego do not count for the next
            // one in a combined run.
            game.shown["crystal_in_hotbar"] = false;
        };
        s.dedi_deposit = [=](std::int64_t height) { note("dedi_deposit " + std::to_string(height)); };
        s.megalabs_needed = [this] { return megalabs; };
        s.craft_and_deposit = [=] { note("craft_and_deposit"); };
        return s;
    }

    std::vector<std::string> calls;
    bool disconnected = false;
    bool in_pod = false;
    bool pod_takes = true;
    bool berry_fails = false;
    bool megalabs = false;
    std::set<std::string> yields;  // pegos that give crystals; empty: every one

    // One complete visit with an empty call list at its start. The desktop's events are not
    // cleared here, so sleeps from earlier visits still count unless the test clears them.
    void visit(std::vector<stations::room> rooms) {
        calls.clear();
        stations::dudez_station("dudez", std::move(rooms)).execute();
    }
    bool refilled() const { return std::find(calls.begin(), calls.end(), "berry_station") != calls.end(); }
    // Keeps only the waits of exactly 20, 60 and 0.2 seconds and drops the rest. A 20 second wait
    // multiplied by a lag_offset of 2.0 would be 40 and go missing from the result, so the list
    // also shows that the long waits are not scaled.
    std::vector<double> fixed_waits() const {
        std::vector<double> out;
        for (const double s : sleeps()) {
            if (s == 20 || s == 60 || s == 0.2) out.push_back(s);
        }
        return out;
    }
};

// The room names its own berry station, "other berries", which differs from the "berries" of the
// settings, so a call shows which of the two was used.
const std::vector<stations::room> ONE_ROOM = {{"dudez 1", {"right", "left"}, "other berries"}};

// A refill is due for either of two reasons: the berry_station flag is set, or the last refill is
// more than 7200 seconds old. A completed refill clears the flag and stores the current time.
TEST_F(StationTasks, RefillTiming) {
    visit({});  // the first visit after the start
    EXPECT_EQ(calls, (std::vector<std::string>{"check_state", "lookup iguanadon", "lookup berries", "teleport berries",
                                               "berry_station"}));
    EXPECT_FALSE(stations::berry_station);
    EXPECT_DOUBLE_EQ(stations::last_berry, platform::time_now());

    stations::last_berry = platform::time_now() - 7200;
    visit({});
    EXPECT_FALSE(refilled());  // exactly two hours: not more
    // Half a second over the two hours is enough. The flag is false in both visits, so the age
    // alone decides.
    stations::last_berry = platform::time_now() - 7200.5;
    visit({});
    EXPECT_TRUE(refilled());

    visit({});
    EXPECT_FALSE(refilled());
    // A render run sets the flag again, which makes the next visit refill although the last one
    // has only just happened. Being in the pod already keeps the run short.
    in_pod = true;
    stations::render_station().execute();
    EXPECT_TRUE(stations::berry_station);
    visit({});
    EXPECT_TRUE(refilled());
}

// The flag and the time change only after the berry station returns. When it throws, the error
// leaves the visit, last_berry keeps its 5 and the next visit tries again.
TEST_F(StationTasks, AFailedRefillStaysDue) {
    berry_fails = true;
    stations::last_berry = 5;
    EXPECT_THROW(visit(ONE_ROOM), std::runtime_error);
    EXPECT_TRUE(stations::berry_station);
    EXPECT_EQ(stations::last_berry, 5);
    EXPECT_EQ(calls.back(), "berry_station");  // the rooms were not reached
    EXPECT_TRUE(stations::refill_due());
}

// In this mode y_trap.execute_all takes the place of the refill and is booked like one: the flag
// is cleared and the time stored, so the second visit does nothing more. The rooms are not looked
// up in either visit.
TEST_F(StationTasks, YTrapStationsMode) {
    use_settings({{"y_trap_enabled", true}});
    visit(ONE_ROOM);
    EXPECT_EQ(calls, (std::vector<std::string>{"check_state", "lookup iguanadon", "y_trap.execute_all"}));
    EXPECT_FALSE(stations::berry_station);
    EXPECT_DOUBLE_EQ(stations::last_berry, platform::time_now());
    visit(ONE_ROOM);
    EXPECT_EQ(calls, (std::vector<std::string>{"check_state", "lookup iguanadon"}));
}

// Each room is reached by fast travel and harvested once, even "dudez 2", which has no sides. The
// refill is skipped although it is due and external_berry is on, so the flag remains set.
TEST_F(StationTasks, YTrapBotMode) {
    use_settings({{"y_trap_bot", true}, {"external_berry", true}, {"lag_offset", 2.0}});
    visit({{"dudez 1", {"right", "left"}, "b"}, {"dudez 2", {}, "b"}});
    EXPECT_EQ(calls, (std::vector<std::string>{"check_state", "lookup iguanadon", "lookup dudez 1", "fast_travel dudez 1",
                                               "y_trap_harvest", "lookup dudez 2", "fast_travel dudez 2",
                                               "y_trap_harvest"}));
    // One wait of 0.2 seconds for each of the two rooms.
    EXPECT_EQ(fixed_waits(), (std::vector<double>{0.2, 0.2}));
    EXPECT_TRUE(stations::berry_station);  // no refill happened
}

// An external refill ends with a wait of 20 seconds, a reconnect through the console and a wait of
// 60 seconds. These steps belong to the refill: a visit where none is due has neither the waits
// nor the reconnect.
TEST_F(StationTasks, ExternalBerryStation) {
    use_settings({{"external_berry", true}, {"lag_offset", 2.0}});
    visit({});
    EXPECT_EQ(calls, (std::vector<std::string>{"check_state", "lookup iguanadon", "lookup berries", "teleport berries",
                                               "berry_station", "console reconnect"}));
    EXPECT_EQ(fixed_waits(), (std::vector<double>{20, 60}));
    EXPECT_THAT(messages(logs::DEBUG_LEVEL, "execute"),
                ElementsAre("sleeping for 20 seconds as external",
                            "reconnecting because of level 1 bug - you chose external berry will sleep for 60 seconds "
                            "as a way to ensure that we are fully loaded in"));
    // Without this the 20 and 60 of the first visit would still be in fixed_waits() below.
    desk->clear_events();
    visit({});  // not due
    EXPECT_EQ(calls, (std::vector<std::string>{"check_state", "lookup iguanadon"}));
    EXPECT_TRUE(fixed_waits().empty());
}

TEST_F(StationTasks, Rooms) {
    // With the flag down and the time fresh no refill is due, so the lists below hold only the
    // work on the rooms.
    stations::berry_station = false;
    stations::last_berry = platform::time_now();
    struct row {
        bool side_crop_plot;
        const char* routine;
    };
    // The setting side_crop_plot picks the feeding routine and leaves the rest of the path
    // unchanged.
    for (const row r : {row{false, "drop_off_nocrop"}, row{true, "drop_off"}}) {
        SCOPED_TRACE(r.routine);
        use_settings({{"side_crop_plot", r.side_crop_plot}});
        visit(ONE_ROOM);
        const std::string feed = r.routine;
        // The iguanadon is visited before each side, not once for the room. The room is looked up
        // once and its record is reused: the second teleport still shows "right" from the feed
        // before it, and "left" appears first in the feed that follows.
        EXPECT_EQ(calls, (std::vector<std::string>{"check_state", "lookup iguanadon", "lookup dudez 1", "teleport iguanadon",
                                                   "iguanadon iguanadon", "teleport dudez 1", feed + " dudez 1 right",
                                                   "teleport iguanadon", "iguanadon iguanadon",
                                                   "teleport dudez 1 right", feed + " dudez 1 left"}));
    }
    // rooms naming other berry stations still refill at the setting's
    stations::berry_station = true;
    // Rooms with an empty list of sides are looked up and then left alone: no teleport, no
    // iguanadon and no feeding.
    visit({{"a", {}, "b1"}, {"b", {}, "b2"}});
    EXPECT_EQ(calls, (std::vector<std::string>{"check_state", "lookup iguanadon", "lookup berries", "teleport berries",
                                               "berry_station", "lookup a", "lookup b"}));
}

// The same pego with and without crystals. Without them the run ends after the pickup, with one
// INFO message and no trip to the drop off.
TEST_F(StationTasks, Pego) {
    for (const bool crystals : {true, false}) {
        SCOPED_TRACE(crystals);
        calls.clear();
        logs::clear_captured_records();
        // An empty set means that every pego yields, so "none" is there as a name that matches no
        // pego.
        yields = crystals ? std::set<std::string>{} : std::set<std::string>{"none"};
        stations::pego_station("pego 1", "P1", 1800).execute();
        std::vector<std::string> expected = {"check_state", "lookup P1", "lookup drop off", "teleport P1", "pego_pickup P1"};
        if (crystals) expected.insert(expected.end(), {"teleport drop off", "deposit_all drop off"});
        EXPECT_EQ(calls, expected);
        // The sum allows the message to be recorded under either function name, while the total
        // must still be exactly one, or zero when there are crystals.
        EXPECT_EQ(messages(logs::INFO_LEVEL, "visit_pego").size() + messages(logs::INFO_LEVEL, "execute").size(),
                  crystals ? 0u : 1u);
    }
    // The captured records are cleared at the start of each pass, so this sees only the pass
    // without crystals.
    EXPECT_THAT(messages(logs::INFO_LEVEL), ElementsAre("bot has no crystals in hotbar we are skipping the deposit step"));
}

// The hotbar is checked after each pego, so the deposit comes straight after P2, the one that
// yields, and before P3 is even looked up. The drop off is looked up once, at the start.
TEST_F(StationTasks, CombinedPegoDepositsOnlyWhatYields) {
    yields = {"P2"};
    stations::combined_pego_station("a+b+c", {"P1", "P2", "P3"}).execute();
    EXPECT_EQ(calls, (std::vector<std::string>{"check_state", "lookup drop off", "lookup P1", "teleport P1", "pego_pickup P1",
                                               "lookup P2", "teleport P2", "pego_pickup P2", "teleport drop off",
                                               "deposit_all drop off", "lookup P3", "teleport P3", "pego_pickup P3"}));
}

// The hotbar box runs past the bottom of the screen at both built-in sizes.
TEST_F(StationTasks, TheHotbarIsSeenThoughItsBoxLeavesTheScreen) {
    struct row {
        int width, height;
        int icon_y;       // where the crystal icon lies, in the visible rows
        int black_from;   // first row of the box below the screen
        int box_rows;
    };
    // At 1440 rows the box has 190 rows on the screen and 60 below it, 250 in all, so it starts at
    // row 1250 and the icon at 1300 lies 50 rows into it. At 1080 it is 143 and 44, 187 in all,
    // starting at row 937 with the icon 38 rows in.
    for (const row r : {row{2560, 1440, 1300, 190, 250}, row{1920, 1080, 975, 143, 187}}) {
        SCOPED_TRACE(r.height);
        // The geometry used by the bot and the monitor of the simulated desktop have to change
        // together, because the box follows from the first and the picture is taken from the
        // second.
        source::utility::screen::testing::set_geometry(r.width, r.height);
        desk->set_monitors({platform::monitor{0, 0, r.width, r.height}});
        const std::string folder = "assets/icons" + std::to_string(r.height);
        fs::create_directories(folder);
        const cv::Mat icon = icon_picture({"crystal_in_hotbar", 0, 0, 90, 45, 26});
        cv::imwrite(folder + "/crystal_in_hotbar.png", icon);
        // The picture is drawn and written anew for each size, so a template cached earlier must
        // not be matched in its place.
        tpl::pipeline::clear_template_cache();
        // Captured by reference in the screen source, so flipping it later changes the next frame
        // without installing a new source.
        bool drawn = true;
        desk->set_screen_source([&](const platform::fake::desktop&) {
            auto frame = std::make_shared<platform::image>(r.width, r.height);
            frame->fill_rect(0, 0, r.width, r.height, 90, 90, 90);
            if (drawn) {
                for (int y = 0; y < icon.rows; ++y)
                    for (int x = 0; x < icon.cols; ++x) {
                        const auto& c = icon.at<cv::Vec3b>(y, x);
                        frame->fill_rect(800 + x, r.icon_y + y, 1, 1, c[0], c[1], c[2]);
                    }
            }
            return std::shared_ptr<const platform::image>(frame);
        });

        const cv::Rect box = tpl::region_box("crystal_in_hotbar");
        const cv::Mat shot = source::utility::screen::get_screen_roi(box.x, box.y, box.width, box.height);
        ASSERT_EQ(shot.rows, r.box_rows);
        // The rows below the screen come back as opaque black and the box keeps its full height.
        // At 1440, row 189 is the last one with the grey of the frame and row 190 the first black
        // one.
        EXPECT_EQ(shot.at<cv::Vec4b>(r.black_from, 10), cv::Vec4b(0, 0, 0, 255));
        EXPECT_EQ(shot.at<cv::Vec4b>(r.box_rows - 1, 10), cv::Vec4b(0, 0, 0, 255));
        EXPECT_EQ(shot.at<cv::Vec4b>(r.black_from - 1, 10), cv::Vec4b(90, 90, 90, 255));
        // the platform still refuses the box as asked
        EXPECT_THROW(platform::capture_region(box.x, box.y, box.width, box.height), std::exception);

        for (const bool shown : {true, false}) {
            drawn = shown;
            calls.clear();
            yields = {"none"};  // the recorder draws nothing: the frame above decides
            station_seams::services s = recorders();
            // Replaces the recorder that sets the crystal state itself. Otherwise the result would
            // come from `yields` and not from finding the icon in the frame.
            s.pego_pickup = [this](const record& p) { calls.push_back("pego_pickup " + *p.name); };
            station_seams::install(s);
            stations::pego_station("pego 1", "P1", 1800).execute();
            // The last call tells the outcome: with the icon found the run goes on to the deposit,
            // without it the run stops at the pickup.
            EXPECT_EQ(calls.back(), shown ? "deposit_all drop off" : "pego_pickup P1");
        }
    }
    // a box with no pixel on the screen is still an error
    EXPECT_THROW(source::utility::screen::get_screen_roi(2000, 1100, 50, 50), std::exception);
}

// Outside the pod the task resets, travels to the bed and tries to enter. Inside it only checks
// the connection, and opens the tribe log when that check reports a disconnect.
TEST_F(StationTasks, Render) {
    struct row {
        const char* what;
        bool in_pod;
        bool pod_takes;
        bool disconnected;
        std::vector<std::string> calls;
    };
    // Both outcomes of the entry expect this same list: the inventory is emptied and the tribe log
    // opened even when the pod did not take the character.
    const std::vector<std::string> entry = {"reset_state", "teleport render bed", "enter_tekpod", "inventory.open",
                                            "inventory.drop_all_inv", "inventory.close", "tribelog.open"};
    const std::vector<row> rows = {
        {"pod entered", false, true, false, entry},
        {"entry failed", false, false, false, entry},
        {"in the pod, rejoined", true, true, true, {"check_disconnected", "tribelog.open"}},
        {"in the pod, connected", true, true, false, {"check_disconnected"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        calls.clear();
        logs::clear_captured_records();
        desk->clear_events();
        // Lowered before each row, so the check below proves that every branch raises it,
        // including the one that does nothing else.
        stations::berry_station = false;
        in_pod = r.in_pod;
        pod_takes = r.pod_takes;
        disconnected = r.disconnected;
        stations::render_station().execute();
        EXPECT_EQ(calls, r.calls);
        EXPECT_TRUE(stations::berry_station);
        EXPECT_EQ(messages(logs::DEBUG_LEVEL, "execute"),
                  r.in_pod ? std::vector<std::string>{}
                           : std::vector<std::string>{"render flagFalse we are trying to get into the pod now"});
        if (r.in_pod && !r.disconnected) {
            // Connected and in the pod, the task leaves no trace on the desktop, not even a sleep.
            EXPECT_TRUE(desk->events().empty());
        }
    }
}

// The snail task sets its side before it travels, so the teleport already carries "left", unlike
// the first teleport to a room. It goes to its deposit station by plain name, without a lookup,
// and height_ele arrives as the argument of the deposit.
TEST_F(StationTasks, OtherTasks) {
    use_settings({{"height_ele", 3}, {"lab", "lab 2"}});
    stations::snail_pheonix("snail", "S1", "left", "depo").execute();
    EXPECT_EQ(calls, (std::vector<std::string>{"lookup S1", "check_state", "teleport S1 left", "collection S1 left",
                                               "teleport depo", "dedi_deposit 3"}));

    // The need for megalabs decides only about the teleport to the lab. Crafting and depositing
    // run either way.
    for (const bool needed : {true, false}) {
        calls.clear();
        megalabs = needed;
        stations::industry_station().execute();
        std::vector<std::string> expected = {"check_state"};
        if (needed) expected.push_back("teleport lab 2");
        expected.push_back("craft_and_deposit");
        EXPECT_EQ(calls, expected);
    }
}

// A pause is one single sleep spent in the pod. The lag_offset of 2.0 is set to show that the
// length is taken as given, so 125 stays 125 and does not become 250.
TEST_F(StationTasks, Pause) {
    use_settings({{"lag_offset", 2.0}});
    for (const double seconds : {0.0, 125.0, 9007199254740992.0}) {  // up to 2^53 s
        SCOPED_TRACE(seconds);
        calls.clear();
        desk->clear_events();
        const double start = desk->now();
        stations::pause(seconds).execute();
        EXPECT_EQ(calls, (std::vector<std::string>{"check_state", "teleport render bed", "enter_tekpod", "leave_tekpod"}));
        EXPECT_THAT(sleeps(), ElementsAre(seconds));  // not scaled
        // Above 2^53 neighbouring doubles are 2 apart, so adding that many seconds to the clock
        // cannot be exact. The tolerance of 4 covers this.
        EXPECT_NEAR(desk->now() - start, seconds, 4);  // the clock's own rounding that far out
    }
    // Negative, NaN and infinite lengths are refused before the first service call, so the
    // character is not moved for a pause that cannot run. The message has to contain the bad
    // value.
    for (const double bad : {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        calls.clear();
        desk->clear_events();
        try {
            stations::pause(bad).execute();
            // Reached only when execute() returned normally. It records the failure without
            // leaving the test, so the checks after the handler still run.
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(common::float_text(bad)), std::string::npos) << e.what();
        }
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(desk->events().empty());
    }
}

TEST_F(StationTasks, TheNotBuiltRoutinesSaySo) {
    // Takes the fixture's recorders out again, so the calls below reach the default services.
    station_seams::restore_defaults();
    const auto& s = station_seams::current();
    record r;
    r.name = "x";
    s.pego_pickup(r);
    s.collection(r);
    s.drop_off(r);
    s.drop_off_nocrop(r);
    s.y_trap_harvest();
    s.berry_station();
    s.iguanadon(r);
    s.y_trap_execute_all();
    s.deposit_all(r);
    s.dedi_deposit(3);
    // This default warns like the others and also has to return an answer. With false, a task
    // built on it makes no trip to the lab.
    EXPECT_FALSE(s.megalabs_needed());
    s.craft_and_deposit();
    const auto warnings = messages(logs::WARNING_LEVEL);
    // One warning for each of the twelve calls above. It is an ASSERT because warnings[0] is read
    // further down.
    ASSERT_EQ(warnings.size(), 12u);
    for (const auto& w : warnings) EXPECT_NE(w.find("not built yet"), std::string::npos) << w;
    EXPECT_EQ(warnings[0], "pego.pego_pickup is not built yet: nothing was done");
    EXPECT_TRUE(desk->events().empty());
}

// The real scheduler and task list, the services recording which task called them.
TEST_F(StationTasks, TheSchedulerRunsTheListInOrder) {
    use_settings({{"polymer_enabled", true}});
    engine_test::write_file("json_files/pego.json",
                            R"([{"name": "pego 1", "teleporter": "P1", "delay": 1800},
                                {"name": "pego 2", "teleporter": "P2", "delay": 1800}])");
    engine_test::write_file("json_files/dudez.json",
                            R"([{"name": "A", "teleporter": "T1", "side": "right", "resource_type": "element"},
                                {"name": "snail", "teleporter": "S1", "side": "left", "resource_type": "collect",
                                 "depo_tp": "depo"}])");
    source::task_manager::task_scheduler scheduler;
    std::vector<std::string> ran;
    bool paused = false;
    auto s = recorders();
    // A task calls several services, so repeats in a row are folded into one entry. `ran`
    // therefore lists the tasks by their turns and not by their calls.
    const auto note_task = [&] {
        const std::string task = scheduler.running_task_name.value_or("?");
        if (ran.empty() || ran.back() != task) ran.push_back(task);
    };
    s.check_state = [&] {
        note_task();
        // Adds the pause once, while pego 2 is running. It must then run ahead of the tasks that
        // were already waiting at later levels.
        if (!paused && scheduler.running_task_name == "pego 2") {
            paused = true;
            scheduler.add_task(std::make_shared<stations::pause>(10));  // from another thread in the program
        }
    };
    s.render_flag = [&] {
        // The render task does not call check_state, so it has to be noted here to appear in the
        // list at all.
        note_task();
        platform::sleep(200);  // a long render run
        return false;
    };
    station_seams::install(s);
    for (const auto& task : task_manager::build_task_list()) scheduler.add_task(task);
    const double start = platform::time_now();
    // Seven passes for seven tasks: six from the list and the pause added on the way.
    for (int pass = 0; pass < 7; ++pass) scheduler.run_once();

    // by level (pego 2, pause 1, dudez 3, collection and industry 4, render 8), then list order
    EXPECT_EQ(ran, (std::vector<std::string>{"pego 1", "pego 2", "pause", "A", "snail", "industry", "render bed"}));
    // Looks through what is still queued: the render task has to be back with a new time, while
    // the pause runs once and must not return. The -1 makes the check below fail if the render
    // task is missing.
    double render_due = -1;
    bool pause_queued = false;
    for (const auto& e : scheduler.waiting_queue.queue) {
        if (e.task->name == "render bed") render_due = e.execution_time;
        pause_queued = pause_queued || e.task->name == "pause";
    }
    EXPECT_FALSE(pause_queued);
    // planned at the start, but the run ended later than 90 s after that: 90 s after its end
    EXPECT_NEAR(render_due, platform::time_now() + 90, 1e-6);
    EXPECT_GT(platform::time_now() - start, 90);
}

// The counterpart to the long run above. The run ends 10 seconds after it starts, well before the
// planned time plus 90, so the next time is counted from the plan and the run's own length does
// not push it back.
TEST_F(StationTasks, AShortRenderRunIsDueNinetySecondsAfterItsPlannedTime) {
    source::task_manager::task_scheduler scheduler;
    auto s = recorders();
    s.render_flag = [] {
        platform::sleep(10);
        return true;
    };
    station_seams::install(s);
    auto render = std::make_shared<stations::render_station>();
    scheduler.add_task(render);
    // Read before the run, because afterwards the queue holds the entry with its new time.
    const double planned = scheduler.waiting_queue.queue.front().execution_time;
    scheduler.run_once();
    ASSERT_EQ(scheduler.waiting_queue.queue.size(), 1u);
    EXPECT_DOUBLE_EQ(scheduler.waiting_queue.queue.front().execution_time, planned + 90);
}

}  // namespace
}  // namespace game_test
