/*
 * Drives the deposit routines against a simulated game and compares what they posted, logged and
 * waited for with fixed expectations. A test writes the JSON files a routine reads, scripts which
 * icons appear after which input, calls the routine, and then reads the journal, the captured log
 * records and the current view angles. That state is shared through the fixture, so table tests
 * call fresh() at the start of a row and script the game after it, never before. Files written
 * earlier stay in place across fresh(), which some tests rely on and others undo by hand. The
 * cases climb from single steps (crystals, side stacks, vaults, grinder) to whole runs, where the
 * order of the steps is itself checked.
 */
#include "source/dudez_bot/deposit.hpp"

#include "deposit_world.hpp"
#include "source/utility/variables.hpp"

namespace game_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace deposit = source::dudez_bot::deposit;
namespace dedi = source::dudez_bot::structures::dedi;
namespace utils = source::utility::utils;
using source::ASA::player::player_state::human;
using station = source::ASA::stations::custom_stations::station_metadata;

// Expected error texts are built from this path, so the messages are compared whole, file name
// included.
const std::string ANGLES_PATH = "json_files/deposit_angles_official.json";

// Base for the tests below. Both the setting station_yaw and the drop-off's own yaw are 30, so a
// test that must tell the two apart has to change one of them, as the vault test does with 77.
class Deposit : public deposit_fixture {
protected:
    // The base SetUp has to run first, since the settings are written into the world it prepares.
    void SetUp() override {
        deposit_fixture::SetUp();
        use_settings({{"station_yaw", 30}});
        drop_off.name = "drop off";
        drop_off.yaw = 30;
    }
    // Structure opens begun, from their first press's record.
    int structure_opens() const {
        // One opening may log several attempts. Matching the text up to "1 /" counts the first
        // attempt alone, so retries inside an opening do not raise the number. The spelling in the
        // literal has to equal the logged one, or the count silently stays 0.
        int n = 0;
        for (const auto& m : messages(logs::DEBUG_LEVEL, "open")) n += m.starts_with("trying to open strucuture inventory 1 /") ? 1 : 0;
        return n;
    }
    // A recovery is recognised by its journal entry for entering the tekpod, so the tests that
    // count recoveries install the acting services first.
    int recoveries() const { return count_of("render.enter_tekpod"); }
    station drop_off;
};

// --- crystals ---

TEST_F(Deposit, CrystalsArePressedInWholeCyclesWhileOneShows) {
    // The hotbar icon is tested between cycles of ten keys and not between single keys, so the
    // number of presses is a multiple of ten in each row.
    struct row {
        const char* what;
        bool shown;
        int gone_after_cycle;  // 0: never
        int presses;
    };
    // An icon that never goes away stops the routine after 45 cycles, 45 * 10 = 450 presses; one
    // that goes with the third cycle gives 3 * 10 = 30.
    const row rows[] = {{"none", false, 0, 0}, {"always", true, 0, 450}, {"gone after the third cycle", true, 3, 30}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        fresh();
        game.shown["crystal_in_hotbar"] = r.shown;
        // Key 48 is the last key of a cycle, so hiding the icon on its n-th press means it is gone
        // exactly when cycle n ends.
        if (r.gone_after_cycle > 0) game.on("key 48", "crystal_in_hotbar", false, r.gone_after_cycle);
        deposit::open_crystals();
        const auto keys = journal_of({"key "});
        // Has to be an ASSERT: the loop below indexes keys up to r.presses and would read past the
        // end if there were fewer.
        ASSERT_EQ(static_cast<int>(keys.size()), r.presses);
        for (int i = 0; i < r.presses; ++i) {
            // Slots run 1 to 10 and slot 10 is the key "0". For i = 0 the slot is 1 and the key
            // 49; for i = 9 the slot is 10 and the key 48; i = 10 starts again at 49.
            const int slot = i % 10 + 1;
            ASSERT_EQ(keys[i], "key " + std::to_string(slot == 10 ? 48 : 48 + slot)) << i;
        }
        // Opening crystals is silent and unpaced: it leaves no log record and no wait, whatever
        // the number of cycles.
        EXPECT_TRUE(logs::captured_records().empty());
        EXPECT_TRUE(waits().empty());
    }
}

// --- side stacks ---

