/*
 * Runs the dudez visits against scripted services and compares the journal of calls they leave. A
 * test sets outcomes with answer(), makes one visit through a dudez function, then reads the
 * journal whole or filtered by only(), count() and count_prefix(). The journal and the scripted
 * answers outlive a single visit, so the table loops that compare journals clear the one and
 * script the other again for each row. The face angle tests go through a JSON file on disk
 * instead, and the visit without a crop plot depends on that same file.
 */
#include "source/dudez_bot/dudez.hpp"

#include "source/dudez_bot/profile_files.hpp"
#include "source/utility/screen.hpp"
#include "visit_services.hpp"

namespace visit_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace dudez = source::dudez_bot::dudez;
using source::dudez_bot::profile_files::profile_file_error;

// Prefixes that only() picks out, so "turn_right" also keeps "turn_right 40". A view change
// journaled under another name would slip past the turn comparisons below until it is listed here.
const std::vector<std::string> TURNS = {"turn_right", "turn_left", "turn_to", "turn_up", "turn_down", "zero", "set_yaw"};

class DropOff : public visit_fixture {
protected:
    // A visit where everything opens at once and the character is not over-full.
    void smooth() {
        // A plain bool answers every time it is asked, while a braced list is used up in turn
        // before the value after it takes over.
        answer("is_open", true);
        answer("await slot_capped", false);
        answer("await crop_plot", true);
        // Because the list is used up by one visit, smooth() has to run again before the next one,
        // or the check at the plot would get false.
        answer("check crop_plot", {true}, false);  // seen at the plot, gone after the turn back
    }
};

