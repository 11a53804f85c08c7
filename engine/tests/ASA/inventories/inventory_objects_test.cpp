/*
 * Runs the player inventory, structure inventory and forge objects against a scripted game and
 * checks what they sent, logged and slept. A test sets which templates are on screen and which
 * press or click changes them, lets the object act, then compares the journal, the captured log
 * records and the sleeps with literal expectations. The table tests put the state they use back
 * before each row, so rows do not build on one another. Two subclasses with a fixed is_open show
 * which decisions follow the object and which follow the screen.
 */
#include "source/ASA/inventories/inventory.hpp"
#include "source/ASA/inventories/structures.hpp"
#include "source/ASA/strucutres/indi_forge.hpp"

#include "../player/scripted_game.hpp"

namespace game_test {
namespace {

using ::testing::ElementsAre;
using source::ASA::inventories::inventory;
using source::ASA::inventories::structures::structure_inventory;
using source::ASA::strucutres::indi_forge::forge;

// Builds the lines a loop logs, one per try and counted from 1. tries is how many were made and
// limit only the number printed after the slash, so 1 try of 3 gives "1 / 3", and 0 tries give no
// lines at all.
std::vector<std::string> progress_lines(const std::string& text, int tries, int limit) {
    std::vector<std::string> out;
    for (int i = 1; i <= tries; ++i) out.push_back(text + std::to_string(i) + " / " + std::to_string(limit));
    return out;
}

// Objects whose own test of the screen ignores what the screen shows.
class always_open : public structure_inventory {
public:
    bool is_open() override { return true; }
};
// Derives from forge so that open_forge can be called on it as well as the inherited inventory
// operations.
class never_open : public forge {
public:
    bool is_open() override { return false; }
};

class InventoryObjects : public game_fixture {};

// The two kinds differ in their key, their texts and their state checks. The player's loop makes
// none, while the structure's makes one after each press that did not open the screen: opening on
// the third press gives 2 checks, and three failed presses give 3.
TEST_F(InventoryObjects, OpenLoops) {
    struct row {
        const char* what;
        bool structure;
        bool already_open;
        int opens_on;  // 0: never
        int limit;
        int presses;
        int state_checks;
        bool error;
    };
    const std::vector<row> rows = {
        {"player: already open", false, true, 1, 3, 0, 0, false},
        {"player: first press", false, false, 1, 3, 1, 0, false},
        {"player: last press", false, false, 3, 3, 3, 0, false},
        {"player: never", false, false, 0, 3, 3, 0, true},
        {"player: limit 1", false, false, 0, 1, 1, 0, true},
        {"structure: already open", true, true, 1, 3, 0, 0, false},
        {"structure: first press", true, false, 1, 3, 1, 0, false},
        {"structure: last press", true, false, 3, 3, 3, 2, false},
        {"structure: never", true, false, 0, 3, 3, 3, true},
        {"structure: limit 1", true, false, 0, 1, 1, 1, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        game = scripted_game();
        game.shown["inventory"] = r.already_open;
        const char* key = r.structure ? "AccessInventory" : "ShowMyInventory";
        // The already-open rows script a press that would work too, so their count of 0 shows that
        // the object did not try.
        game.on(key, "inventory", true, r.opens_on);
        // Assigning a new game does not empty the desk's events or the log records. Without these
        // two calls a row would also count what the row before it left.
        desk->clear_events();
        logs::clear_captured_records();

        std::unique_ptr<inventory> object;
        if (r.structure) {
            object = std::make_unique<structure_inventory>();
        } else {
            object = std::make_unique<inventory>();
        }
        // Giving up is reported only through the log: open returns normally in the error rows as
        // well, and an exception would fail the test.
        object->open(r.limit);

        EXPECT_EQ(count_of(key), r.presses);
        EXPECT_EQ(state_checks(), r.state_checks);
        auto expected = progress_lines(r.structure ? "trying to open strucuture inventory " : "trying to open player inventory ",
                                       r.presses, r.limit);
        // "inventory opened" is logged only when a press brought the screen up. An inventory that
        // was already open logs neither a try nor this line.
        if (!r.already_open && !r.error) expected.push_back("inventory opened");
        EXPECT_EQ(messages(logs::DEBUG_LEVEL, "open"), expected);
        const std::string error =
            r.structure ? "unable to open up the objects inventory" : "unable to open up the players inventory";
        EXPECT_EQ(messages(logs::ERROR_LEVEL, "open"), r.error ? std::vector<std::string>{error} : std::vector<std::string>{});
        // The last sleep is the same in every row, whether the screen opened, was open before or
        // never came.
        EXPECT_DOUBLE_EQ(sleeps().back(), 0.3);
    }
}

// The screen is already open, so the closing sleep is the only one: 0.3 * 2.0 = 0.6. Doubling is
// exact in binary, which lets the plain comparison hold.
TEST_F(InventoryObjects, OpenEndsWithItsSleepTimesTheLag) {
    use_settings({{"lag_offset", 2.0}});
    game.shown["inventory"] = true;
    inventory().open();
    EXPECT_THAT(sleeps(), ElementsAre(0.6));
}

// The inherited close, for every object: clicks at once, no state check, no closing sleep.
TEST_F(InventoryObjects, CloseLoop) {
    struct row {
        const char* what;
        bool open;
        int closes_on;  // 0: never
        int limit;
        int clicks;
        bool error;
    };
    const std::vector<row> rows = {
        {"already closed", false, 1, 3, 0, false},
        {"first click", true, 1, 3, 1, false},
        {"last click closes", true, 3, 3, 3, false},
        {"never", true, 0, 3, 3, true},
        {"limit 1", true, 0, 1, 1, true},
    };
    // Both kinds run the same rows and expect the same texts, so the player's inventory also logs
    // "objects inventory" when it closes.
    for (const bool structure : {false, true}) {
        for (const auto& r : rows) {
            SCOPED_TRACE(std::string(r.what) + (structure ? " (structure)" : " (player)"));
            game = scripted_game();
            game.shown["inventory"] = r.open;
            // 2400, 90 is the close_inv point at 2560x1440, the size these literal clicks rely on.
            game.on("click 2400 90", "inventory", false, r.closes_on);
            desk->clear_events();
            logs::clear_captured_records();

            if (structure) {
                structure_inventory().close(r.limit);
            } else {
                inventory().close(r.limit);
            }

            // The whole journal is compared, so a key press or a click elsewhere fails the row
            // just as a wrong number of clicks does.
            EXPECT_EQ(game.journal, std::vector<std::string>(r.clicks, "click 2400 90"));
            EXPECT_EQ(messages(logs::DEBUG_LEVEL, "close"),
                      progress_lines("trying to close objects inventory ", r.clicks, r.limit));
            EXPECT_EQ(messages(logs::ERROR_LEVEL, "close"),
                      r.error ? std::vector<std::string>{"unable to close the objects inventory after " +
                                                         std::to_string(r.clicks) + " attempts"}
                              : std::vector<std::string>{});
            // only the waits for the screen to go
            for (const double s : sleeps()) EXPECT_EQ(s, 0.05);
            // Closing what is already closed must leave no event of any kind, not even a wait.
            if (!r.open) {
                EXPECT_TRUE(desk->events().empty());
            }
        }
    }
}

// Each operation clicks its own x on the shared row y 270: the first three on our side, the last
// three on the object's. The records are compared in order with their function names and exact
// texts, including the blank that ends the drop_all_inv message.
TEST_F(InventoryObjects, SideOperationsWriteTheModulesRecords) {
    game.shown["inventory"] = true;
    structure_inventory object;
    object.search_in_inventory("seed");
    object.drop_all_inv();
    object.transfer_all_inventory();
    object.search_in_object("pell");
    object.drop_all_obj();
    object.transfer_all_from();
    EXPECT_EQ(journal_of({"click"}), (std::vector<std::string>{"click 320 270", "click 610 270", "click 550 270",
                                                               "click 1680 270", "click 1978 270", "click 1935 270"}));
    // Both searches' texts run together because typed() covers the whole test.
    EXPECT_EQ(typed(), "seedpell");
    const auto records = logs::captured_records();
    std::vector<std::string> lines;
    for (const auto& r : records) lines.push_back(r.function + ": " + r.message);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "search_in_inventory: searching in inventory for seed",
                         "drop_all_inv: dropping all items from our inventory ",
                         "transfer_all_inventory: transfering all from our inventory into strucutre",
                         "search_in_object: searching in structure/dino for pell",
                         "drop_all_obj: dropping all items from object",
                         "transfer_all_from: transfering all from object",
                     }));
}