TEST_F(Deposit, SideStacksFaceTheFirstRowFromTheConsoleAndTheRestByTurns) {
    // A row is yaw, pitch, crouched. The last row has the number 0 in place of a boolean, and the
    // expectation below shows it is accepted as false.
    write("deposit_angles", R"({"right_dedi_stack": [[10, -5, false], [40, 0, true], [0, 0, 0]],
                                "rear_dedi_stack": [[-150, 20, false]]})");
    deposit::right_dedi_stack_deposit();
    EXPECT_THAT(uses, ElementsAre(use_press{10, -5, false}, use_press{40, 0, true}, use_press{0, 0, false}));
    // One console read for three rows: the first row is aimed from the angles the game reports,
    // the later ones by turning from there.
    EXPECT_EQ(ccc_reads(), 1);
    EXPECT_FALSE(human.crouched);
    const auto w = waits();
    // Keeps w.end() - 10 inside the vector. The last ten waits are compared in order; whatever
    // came before them is left open.
    ASSERT_GE(w.size(), 10u);
    EXPECT_THAT(std::vector<double>(w.end() - 10, w.end()), ElementsAre(0.3, 0.3, 0.3, 0.1, 0.2, 0.3, 0.3, 0.1, 0.2, 0.3));

    fresh();
    // Reads the file written at the top of the test, which fresh() leaves in place.
    deposit::rear_dedi_stack_deposit();
    EXPECT_THAT(uses, ElementsAre(use_press{-150, 20, false}));
    EXPECT_EQ(ccc_reads(), 1);
}

// Covers what the two stacks accept from the file. They differ on a missing key: without
// 'rear_dedi_stack' the rear stack does nothing, while the right stack requires its key and
// throws.
TEST_F(Deposit, SideStackRowsAndKeys) {
    struct row {
        const char* what;
        std::string text;
        bool right;
        std::string error;  // empty: none
        int uses;
    };
    // Rows of the file are checked one at a time, just before use. In "a short row" the valid row
    // 0 is therefore pressed once before row 1 throws, whereas "a long row" fails at row 0 with no
    // press.
    const std::vector<row> rows = {
        {"right empty", R"({"right_dedi_stack": []})", true, "", 0},
        {"rear absent", R"({"right_dedi_stack": []})", false, "", 0},
        {"right absent", R"({"rear_dedi_stack": []})", true, ANGLES_PATH + ": has no 'right_dedi_stack'", 0},
        {"a short row", R"({"right_dedi_stack": [[1, 2, false], [3, 4]]})", true,
         ANGLES_PATH + ": 'right_dedi_stack' row 1 is not [yaw, pitch, crouched]", 1},
        {"a long row", R"({"right_dedi_stack": [[1, 2, false, 4]]})", true,
         ANGLES_PATH + ": 'right_dedi_stack' row 0 is not [yaw, pitch, crouched]", 0},
        {"a text yaw", R"({"rear_dedi_stack": [["1", 2, false]]})", false,
         ANGLES_PATH + ": 'rear_dedi_stack' row 0: the yaw is not a number", 0},
        {"not a list", R"({"rear_dedi_stack": {"a": 1}})", false, ANGLES_PATH + ": 'rear_dedi_stack' is not a list of rows", 0},
        {"not an object", R"([[1, 2, false]])", true, ANGLES_PATH + ": the top level is not an object", 0},
        {"missing", "", true, ANGLES_PATH + ": the file is missing", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        fresh();
        // The error_code overload does not throw, so a file that cannot be removed does not end
        // the test here.
        std::error_code ec;
        fs::remove(ANGLES_PATH, ec);
        // An empty text leaves the file absent, which is the "missing" case.
        if (!r.text.empty()) write("deposit_angles", r.text);
        // Starts crouched so that the stand-up at the end can be seen even when there are no rows
        // to press.
        human.crouched = true;
        try {
            r.right ? deposit::right_dedi_stack_deposit() : deposit::rear_dedi_stack_deposit();
            // Reached when nothing was thrown, so a row that expects an error fails here instead
            // of passing unnoticed.
            EXPECT_TRUE(r.error.empty());
            EXPECT_FALSE(human.crouched);  // the closing stand-up, also with no rows
        } catch (const dedi::profile_error& e) {
            EXPECT_EQ(std::string(e.what()), r.error);
        }
        EXPECT_EQ(static_cast<int>(uses.size()), r.uses);
    }
}

TEST_F(Deposit, DropUselessClosesWhetherOrNotTheInventoryOpened) {
    // When the inventory does not open, the key press still happens but drop all must not be
    // clicked, since that click would land on the bare game screen.
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        fresh();
        if (opens) game.on("ShowMyInventory", "inventory", true);
        deposit::drop_useless();
        EXPECT_EQ(count_prefix("ShowMyInventory") > 0, true);
        EXPECT_EQ(count_of("click 610 270") > 0, opens);  // drop all
        EXPECT_FALSE(game.is_shown("inventory"));
    }
}

// --- vaults ---