// Only the exact text "right" turns by positive angles; "Right" goes the same way as "left". A
// left visit uses the same calls with negative angles, and each path cancels out: 40 + 90 - 90 -
// 40 = 0.
TEST_F(DropOff, TurnsBySide) {
    struct row {
        const char* side;
        std::vector<std::string> turns;
    };
    const std::vector<row> rows = {
        {"right", {"turn_right 40", "turn_right 90", "turn_left 90", "turn_left 40"}},
        {"left", {"turn_right -40", "turn_right -90", "turn_left -90", "turn_left -40"}},
        {"Right", {"turn_right -40", "turn_right -90", "turn_left -90", "turn_left -40"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.side);
        journal.clear();
        smooth();
        dudez::drop_off(station("dudez 1", 30, r.side));
        EXPECT_EQ(only(TURNS), r.turns);
        // Seeds are given before pellets, and the dudez itself is not searched, which happens only
        // with seeds_230 on.
        EXPECT_EQ(only({"search_in_inventory", "search_in_object"}),
                  (std::vector<std::string>{"search_in_inventory seed", "search_in_inventory pell"}));
        EXPECT_EQ(count("key DropItem"), 0);
        EXPECT_EQ(count_prefix("DEBUG"), 0);
    }
}

// Pins the full order of one visit, waits included, with lag_offset at 2. Sleeps are compared as
// text, so a changed wait fails here even when the calls around it stay the same.
TEST_F(DropOff, WholeVisitInOrder) {
    smooth();
    use_settings({{"lag_offset", 2.0}});
    dudez::drop_off(station("dudez 1", 30, "right"));
    EXPECT_EQ(journal,
              (std::vector<std::string>{
                  "turn_right 40", "sleep 0.4", "inventory.open", "is_open true",  // the dudez
                  "is_open true", "transfer_all_from", "await budget 1", "await slot_capped false",
                  "player_inventory.close", "sleep 0.4", "turn_right 90", "sleep 0.6", "inventory.open",  // the plot
                  "await budget 2", "await crop_plot true", "check crop_plot true", "transfer_all_from", "sleep 0.4",
                  "transfer_all_inventory", "sleep 0.4", "inventory.close", "sleep 0.4",
                  "turn_left 90", "sleep 0.4", "inventory.open", "check crop_plot false",  // back
                  "is_open true", "search_in_inventory seed", "sleep 0.4", "transfer_all_inventory", "sleep 0.4",
                  "search_in_inventory pell", "sleep 0.4", "transfer_all_inventory", "sleep 0.4",
                  "inventory.close", "sleep 0.4", "turn_left 40"}));
}

// When the slot cap shows, items are dropped before the plot is served. Finding pellets keeps the
// usual turns; finding none adds a turn of 180 and back before the plot, which still cancels out:
// 40 + 180 - 180 + 90 - 90 - 40 = 0.
TEST_F(DropOff, OverFull) {
    struct row {
        const char* what;
        bool pellets;
        std::vector<std::string> turns;
    };
    const std::vector<row> rows = {
        {"with pellets", true, {"turn_right 40", "turn_right 90", "turn_left 90", "turn_left 40"}},
        {"without pellets", false,
         {"turn_right 40", "turn_right 180", "turn_left 180", "turn_right 90", "turn_left 90", "turn_left 40"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        journal.clear();
        smooth();
        // Must follow smooth(), which scripts the same test as false; the later answer is the one
        // that counts.
        answer("await slot_capped", true);
        answer("await snow_owl_pellet", r.pellets);
        dudez::drop_off(station("dudez 1", 30, "right"));
        EXPECT_EQ(only(TURNS), r.turns);
        EXPECT_EQ(count("click 280 385"), 1);
        // Each of the eight drops has its own move to the slot, while the click there happens
        // once, before the first drop.
        EXPECT_EQ(count("move 280 385"), 8);
        EXPECT_EQ(count("key DropItem"), 8);
        // Being overcapped is logged in both rows; the warning about seeds belongs to the row
        // without pellets alone.
        std::vector<std::string> records = {"DEBUG drop_off: player is overcapped"};
        if (!r.pellets) records.push_back("WARNING drop_off: DUDEZ is full of seeds");
        EXPECT_EQ(only({"DEBUG", "WARNING"}), records);
        // the drops, each after a move there; seeds are dropped from the reopened, filtered inventory
        std::vector<std::string> drops = {"drop_all_obj", "search_in_inventory pell"};
        if (!r.pellets) {
            drops.insert(drops.end(), {"player_inventory.close", "player_inventory.open", "search_in_inventory seed"});
        }
        drops.push_back("click 280 385");
        for (int i = 0; i < 8; ++i) drops.insert(drops.end(), {"move 280 385", "key DropItem"});
        drops.push_back("player_inventory.close");
        // Guards the resize below, which would pad a shorter list with empty strings. The list
        // needs 20 entries with pellets (2 + 1 + 16 + 1) and 23 without, where closing, reopening
        // and searching for seed add three.
        EXPECT_EQ(only({"drop_all_obj", "search_in_inventory", "player_inventory", "click", "move", "key"}).size() >= drops.size(),
                  true);
        // The same visit goes on to search and close inventories after the drops, so the filtered
        // journal is longer and only its beginning is compared.
        auto part = only({"drop_all_obj", "search_in_inventory", "player_inventory", "click", "move", "key"});
        part.resize(drops.size());
        EXPECT_EQ(part, drops);
    }
}

// Covers both repairs in one visit. After the failed wait the view is zeroed, set to the station's
// yaw of 30 and turned by -130, which is -40 and -90 in one step. After the way back the plot
// still shows, so the turn of -90 is taken as not done and sent again; the angles therefore do not
// cancel out here.
TEST_F(DropOff, CropPlotRetryAndCorrection) {
    smooth();
    // Makes every wait for the plot fail, so the retry is judged by the check scripted next.
    answer("await crop_plot", false);
    answer("check crop_plot", {true, true}, false);  // at the plot after its retry; still there after the turn back
    dudez::drop_off(station("dudez 1", 30, "left"));
    EXPECT_EQ(only(TURNS), (std::vector<std::string>{"turn_right -40", "turn_right -90", "zero", "set_yaw 30",
                                                     "turn_right -130", "turn_left -90", "turn_left -90", "turn_left -40"}));
    // Whole lines are compared, so the side, the station name with "tp" joined to it and the
    // wording are all part of what is expected.
    EXPECT_EQ(only({"WARNING", "DEBUG"}),
              (std::vector<std::string>{"WARNING drop_off: the left crop plot at dudez 1tp failed to open retrying now",
                                        "DEBUG drop_off: failed to turn away from the crop plot retrying now"}));
    EXPECT_EQ(count("inventory.open"), 5);  // dudez, plot, plot again, back, back again
}

// With seeds_230 on, an extra round comes before the usual seed and pell: seed is given once, then
// the dudez is searched for pell and drop_all_obj is called. The plot's turn in between leaves no
// search in this list.
TEST_F(DropOff, Seeds230) {
    smooth();
    use_settings({{"seeds_230", true}});
    dudez::drop_off(station("dudez 1", 30, "right"));
    EXPECT_EQ(only({"search_in_inventory", "search_in_object", "drop_all_obj"}),
              (std::vector<std::string>{"search_in_inventory seed", "search_in_object pell", "drop_all_obj",
                                        "search_in_inventory seed", "search_in_inventory pell"}));
    EXPECT_EQ(count("transfer_all_inventory"), 4);  // the plot, then seed, seed, pell
}

// A dudez that never opens leads to one recovery request, yet the visit carries on to the end
// instead of returning early.
TEST_F(DropOff, NeverOpenedStillServesThePlotAndGivesNothing) {
    answer("is_open", false);
    answer("await crop_plot", true);
    // In the full visit above, the plot's transfers follow a true answer to this check; with
    // false, the transfer counts below can be zero for the whole visit.
    answer("check crop_plot", false);
    dudez::drop_off(station("dudez 1", 30, "right"));
    EXPECT_EQ(count_prefix("force_recovery"), 1);
    EXPECT_EQ(count("transfer_all_from"), 0);
    EXPECT_EQ(count("transfer_all_inventory"), 0);
    // The last turn still undoes the first one of 40, so a failed visit leaves the view where it
    // began.
    EXPECT_EQ(journal.back(), "turn_left 40");
}

// Checks the score each icon must reach and whether its test goes through the bright-colour mask.
// The scripted visit answers yes to every icon, which leaves the score alone to turn a test down.
TEST_F(DropOff, Thresholds) {
    struct row {
        const char* item;
        double threshold;
        bool unmasked;  // looked for without the bright-colour mask
    };
    const std::vector<row> rows = {
        {"slot_capped", 0.7, true}, {"snow_owl_pellet", 0.5, true}, {"crop_plot", 0.7, false}};
    for (const auto& r : rows) {
        expect_threshold(r.item, r.threshold, r.unmasked, [this] {
            answer("is_open", true);
            for (const char* test : {"await slot_capped", "await snow_owl_pellet", "await crop_plot", "check crop_plot"}) {
                answer(test, true);
            }
            dudez::drop_off(station("dudez 1", 30, "right"));
        });
    }
}

class DudezFace : public visit_fixture {
protected:
    // Writes the text as it stands, without parsing it, so that broken JSON and stray bytes can be
    // tried too.
    void deposit_angles(const std::string& text) { ::engine_test::write_file("json_files/deposit_angles_official.json", text); }
};

// Each side falls back on its own: a file with only the right face replaces {-36.85, 0} and leaves
// the left at {-137.97, 7.91}. A blank file counts as no file, even with a non-breaking space in
// it. The number of angles is not checked on loading, so three come back as three.
TEST_F(DudezFace, Table) {
    struct row {
        const char* what;
        const char* file;  // nullptr: none
        std::vector<double> right, left;
    };
    const std::vector<row> rows = {
        {"no file", nullptr, {-36.85, 0}, {-137.97, 7.91}},
        {"blank", " \n\t\u00a0", {-36.85, 0}, {-137.97, 7.91}},
        {"right only", R"({"dudez_face_right": [-52.44, 2.2]})", {-52.44, 2.2}, {-137.97, 7.91}},
        {"three numbers", R"({"dudez_face_left": [1, 2, 3]})", {-36.85, 0}, {1, 2, 3}},
        {"other keys", R"({"dudez_seed_dedi": [1, 2]})", {-36.85, 0}, {-137.97, 7.91}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Without this, a row with no file would read the one left by an earlier row.
        std::filesystem::remove("json_files/deposit_angles_official.json");
        if (r.file) deposit_angles(r.file);
        const auto face = dudez::load_dudez_face();
        EXPECT_EQ(face.right, r.right);
        EXPECT_EQ(face.left, r.left);
        // Falling back because of a missing file, a blank one or an absent key is normal and is
        // not logged as a warning.
        EXPECT_EQ(count_prefix("WARNING"), 0);
    }
}

// A file that parses but holds the wrong kind of value throws instead of falling back. An explicit
// null is an error as well, unlike an absent key, and true is not accepted as a number.
TEST_F(DudezFace, Errors) {
    struct row {
        const char* what;
        const char* file;
        const char* names;
    };
    const std::vector<row> rows = {
        {"top-level array", "[[-52.44, 2.2]]", "not an object"},
        {"a text value", R"({"dudez_face_right": "-52"})", "dudez_face_right"},
        {"a text angle", R"({"dudez_face_right": ["-52", 2]})", "dudez_face_right"},
        {"an object value", R"({"dudez_face_left": {"a": 1}})", "dudez_face_left"},
        {"a number value", R"({"dudez_face_left": 5})", "dudez_face_left"},
        {"null", R"({"dudez_face_left": null})", "dudez_face_left"},
        {"a boolean angle", R"({"dudez_face_left": [true, 1]})", "dudez_face_left"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        deposit_angles(r.file);
        // Caught by hand because the message matters: it has to name the file and the offending
        // key, or say that the top level is not an object.
        try {
            (void)dudez::load_dudez_face();
            ADD_FAILURE() << "no error";
        } catch (const profile_file_error& e) {
            EXPECT_THAT(e.what(), HasSubstr("deposit_angles_official.json"));
            EXPECT_THAT(e.what(), HasSubstr(r.names));
        }
    }
}

// A syntax error, here a missing closing brace, is milder than a wrong value: the built-in angles
// are used and one warning covers all three loads of the unchanged file.
TEST_F(DudezFace, BrokenFileWarnedOnceUntilItChanges) {
    deposit_angles("{\"dudez_face_right\": [1, 2]");
    for (int i = 0; i < 3; ++i) {
        const auto face = dudez::load_dudez_face();
        EXPECT_EQ(face.right, (std::vector<double>{-36.85, 0}));
    }
    // An ASSERT, since the next statement reads the first warning and needs it to exist.
    ASSERT_EQ(count_prefix("WARNING"), 1);
    EXPECT_THAT(only({"WARNING"})[0], HasSubstr("not valid JSON, the built-in dudez angles are used until it is mended: "
                                                  "json_files/deposit_angles_official.json"));
    deposit_angles("{\"dudez_face_right\": [1, 2] ,");  // another size: changed
    (void)dudez::load_dudez_face();
    EXPECT_EQ(count_prefix("WARNING"), 2);
}

// The byte 0xff never occurs in UTF-8. It sits under a key that is not a face, yet the whole file
// is refused, and by an exception instead of the warning that a syntax error gets.
TEST_F(DudezFace, NotUtf8IsAnError) {
    deposit_angles("{\"dudez_face_right\": [1, 2], \"x\": \"\xff\"}");
    EXPECT_THROW((void)dudez::load_dudez_face(), profile_file_error);
    EXPECT_EQ(count_prefix("WARNING"), 0);
}

class NoCrop : public visit_fixture {};

// With no file, the visit faces the built-in right angles. It turns back to the station_yaw
// setting, 12.5, and not to the station's own yaw of 30.
TEST_F(NoCrop, WholeVisit) {
    use_settings({{"station_yaw", 12.5}});
    answer("is_open", true);
    dudez::drop_off_nocrop(station("dudez 1", 30, "right"));
    EXPECT_EQ(journal, (std::vector<std::string>{"turn_to -36.85 0", "sleep 0.2", "inventory.open", "is_open true",
                                                 "is_open true", "transfer_all_from", "search_in_inventory y trap",
                                                 "sleep 0.2", "transfer_all_inventory", "inventory.close", "sleep 0.2",
                                                 "turn_to 12.5 0"}));
}

// Unlike drop_off, this visit accepts no side but the exact "right" or "left", and a face needs
// exactly two angles. A face of one or three numbers loads without error and is refused here.
TEST_F(NoCrop, RefusedBeforeAnyInput) {
    struct row {
        const char* what;
        const char* side;
        const char* file;
    };
    const std::vector<row> rows = {
        {"Right", "Right", nullptr},
        {"empty side", "", nullptr},
        {"three values", "right", R"({"dudez_face_right": [1, 2, 3]})"},
        {"one value", "left", R"({"dudez_face_left": [1]})"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        journal.clear();
        std::filesystem::remove("json_files/deposit_angles_official.json");
        if (r.file) ::engine_test::write_file("json_files/deposit_angles_official.json", r.file);
        EXPECT_THROW(dudez::drop_off_nocrop(station("dudez 1", 30, r.side)), std::invalid_argument);
        // An empty journal shows that the refusal comes before the first turn or sleep.
        EXPECT_TRUE(journal.empty());
    }
}

// Eight openings are the first try plus seven retries, with one DEBUG line for each retry. After
// the recovery request the visit still closes the inventory and turns back, to 0 as station_yaw is
// not set here.
TEST_F(NoCrop, NeverOpened) {
    answer("is_open", false);
    dudez::drop_off_nocrop(station("dudez 1", 30, "left"));
    EXPECT_EQ(count("inventory.open"), 8);
    EXPECT_EQ(count_prefix("DEBUG"), 7);
    EXPECT_EQ(count("force_recovery the left dudez at dudez 1 could not be accessed after 7 attempts"), 1);
    EXPECT_EQ(count("transfer_all_from"), 0);
    EXPECT_EQ(count("transfer_all_inventory"), 0);
    const std::vector<std::string> end(journal.end() - 3, journal.end());
    EXPECT_EQ(end, (std::vector<std::string>{"inventory.close", "sleep 0.2", "turn_to 0 0"}));
}

class Collection : public visit_fixture {};

// Only "right" turns by 40; an empty or differently written side turns by -40. The way back
// repeats the same number with turn_left, so the two cancel out for both signs.
TEST_F(Collection, SidesAndVisit) {
    struct row {
        const char* side;
        const char* out;
        const char* back;
    };
    for (const row r : {row{"right", "turn_right 40", "turn_left 40"}, row{"left", "turn_right -40", "turn_left -40"},
                        row{"", "turn_right -40", "turn_left -40"}, row{"Right", "turn_right -40", "turn_left -40"}}) {
        SCOPED_TRACE(r.side);
        journal.clear();
        answer("is_open", true);
        dudez::collection(station("snail", 30, r.side));
        EXPECT_EQ(journal, (std::vector<std::string>{r.out, "sleep 0.2", "inventory.open", "is_open true", "is_open true",
                                                     "transfer_all_from", "inventory.close", r.back}));
    }
}

TEST_F(Collection, RetryLinesShowTheSideAsHeld) {
    // The first check fails and later ones succeed, which gives exactly one retry line, numbered 1
    // of 7.
    answer("is_open", {false}, true);
    dudez::collection(station("snail", 30, "Right"));
    EXPECT_EQ(only({"DEBUG"}),
              (std::vector<std::string>{"DEBUG collection: the Right dudez at snail could not be accessed retrying 1 / 7"}));
}

class YTrapBot : public visit_fixture {};

// Checks the room's turns, its transfer total and both ends of the journal, since the whole
// journal would be too long to list.
TEST_F(YTrapBot, RoomRoutine) {
    use_settings({{"lag_offset", 2.0}});
    answer("check crop_plot", true);
    answer("slot crop_seed_found", true);
    dudez::y_trap_harvest();
    // The angle is part of this filter, so turns down by another angle would not appear in the
    // list.
    EXPECT_EQ(only({"turn_right", "turn_down 80"}),
              (std::vector<std::string>{"turn_right 180", "turn_right 90", "turn_right 90", "turn_right 90", "turn_right 90",
                                        "turn_down 80"}));
    EXPECT_EQ(count("search_in_inventory y"), 1);
    EXPECT_EQ(count("transfer_all_inventory"), 24 + 2);  // each plot, then the two in a row
    const std::vector<std::string> first(journal.begin(), journal.begin() + 8);
    EXPECT_EQ(first, (std::vector<std::string>{"get_yaw_pitch", "sleep 0.4", "turn_right 180", "sleep 0.4",
                                               "inventory.open", "transfer_all_from", "inventory.close", "sleep 0.4"}));
    // The last stop searches for y and transfers twice in a row; these are the two transfers added
    // to the 24 above.
    const std::vector<std::string> last(journal.end() - 10, journal.end());
    EXPECT_EQ(last, (std::vector<std::string>{"turn_right 90", "sleep 0.4", "inventory.open", "search_in_inventory y",
                                              "transfer_all_inventory", "transfer_all_inventory", "inventory.close",
                                              "sleep 0.4", "turn_down 80", "sleep 0.4"}));
}

}  // namespace
}  // namespace visit_test

namespace visit_test {
namespace {

// Reuses smooth() to check where the drops are clicked at two screen sizes. The forced screen
// geometry is shared by the whole process, so it is reset after the test; otherwise later tests
// would work with the last size set here.
class DropPoint : public DropOff {
protected:
    void TearDown() override {
        source::utility::screen::testing::reset();
        DropOff::TearDown();
    }
};

// The click-point table scaled to the screen, the offsets added unscaled.
TEST_F(DropPoint, ScaledClickPointsPlusFixedOffsets) {
    auto services = scripted();
    services.get_pixel_loc = {};  // the real table
    visit_seams::install(services);
    struct row {
        int width, height;
        std::string point;
    };
    // The two sizes tell scaled and fixed parts apart. At 1920 the scale is 0.75, and 280 scaled
    // as a whole would give 210, not 222. A table value of 232 with an offset of 48 fits both: 232
    // + 48 = 280 and 174 + 48 = 222.
    for (const row& r : {row{2560, 1440, "280 385"}, row{1920, 1080, "222 306"}}) {
        SCOPED_TRACE(r.point);
        journal.clear();
        source::utility::screen::testing::set_geometry(r.width, r.height);
        smooth();
        answer("await slot_capped", true);
        answer("await snow_owl_pellet", true);
        dudez::drop_off(station("dudez 1", 30, "right"));
        EXPECT_EQ(count("click " + r.point), 1);
        EXPECT_EQ(count("move " + r.point), 8);
    }
}

}  // namespace
}  // namespace visit_test