// The first half has an object that claims to be open over an empty screen, the second one that
// claims to be closed over a shown inventory. Operations must act in the first and stay silent in
// the second, which an operation that looked at the screen for itself would get wrong.
TEST_F(InventoryObjects, ASubclassesOwnTestDecidesEveryInheritedOperation) {
    // nothing on screen, but the object says its screen is open
    always_open open_one;
    open_one.search_in_inventory("seed");
    open_one.drop_all_inv();
    open_one.transfer_all_inventory();
    open_one.search_in_object("pell");
    open_one.drop_all_obj();
    open_one.transfer_all_from();
    open_one.popcorn_top_row();
    open_one.open();
    // One click from each of the first six calls; popcorn_top_row and open add none.
    EXPECT_EQ(journal_of({"click"}).size(), 6u);
    // One drop for each of the six slots in the top row.
    EXPECT_EQ(count_of("DropItem"), 6);
    // open asked is_open, got true and pressed nothing.
    EXPECT_EQ(count_of("AccessInventory"), 0);
    game.journal.clear();
    open_one.close();  // its test never lets it see the screen go
    // Three is the limit when close is called without an argument, and it is used up because
    // is_open stays true.
    EXPECT_EQ(count_of("click 2400 90"), 3);

    // the screen shows, but the object says it does not
    game.journal.clear();
    logs::clear_captured_records();
    game.shown["inventory"] = true;
    never_open closed_one;
    closed_one.close();
    closed_one.search_in_inventory("seed");
    closed_one.drop_all_inv();
    closed_one.transfer_all_inventory();
    closed_one.search_in_object("pell");
    closed_one.drop_all_obj();
    closed_one.transfer_all_from();
    closed_one.popcorn_top_row();
    EXPECT_TRUE(game.journal.empty());
    // A skipped operation does not log that it was skipped.
    EXPECT_TRUE(logs::captured_records().empty());
    closed_one.open_forge();  // presses once; its wait sees the template
    EXPECT_EQ(count_of("AccessInventory"), 1);
    // is_open being false starts the loop, but the template on screen ends it as a success, so one
    // try of three is logged and no failure.
    EXPECT_THAT(messages(logs::DEBUG_LEVEL, "open"),
                ElementsAre("trying to open strucuture inventory 1 / 3", "inventory opened"));
}