TEST_F(Deposit, VaultsAreServedInFileOrder) {
    // The second vault has no items and gives its own yaw and pitch, which replace the quarter
    // turn of its side. The extra "note" key causes no error.
    write("vaults", R"([{"name": "v1", "side": "left", "items": ["metal", "poly"]},
                        {"name": "v2", "side": "right", "items": [], "yaw": 100, "pitch": -10, "note": 1}])");
    // The icons shown by a structure open once the access_opens queue is empty. Nothing is queued
    // here, so both vaults open at the first try.
    access_default = {"inventory", "vault"};
    drop_off.yaw = 77;  // the absolute way back does not read it
    std::vector<std::pair<double, double>> facing;
    // Notes the view at the moment F goes down, because by the end of the call the routine has
    // turned back and the angles used would be lost.
    game.also = [&](const event& e) {
        if (e.kind == event_kind::post_message && e.msg == utils::WM_KEYDOWN && e.wparam == 'F')
            facing.emplace_back(utils::current_yaw, utils::current_pitch);
    };
    deposit::vaults(drop_off);
    EXPECT_THAT(messages(logs::DEBUG_LEVEL, "vaults"),
                ElementsAre("openening up v1 on the left side to depo['metal', 'poly']", "openening up v2 on the right side to depo[]"));
    // The routine writes the side of the vault it is serving into the station it was given, so the
    // last vault's side remains there afterwards.
    EXPECT_EQ(drop_off.side, "right");
    // The left vault is a quarter turn from 0, hence -90; the second goes to its absolute angles,
    // although its side is "right".
    EXPECT_THAT(facing, ElementsAre(std::pair<double, double>{-90, 0}, std::pair<double, double>{100, -10}));
    EXPECT_DOUBLE_EQ(utils::current_yaw, 30);  // the absolute way back: the station's yaw, level
    EXPECT_DOUBLE_EQ(utils::current_pitch, 0);
    EXPECT_THAT(typed(), HasSubstr("metal"));
    EXPECT_THAT(typed(), HasSubstr("poly"));
    // One close per vault, also for the one with an empty item list.
    EXPECT_EQ(count_of("click 2400 90"), 2);
    EXPECT_TRUE(messages(logs::ERROR_LEVEL).empty());
}

TEST_F(Deposit, AVaultThatDoesNotOpenGetsOneRetry) {
    struct row {
        const char* what;
        // One entry per structure open, each naming the icons that open shows. With no entry and
        // no default, nothing appears.
        std::deque<std::vector<std::string>> opens;
        bool full;
        bool moved;
        int closes;
    };
    // The first attempt needs the vault icon, but the retry is content with an inventory. In the
    // first row neither open shows a vault, yet the metal is moved after the second, and both
    // inventories get closed. A full vault has opened properly, so there is no retry, just one
    // close and no transfer.
    const std::vector<row> rows = {
        {"the retry opens some inventory", {{"inventory"}, {"inventory"}}, false, true, 2},
        {"nothing opens", {}, false, false, 0},
        {"full", {{"inventory", "vault", "vault_full"}}, true, false, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        fresh();
        write("vaults", R"([{"name": "v1", "side": "Right", "items": ["metal"]}])");
        access_opens = r.opens;
        deposit::vaults(drop_off);
        // Both rows that do not show a vault go through the retry, whether or not it succeeds; the
        // row with the full vault does not.
        const bool retried = !r.full;
        EXPECT_EQ(messages(logs::ERROR_LEVEL, "vault_deposit"),
                  retried ? std::vector<std::string>{"Right vault was not opened retrying now "} : std::vector<std::string>{});
        EXPECT_EQ(ccc_reads(), retried ? 2 : 0);  // zero, then the station's yaw
        EXPECT_EQ(messages(logs::INFO_LEVEL, "vault_deposit"),
                  r.full ? std::vector<std::string>{"your vault is full skipping adding items"} : std::vector<std::string>{});
        EXPECT_EQ(typed().find("metal") != std::string::npos, r.moved);
        EXPECT_EQ(count_of("click 2400 90"), r.closes);
        // "Right" is not "right": to the left and back
        EXPECT_DOUBLE_EQ(utils::current_yaw, retried ? 30 : 0);
    }
}

// An entry is checked when its turn comes, not when the file is loaded: the vault before the
// broken one is served completely, and then the error is thrown.
TEST_F(Deposit, VaultEntriesAreCheckedBeforeTheirTurn) {
    const std::string path = "json_files/vaults_official.json";
    struct row {
        const char* what;
        // The text of the entry at index 1, placed after a valid vault. Indexes in the messages
        // count from 0, hence "vault 1".
        std::string second;
        std::string error;
    };
    const std::vector<row> rows = {
        {"no name", R"({"side": "left", "items": []})", path + ": vault 1 has no 'name'"},
        {"no side", R"({"name": "v", "items": []})", path + ": vault 1 has no 'side'"},
        {"no items", R"({"name": "v", "side": "left"})", path + ": vault 1 has no 'items'"},
        {"items a text", R"({"name": "v", "side": "left", "items": "metal"})", path + ": vault 1: 'items' is not a list of texts"},
        {"an item a number", R"({"name": "v", "side": "left", "items": ["a", 1]})", path + ": vault 1: 'items' is not a list of texts"},
        {"side a number", R"({"name": "v", "side": 1, "items": []})", path + ": vault 1: 'side' is not a text"},
        {"a text yaw", R"({"name": "v", "side": "left", "items": [], "yaw": "1", "pitch": 2})", path + ": vault 1: the yaw is not a number"},
        {"not an object", R"(["v"])", path + ": vault 1 is not an object"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        fresh();
        write("vaults", R"([{"name": "v0", "side": "left", "items": []}, )" + r.second + "]");
        access_default = {"inventory", "vault"};
        try {
            deposit::vaults(drop_off);
            ADD_FAILURE() << "no error";
        } catch (const dedi::profile_error& e) {
            EXPECT_EQ(std::string(e.what()), r.error);
        }
        EXPECT_EQ(count_of("AccessInventory"), 1);  // the first vault only
        // The view is back at 0 because the first vault's turn was undone before the second entry
        // was looked at.
        EXPECT_DOUBLE_EQ(utils::current_yaw, 0);
    }
    // An empty list is valid: no input is posted and nothing is logged.
    fresh();
    write("vaults", "[]");
    deposit::vaults(drop_off);
    EXPECT_TRUE(desk->events().empty());
    EXPECT_TRUE(logs::captured_records().empty());
}

// Absolute angles count only as a pair. A null pitch is treated like an absent one, and the lone
// yaw of 100 is ignored.
TEST_F(Deposit, AYawWithoutAPitchTakesTheQuarterTurn) {
    write("vaults", R"([{"name": "v1", "side": "right", "items": [], "yaw": 100, "pitch": null},
                        {"name": "v2", "side": "right", "items": [], "yaw": 100}])");
    access_default = {"inventory", "vault"};
    std::vector<double> facing;
    game.also = [&](const event& e) {
        if (e.kind == event_kind::post_message && e.msg == utils::WM_KEYDOWN && e.wparam == 'F') facing.push_back(utils::current_yaw);
    };
    deposit::vaults(drop_off);
    // Both are 90, not 90 and 180, as the view returns to 0 between the vaults.
    EXPECT_THAT(facing, ElementsAre(90, 90));
}

// --- grinder ---

class Grinder : public Deposit {
protected:
    void SetUp() override {
        Deposit::SetUp();
        recovery_journaled();
        write("deposit_angles", R"({"right_dedi_stack": [], "grinder_deposit": [20, -10], "grinder_collect": [45, 5]})");
        write("dedis", R"([{"dediID": "grindables", "active": false}])");
    }
    // Tests that may reach a recovery or count one call this again after fresh().
    void recovery_journaled() { seams::install(acting_services()); }
    std::vector<std::string> grinder_errors(const std::string& function) const {
        return messages(logs::ERROR_LEVEL, function);
    }
};

// The plain case: the grinder opens at once, so there is no re-aim and no console read, and the
// view stays at the 'grinder_deposit' angles. The transfer comes before the grind click, and the
// close comes last.
TEST_F(Grinder, DepoGrinderTransfersAndGrinds) {
    access_default = {"inventory", "grinder"};
    deposit::depo_grinder(drop_off);
    EXPECT_EQ(structure_opens(), 1);
    const auto clicks = journal_of({"click 1290 1118", "click 2400 90"});
    EXPECT_THAT(clicks, ElementsAre("click 1290 1118", "click 2400 90"));
    EXPECT_EQ(recoveries(), 0);
    EXPECT_DOUBLE_EQ(utils::current_yaw, 20);
    EXPECT_DOUBLE_EQ(utils::current_pitch, -10);
    EXPECT_EQ(ccc_reads(), 0);
    EXPECT_DOUBLE_EQ(waits().back(), 0.2);
}

// The limit counts failed opens that are followed by another try, so a limit of 7 allows 8 opens.
// A grinder that shows on the eighth is still accepted with 7 errors logged; recovery starts only
// if that one fails too. Both callers of the loop must behave alike.
TEST_F(Grinder, TheOpeningLoopTestsAtTheLimit) {
    const std::string error = "couldnt open up the grinder while trying to deposit";
    struct row {
        const char* what;
        int limit;
        int opens_on;  // the structure open that shows the grinder; 0: never
        int errors;
        int opens;
        bool recovery;
    };
    const row rows[] = {
        {"the third open", 7, 3, 2, 3, false},
        {"the eighth open", 7, 8, 7, 8, false},
        {"never", 7, 0, 7, 8, true},
        {"limit 1, never", 1, 0, 1, 2, true},
        {"limit 1, the second open", 1, 2, 1, 2, false},
    };
    for (const bool collect : {false, true}) {
        for (const auto& r : rows) {
            SCOPED_TRACE(::testing::Message() << r.what << (collect ? " in _open_grinder" : " in depo_grinder"));
            fresh();
            recovery_journaled();
            // Queues the opens that fail. With opens_on 3 two entries without a grinder come first
            // and the default supplies the third; for "never" eight are queued and the default has
            // no grinder either.
            for (int i = 1; i < (r.opens_on ? r.opens_on : 9); ++i) access_opens.push_back({"inventory"});
            access_default = r.opens_on ? std::vector<std::string>{"inventory", "grinder"} : std::vector<std::string>{"inventory"};
            bool opened = false;
            if (collect) {
                opened = deposit::_open_grinder(45, 5, r.limit);
            } else {
                deposit::depo_grinder(drop_off, r.limit);
            }
            const char* function = collect ? "_open_grinder" : "depo_grinder";
            // The same error line once per failed try, so the expected list is r.errors copies of
            // it.
            EXPECT_EQ(grinder_errors(function), std::vector<std::string>(r.errors, error));
            EXPECT_EQ(structure_opens(), r.opens);
            EXPECT_EQ(recoveries(), r.recovery ? 1 : 0);
            EXPECT_EQ(ccc_reads(), r.errors);  // each re-aim reads the yaw
            // depo_grinder returns nothing, so its outcome is judged by the grind click further
            // down.
            if (collect) {
                EXPECT_EQ(opened, !r.recovery);
            }
            if (r.recovery) {
                EXPECT_THAT(messages(logs::CRITICAL_LEVEL),
                            ElementsAre(HasSubstr("while trying to deposit we couldnt access grinder after " +
                                                  std::to_string(r.limit) + " attempts")));
            }
            if (!collect) {
                EXPECT_EQ(count_of("click 1290 1118"), r.recovery ? 0 : 1);
            }
        }
    }
}

TEST_F(Grinder, TheGrindClickFollowsTheResolution) {
    // At 1920x1080 the screens are drawn where the table's boxes scale to, from the same images.
    source::utility::screen::testing::set_geometry(1920, 1080);
    fs::create_directories("assets/icons1080");
    const icon_place inventory_at_1080{"inventory", 160, 100, 120, 60, 11};
    const icon_place grinder_at_1080{"grinder", 840, 190, 100, 40, 41};
    // The templates are written at their usual size into the 1080 folder, and the same pictures
    // are drawn on the screen below, so they match pixel for pixel.
    for (const auto& icon : ICONS) cv::imwrite("assets/icons1080/" + std::string(icon.name) + ".png", icon_picture(icon));
    for (const auto& icon : STORAGE_ICONS)
        cv::imwrite("assets/icons1080/" + std::string(icon.name) + ".png", icon_picture(icon));
    // Looked up after the geometry is set, since the close position depends on it. The script
    // below needs that exact click to know when the grinder has closed.
    const int close_x = source::utility::variables::get_pixel_loc("close_inv_x");
    const int close_y = source::utility::variables::get_pixel_loc("close_inv_y");
    const std::string close_click = "click " + std::to_string(close_x) + " " + std::to_string(close_y);
    game.after_note = [&](const std::string& what) {
        if (what == "AccessInventory") game.shown["inventory"] = game.shown["grinder"] = true;
        if (what == close_click) game.shown["inventory"] = game.shown["grinder"] = false;
    };
    // Replaces the usual picture with one that draws just the two icons at their 1080 places, and
    // only while the game says they are shown.
    desk->set_screen_source([&](const platform::fake::desktop&) {
        auto picture = std::make_shared<platform::image>(2560, 1440);
        for (const auto& icon : {inventory_at_1080, grinder_at_1080}) {
            if (!game.is_shown(icon.name)) continue;
            const cv::Mat art = icon_picture(icon);
            for (int y = 0; y < icon.height; ++y) {
                for (int x = 0; x < icon.width; ++x) {
                    const auto& px = art.at<cv::Vec3b>(y, x);
                    auto* out = picture->pixel(icon.x + x, icon.y + y);
                    out[0] = px[0];
                    out[1] = px[1];
                    out[2] = px[2];
                    // Opaque alpha; the art has three channels and the screen picture four.
                    out[3] = 255;
                }
            }
        }
        return std::shared_ptr<const platform::image>(picture);
    });
    deposit::depo_grinder(drop_off);
    // The grind click at 1290, 1118 scaled by 1080 / 1440 = 0.75 gives 967.5 and 838.5. The
    // expected 968 and 838 are those halves rounded to the even number.
    EXPECT_EQ(count_of("click 968 838"), 1);
    EXPECT_EQ(count_of("click 1290 1118"), 0);
    EXPECT_EQ(count_of(close_click), 1);
    EXPECT_TRUE(grinder_errors("depo_grinder").empty());
}

TEST_F(Grinder, GrinderAnglesAreTwoNumbers) {
    const std::pair<std::string, std::string> rows[] = {
        {R"({"grinder_deposit": [1, 2, 3]})", ANGLES_PATH + ": 'grinder_deposit' is not [yaw, pitch]"},
        {R"({"grinder_deposit": [1]})", ANGLES_PATH + ": 'grinder_deposit' is not [yaw, pitch]"},
        {R"({"grinder_deposit": ["1", 2]})", ANGLES_PATH + ": 'grinder_deposit': the yaw is not a number"},
        {R"({"grinder_deposit": [1, null]})", ANGLES_PATH + ": 'grinder_deposit': the pitch is not a number"},
        {R"({"grinder_collect": [1, 2]})", ANGLES_PATH + ": has no 'grinder_deposit'"},
    };
    for (const auto& [text, error] : rows) {
        SCOPED_TRACE(text);
        fresh();
        write("deposit_angles", text);
        try {
            deposit::depo_grinder(drop_off);
            ADD_FAILURE() << "no error";
        } catch (const dedi::profile_error& e) {
            EXPECT_EQ(std::string(e.what()), error);
        }
        // The angles are read and checked before any input, so a bad file leaves the game
        // untouched.
        EXPECT_TRUE(desk->events().empty());
    }
}

TEST_F(Grinder, CollectGrindablesPasses) {
    struct row {
        const char* what;
        std::vector<std::string> screen;
        // False removes the template picture for the empty storage before the pass.
        bool count_template;
        int passes;
        std::vector<std::string> debug;
        std::vector<std::string> info;
        std::vector<std::string> warnings;
    };
    const std::string still = " (weight limit) - deposited, going back for more";
    // At most four passes. After passes 1 to 3 a grinder with items left gives an info line, and
    // after the fourth a warning instead. Without the template the storage is taken as empty, so
    // the routine stops after one pass rather than going round on a test it cannot make.
    const std::vector<row> rows = {
        {"empty", {"inventory", "grinder", "grinder_storage_empty"}, true, 1,
         {"collect_grindables(): pass 1 - grinder storage empty: True"},
         {"collect_grindables(): grinder empty after pass 1"}, {}},
        {"never empty", {"inventory", "grinder"}, true, 4,
         {"collect_grindables(): pass 1 - grinder storage empty: False", "collect_grindables(): pass 2 - grinder storage empty: False",
          "collect_grindables(): pass 3 - grinder storage empty: False", "collect_grindables(): pass 4 - grinder storage empty: False"},
         {"collect_grindables(): grinder still has items after pass 1" + still,
          "collect_grindables(): grinder still has items after pass 2" + still,
          "collect_grindables(): grinder still has items after pass 3" + still},
         {"collect_grindables(): grinder still not empty after 4 passes - a dedi may be full, moving on"}},
        {"no count template", {"inventory", "grinder"}, false, 1,
         {"collect_grindables(): pass 1 - grinder storage empty: True"},
         {"collect_grindables(): grinder empty after pass 1"}, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        fresh();
        recovery_journaled();
        if (!r.count_template) fs::remove("assets/icons1440/grinder_storage_empty.png");
        access_default = r.screen;
        game.on("ShowMyInventory", "inventory", true);
        deposit::collect_grindables(drop_off);
        EXPECT_EQ(structure_opens(), r.passes);
        EXPECT_EQ(messages(logs::DEBUG_LEVEL, "collect_grindables"), r.debug);
        EXPECT_EQ(messages(logs::INFO_LEVEL, "collect_grindables"), r.info);
        EXPECT_EQ(messages(logs::WARNING_LEVEL, "collect_grindables"), r.warnings);
        EXPECT_EQ(static_cast<int>(uses.size()), 4 * r.passes);  // the grindables macro at height 0
        // One read in the first pass and two in each later one: 2 * 1 - 1 = 1 for a single pass, 2
        // * 4 - 1 = 7 for four.
        EXPECT_EQ(ccc_reads(), 2 * r.passes - 1);  // later passes aim by the console, and each dedi visit reads it
        EXPECT_EQ(count_of("click 610 270"), 1);  // drop_useless
        // The polymer is searched for only when linked poly is asked for, which is not the case
        // here.
        EXPECT_EQ(typed().find("poly"), std::string::npos);
    }
}

// Each template test of the run, with its icon drawn just above its threshold and just below:
// the first acts as a plainly shown icon, the second as a plainly absent one.
TEST_F(Grinder, Thresholds) {
    struct row {
        const char* icon;
        double threshold;
        bool masked;
        std::function<void()> act;
    };
    // Serves two rows. The open shows all the vault icons, and the icon made faint by the row
    // decides which branch is taken.
    const auto vault = [this] {
        write("vaults", R"([{"name": "v1", "side": "right", "items": ["metal"]}])");
        access_opens = {{"inventory", "vault", "vault_full"}};
        deposit::vaults(drop_off);
    };
    const std::vector<row> rows = {
        {"crystal_in_hotbar", 0.7, true, [this] {
             game.shown["crystal_in_hotbar"] = true;
             game.on("key 48", "crystal_in_hotbar", false);
             deposit::open_crystals();
         }},
        {"inventory", 0.7, true, [this] {
             game.on("ShowMyInventory", "inventory", true);
             deposit::drop_useless();
         }},
        {"vault", 0.7, true, vault},
        {"vault_full", 0.9, false, vault},
        {"grinder", 0.7, true, [this] {
             access_default = {"inventory", "grinder"};
             deposit::depo_grinder(drop_off);
         }},
        {"grinder_storage_empty", 0.9, false, [this] {
             access_default = {"inventory", "grinder", "grinder_storage_empty"};
             game.on("ShowMyInventory", "inventory", true);
             deposit::collect_grindables(drop_off);
         }},
    };
    for (const auto& r : rows) {
        // Performs the row's action with its icon drawn at the given match score and returns the
        // journal and the log as one text, so two runs can be compared as a whole.
        const auto run = [&](double score) {
            fresh();
            recovery_journaled();
            faint[r.icon] = {score, r.masked};
            r.act();
            std::string out;
            for (const auto& entry : game.journal) out += entry + "\n";
            for (const auto& record : logs::captured_records()) out += record.function + ": " + record.message + "\n";
            return out;
        };
        SCOPED_TRACE(std::string(r.icon) + (r.masked ? " masked" : " unmasked"));
        const std::string shown = run(0.995);
        const std::string absent = run(0.2);
        // If both reference runs are equal the action does not depend on the icon, and the
        // comparisons below would pass without testing anything.
        if (shown == absent) {
            ADD_FAILURE() << "the run is the same whether it shows or not";
            continue;
        }
        // For a threshold of 0.7, a score of 0.71 must give the same run as 0.995, and 0.69 the
        // same as 0.2.
        EXPECT_EQ(run(r.threshold + 0.01), shown);
        EXPECT_EQ(run(r.threshold - 0.01), absent);
    }
}

TEST_F(Grinder, AGrinderThatDoesNotOpenEndsThePassesAndLinkedPolyStoresThePolymer) {
    access_default = {"inventory"};
    game.on("ShowMyInventory", "inventory", true);
    // Limit 1 with no grinder ever shown: one recovery, nothing deposited, no pass reported, but
    // the leftovers are still dropped once.
    deposit::collect_grindables(drop_off, 1);
    EXPECT_EQ(recoveries(), 1);
    EXPECT_TRUE(uses.empty());
    EXPECT_TRUE(messages(logs::INFO_LEVEL, "collect_grindables").empty());
    EXPECT_EQ(count_of("click 610 270"), 1);

    fresh();  // opened on pass 1, given up on pass 2: no line of the pass loop for pass 2
    recovery_journaled();
    // The single queued entry opens the grinder for pass 1; the default then fails the opens of
    // pass 2.
    access_opens = {{"inventory", "grinder"}};
    access_default = {"inventory"};
    game.on("ShowMyInventory", "inventory", true);
    deposit::collect_grindables(drop_off, 1);
    EXPECT_EQ(recoveries(), 1);
    EXPECT_EQ(uses.size(), 4u);
    EXPECT_THAT(messages(logs::INFO_LEVEL, "collect_grindables"),
                ElementsAre("collect_grindables(): grinder still has items after pass 1 (weight limit) - deposited, going back "
                            "for more"));
    EXPECT_TRUE(messages(logs::WARNING_LEVEL, "collect_grindables").empty());
    EXPECT_EQ(count_of("click 610 270"), 1);

    fresh();
    recovery_journaled();
    access_default = {"inventory", "grinder", "grinder_storage_empty"};
    game.on("ShowMyInventory", "inventory", true);
    // The third argument asks for linked poly, which adds one more structure open after the
    // passes.
    deposit::collect_grindables(drop_off, 7, true);
    EXPECT_EQ(structure_opens(), 2);  // the grinder, then the linked storage
    EXPECT_THAT(typed(), HasSubstr("poly"));
    EXPECT_EQ(count_of("click 610 270"), 1);
}

// --- the run ---

TEST_F(Deposit, TheRunWithoutTheGrinderDropsTheLeftovers) {
    // With height_grind at 0 the run skips the grinder, so the leftovers are dropped by the run
    // itself.
    use_settings({{"station_yaw", 30}, {"height_ele", 3}, {"height_grind", 0}});
    write("dedis", R"([{"dediID": "deposit", "active": false}])");
    write("vaults", R"([{"name": "v1", "side": "left", "items": ["metal"]}])");
    write("deposit_angles", R"({"right_dedi_stack": [[60, 0, false]]})");
    game.shown["crystal_in_hotbar"] = true;
    // Hidden on the tenth key, so the crystals take exactly one cycle.
    game.on("key 48", "crystal_in_hotbar", false);
    access_default = {"inventory", "vault"};
    game.on("ShowMyInventory", "inventory", true);
    deposit::deposit_all(drop_off);
    EXPECT_THAT(messages(logs::DEBUG_LEVEL, "deposit_all"),
                ElementsAre("opening crystals", "depositing in ele dedi", "depositing in right side dedi stack"));
    EXPECT_EQ(journal_of({"key "}).size(), 10u);
    EXPECT_EQ(uses.size(), 7u);  // the macro's six, the right stack's one
    EXPECT_EQ(uses.back(), (use_press{60, 0, false}));
    EXPECT_EQ(count_of("click 610 270"), 1);
    EXPECT_EQ(count_of("click 1290 1118"), 0);
    EXPECT_EQ(drop_off.side, "left");
}

TEST_F(Deposit, OneRunThroughTheRealModulesPostsItsKeysAndClicksInOrder) {
    use_settings({{"station_yaw", 30}, {"height_ele", 0}, {"height_grind", 0}});
    // An active entry with boxes is used in place of the macro, so height_ele can be 0 and there
    // is one press for the one box.
    write("dedis", R"([{"dediID": "deposit", "active": true, "dediBoxes": [
        {"location": {"yaw": 10, "pitch": -5}, "crouched": true}]}])");
    write("vaults", R"([{"name": "v1", "side": "right", "items": ["metal"]}])");
    write("deposit_angles", R"({"right_dedi_stack": [[60, 0, false]]})");
    game.shown["crystal_in_hotbar"] = true;
    game.on("key 48", "crystal_in_hotbar", false);
    access_default = {"inventory", "vault"};
    game.on("ShowMyInventory", "inventory", true);
    deposit::deposit_all(drop_off);
    std::vector<std::string> expected;
    for (int slot = 1; slot <= 10; ++slot) expected.push_back("key " + std::to_string(slot == 10 ? 48 : 48 + slot));
    const std::vector<std::string> rest = {
        "Run", "ConsoleKeys", "Enter",          // the ele dedi's console read, standing up first
        "Crouch", "Use", "Run", "Run", "Run",   // its one box, crouched; the closing stand-up
        "AccessInventory",                      // the vault
        "click 320 270", "click 550 270",       // search "metal", transfer all
        "click 2400 90",                        // close the vault
        "Run", "ConsoleKeys", "Enter",          // the right stack's first row
        "Use",
        "ShowMyInventory", "click 610 270", "click 2400 90",  // drop_useless
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    // The whole sequence is compared, so swapping two steps of the run fails here even if each
    // step still works on its own.
    EXPECT_EQ(journal_of({"key ", "Use", "Crouch", "Run", "AccessInventory", "ShowMyInventory", "click", "ConsoleKeys",
                          "Enter"}),
              expected);
    EXPECT_THAT(uses, ElementsAre(use_press{10, -5, true}, use_press{60, 0, false}));
    EXPECT_THAT(typed(), HasSubstr("metal"));
}