// The slots lie 125 pixels apart at 2560x1440. At 1920x1080 they are three quarters of that and
// keep their fractions, such as 1690 * 0.75 = 1267.5, because the pointer move takes doubles and
// does not round to a pixel first.
TEST_F(InventoryObjects, PopcornPointsBySize) {
    struct row {
        int width, height;
        std::vector<std::pair<double, double>> points;
    };
    const std::vector<std::pair<double, double>> full = {{1690, 350}, {1815, 350}, {1940, 350},
                                                         {2065, 350}, {2190, 350}, {2315, 350}};
    const std::vector<row> rows = {
        {2560, 1440, full},
        {1920, 1080, {{1267.5, 262.5}, {1361.25, 262.5}, {1455, 262.5}, {1548.75, 262.5}, {1642.5, 262.5},
                      {1736.25, 262.5}}},
        {3440, 1440, full},  // every other size: as at 2560x1440
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height));
        source::utility::screen::testing::set_geometry(r.width, r.height);
        game.journal.clear();
        always_open().popcorn_top_row();
        std::vector<std::string> expected;
        for (const auto& [x, y] : r.points) expected.push_back(move_to(x, y, r.width, r.height));
        EXPECT_EQ(journal_of({"move"}), expected);
        // The first slot lies at the same share of the window in both 16:9 sizes, 1690 / 2560 =
        // 1267.5 / 1920, so the absolute move is identical. At 3440 the same pixel is a smaller
        // share of the width.
        if (r.width != 3440) {
            EXPECT_EQ(expected.front(), "move 43263 15928");
        }
    }
}

// A visible "turn_off" icon means the forge is running, so turn_on neither clicks nor logs.
// Without the icon it clicks and logs an error each time, with no sleep.
TEST_F(InventoryObjects, ForgeTurnOn) {
    game.shown["turn_off"] = true;
    forge().turn_on();
    EXPECT_TRUE(desk->events().empty());
    EXPECT_TRUE(logs::captured_records().empty());

    game.shown["turn_off"] = false;
    forge().turn_on();
    // Nothing in the script brings the icon up after a click, so the second call clicks again: the
    // object goes by the screen and does not remember its first click.
    forge().turn_on();
    EXPECT_EQ(game.journal, (std::vector<std::string>{"click 1270 1175", "click 1270 1175"}));
    EXPECT_THAT(messages(logs::ERROR_LEVEL, "turn_on"), ElementsAre("indi forge was turnt off we are turning it back on",
                                                                    "indi forge was turnt off we are turning it back on"));
    EXPECT_TRUE(sleeps().empty());

    // the switch's pixel is not scaled with the window
    fs::create_directories("assets/icons1080");
    const auto* turn_off = std::find_if(std::begin(ICONS), std::end(ICONS),
                                        [](const icon_place& icon) { return std::string(icon.name) == "turn_off"; });
    // The icon's picture is put in the 1080 folder before the size changes, so that the 1920x1080
    // check has a template to look for.
    cv::imwrite("assets/icons1080/turn_off.png", icon_picture(*turn_off));
    source::utility::screen::testing::set_geometry(1920, 1080);
    game.journal.clear();
    forge().turn_on();
    // Still 1270, 1175 and not three quarters of it. The point is not an entry of the click-point
    // table, so that table's scaling does not apply.
    EXPECT_EQ(game.journal, std::vector<std::string>{"click 1270 1175"});
}

// 3440x1440 needs captured click points and none is set up here, so the lookup throws, and the
// error must pass through close and the search to the caller. always_open gets both past their
// is_open test, and the empty journal shows that the lookup fails before any input is sent.
TEST_F(InventoryObjects, AMissingClickPointIsNotCaught) {
    source::utility::screen::testing::set_geometry(3440, 1440);
    always_open object;
    EXPECT_THROW(object.close(), std::runtime_error);
    EXPECT_THROW(object.search_in_object("pell"), std::runtime_error);
    EXPECT_TRUE(game.journal.empty());
}

}  // namespace
}  // namespace game_test