TEST_F(Deposit, TheRunWithTheGrinderTravelsToTheGrindablesStation) {
    use_settings({{"station_yaw", 30}, {"height_ele", 3}, {"height_grind", 3}, {"grindables", "GRIND"}});
    // This test stands on the plain fixture, so it installs the acting services itself.
    seams::install(acting_services());
    write("dedis", R"([{"dediID": "deposit", "active": false}, {"dediID": "grindables", "active": false}])");
    write("vaults", "[]");
    write("deposit_angles", R"({"right_dedi_stack": [], "grinder_deposit": [20, -10], "grinder_collect": [45, 5]})");
    access_default = {"inventory", "grinder", "grinder_storage_empty"};
    game.on("ShowMyInventory", "inventory", true);
    // One entry per Use press. The six blanks are used up by the ele stack, so that the seventh
    // press is the one that brings up the teleporter; a different number of macro presses would
    // shift it.
    for (int i = 0; i < 6; ++i) use_opens.push_back("");  // the ele stack's macro
    use_opens.push_back("teleporter_title");             // the grindables teleporter's screen
    deposit::deposit_all(drop_off);
    EXPECT_THAT(messages(logs::DEBUG_LEVEL, "deposit_all"),
                ElementsAre("opening crystals", "depositing in ele dedi", "depositing in right side dedi stack",
                            "depositing in grinder", "collecting grindables"));
    EXPECT_EQ(teleports, 1);
    EXPECT_THAT(typed(), HasSubstr("GRIND"));
    EXPECT_EQ(count_of("click 1290 1118"), 1);
    EXPECT_THAT(messages(logs::INFO_LEVEL, "collect_grindables"), ElementsAre("collect_grindables(): grinder empty after pass 1"));
    EXPECT_EQ(uses.size(), 13u);  // 6 at the ele stack, the teleporter's, 6 at the grindables stack
    EXPECT_EQ(count_of("click 610 270"), 1);  // collect_grindables' own drop, none of the run's
}

// The file is read only when the run gets to the right stack, so the ele stack and the vaults are
// already done when the error ends it, and the grinder is not reached although height_grind is
// set.
TEST_F(Deposit, AMissingDepositAnglesFileEndsTheRunAtTheRightStack) {
    use_settings({{"station_yaw", 30}, {"height_ele", 2}, {"height_grind", 3}});
    write("dedis", R"([{"dediID": "deposit", "active": false}])");
    write("vaults", R"([{"name": "v1", "side": "left", "items": ["metal"]}])");
    access_default = {"inventory", "vault"};
    try {
        deposit::deposit_all(drop_off);
        ADD_FAILURE() << "no error";
    } catch (const dedi::profile_error& e) {
        EXPECT_EQ(std::string(e.what()), ANGLES_PATH + ": the file is missing");
    }
    EXPECT_THAT(messages(logs::DEBUG_LEVEL, "deposit_all"),
                ElementsAre("opening crystals", "depositing in ele dedi", "depositing in right side dedi stack"));
    // Four macro presses at height 2, against six at height 3 in the runs above; none come from
    // the right stack.
    EXPECT_EQ(uses.size(), 4u);
    // The search text proves that the vault was served before the error.
    EXPECT_THAT(typed(), HasSubstr("metal"));
}

}  // namespace
}  // namespace game_test
