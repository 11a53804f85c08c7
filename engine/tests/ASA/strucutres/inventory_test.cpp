/*
 * Exercises a structure's inventory (open, close, search, take all, drop all, drop the top row)
 * against the scripted game. Here game.shown holds the pictures on the screen, game.on ties a
 * press or click to a change of them, and game.also sees the events as they happen. Opening and
 * closing are retry loops with a limit: opening runs the state check after each miss, closing only
 * once after its last. The other operations act only while the inventory is shown and otherwise do
 * nothing.
 */
#include "source/ASA/strucutres/inventory.hpp"

#include "../player/scripted_game.hpp"
#include "common/text.hpp"

namespace game_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace inventory = source::ASA::strucutres::inventory;

// Counts from 1, so 2 tries of 3 give the endings "1 / 3" and "2 / 3". With 0 tries the list is
// empty, which is what the rows without a press or click expect.
std::vector<std::string> progress_lines(const std::string& text, int tries, int limit) {
    std::vector<std::string> out;
    for (int i = 1; i <= tries; ++i) out.push_back(text + std::to_string(i) + " / " + std::to_string(limit));
    return out;
}

class StructureInventory : public game_fixture {};

TEST_F(StructureInventory, OpenLoop) {
    struct row {
        const char* what;
        bool already_open;
        int opens_on;  // press that brings the screen up; 0: none
        int limit;
        int presses;
        int state_checks;
        bool opened_record;
        bool error;
    };
    // The state check follows a miss only: opening on the third press means two checks, never
    // opening means three. With limit 0 nothing is pressed, although the first press would have
    // worked, and the error is still logged.
    const std::vector<row> rows = {
        {"already open", true, 1, 3, 0, 0, false, false},
        {"first press", false, 1, 3, 1, 0, true, false},
        {"last press", false, 3, 3, 3, 2, true, false},
        {"never", false, 0, 3, 3, 3, false, true},
        {"limit 1", false, 0, 1, 1, 1, false, true},
        {"limit 0", false, 1, 0, 0, 0, false, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // A new scripted_game drops the pictures and rules of the row before. The desk's events
        // and the captured records are kept elsewhere and need their own clearing.
        game = scripted_game();
        game.shown["inventory"] = r.already_open;
        game.on("AccessInventory", "inventory", true, r.opens_on);
        desk->clear_events();
        logs::clear_captured_records();

        inventory::open(r.limit);

        EXPECT_EQ(count_of("AccessInventory"), r.presses);
        // The structure has its own key; pressing the one for the player's inventory would bring
        // up the wrong screen.
        EXPECT_EQ(count_of("ShowMyInventory"), 0);
        EXPECT_EQ(state_checks(), r.state_checks);
        auto expected = progress_lines("trying to open strucuture inventory ", r.presses, r.limit);
        // Logged only when a press brought the screen up, not when it was open from the start.
        if (r.opened_record) expected.push_back("inventory opened");
        EXPECT_EQ(messages(logs::DEBUG_LEVEL, "open"), expected);
        EXPECT_EQ(messages(logs::ERROR_LEVEL, "open"),
                  r.error ? std::vector<std::string>{"unable to open up the objects inventory"} : std::vector<std::string>{});
        ASSERT_FALSE(sleeps().empty());
        // The last wait is the same 0.3 s on every way out, including an inventory that was
        // already open and one that never opens.
        EXPECT_DOUBLE_EQ(sleeps().back(), 0.3);
    }
}

TEST_F(StructureInventory, TheStateCheckFollowsEachMissBeforeTheLimitTest) {
    // Nothing is scripted to open, so both presses miss. The second one gets its check as well,
    // although no press follows it.
    inventory::open(2);
    // the press, then the check (its reset presses Run), then the next press
    EXPECT_EQ(journal_of({"AccessInventory", "Run"}),
              (std::vector<std::string>{"AccessInventory", "Run", "AccessInventory", "Run"}));
    const auto records = logs::captured_records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().message, "unable to open up the objects inventory");  // after the last check's records
}

TEST_F(StructureInventory, ARemoteInventoryIsWaitedOut) {
    struct row {
        const char* what;
        double lag;
        double goes_after;  // seconds after the press; negative: never
        double elapsed;
    };
    // The wait ends when the picture goes or after 10 s times the lag, so 20 s at lag 2. The time
    // is taken from when the inventory has been seen, slightly after the press, hence 2.95 and not
    // 3.0 in the first row.
    const std::vector<row> rows = {
        {"goes after 3 s", 1.0, 3.0, 2.95},
        {"never goes", 1.0, -1, 10.0},
        {"never goes at lag 2", 2.0, -1, 20.0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        game = scripted_game();
        use_settings({{"lag_offset", r.lag}});
        game.on("AccessInventory", "inventory", true);
        game.on("AccessInventory", "waiting_inv", true);
        if (r.goes_after >= 0) {
            // The hook sees raw window messages, so it knows the press by its F key going down. It
            // then schedules the removal on the desk's own clock, goes seconds after that event,
            // because open() is still running at that time.
            game.also = [&, goes = r.goes_after](const event& e) {
                if (e.kind == event_kind::post_message && e.msg == platform::WM_KEYDOWN && e.wparam == 'F')
                    desk->at(e.at + goes, [this](platform::fake::desktop&) { game.shown["waiting_inv"] = false; });
            };
        }
        logs::clear_captured_records();

        inventory::open();

        const auto debug = messages(logs::DEBUG_LEVEL, "open");
        // The four records are the press, the opening, the start of the wait and its length. The
        // index accesses below need all of them, so a different count ends the test here.
        ASSERT_EQ(debug.size(), 4u);
        EXPECT_EQ(debug[1], "inventory opened");
        EXPECT_EQ(debug[2], "waiting for up too 10 seconds due to the reciving remote inventory is present");
        EXPECT_THAT(debug[3], HasSubstr(" seconds taken for the reciving remote inventory to go away"));
        // The record starts with the number, so the text up to the first blank is the measured
        // time.
        const double seconds = std::stod(debug[3].substr(0, debug[3].find(' ')));
        EXPECT_NEAR(seconds, r.elapsed, 0.06);
        // Turning the number back into text must give the same characters, which fixes how the
        // time is written in the log.
        EXPECT_EQ(debug[3].substr(0, debug[3].find(' ')), common::float_text(seconds));
        EXPECT_TRUE(messages(logs::ERROR_LEVEL).empty());
        // A wait that runs out is neither an error nor a miss: the last two rows pass here too.
        EXPECT_EQ(state_checks(), 0);
    }
}

TEST_F(StructureInventory, AScreenFoundOpenByTheLoopsOwnTestIsNotWaitedFor) {
    auto acting = acting_services();
    // the screen comes up while the state check runs, and the check leaves it be
    acting.player_inventory_close = [this] { game.note("player_inventory.close"); };
    // The state check asks whether a bed screen is open, which makes this a handy moment to bring
    // the inventory up between the first press and the loop's next test.
    acting.bed_is_open = [this] {
        game.shown["inventory"] = true;
        return false;
    };
    seams::install(acting);
    game.shown["waiting_inv"] = true;  // a wait for it would be logged

    inventory::open();

    EXPECT_EQ(count_of("AccessInventory"), 1);
    EXPECT_EQ(state_checks(), 1);
    // Only the try is logged: no "inventory opened", and no wait although the waiting picture is
    // shown. Both belong to a screen seen directly after a press.
    EXPECT_THAT(messages(logs::DEBUG_LEVEL, "open"), ElementsAre("trying to open strucuture inventory 1 / 3"));
    EXPECT_TRUE(messages(logs::ERROR_LEVEL).empty());
}

TEST_F(StructureInventory, CloseLoop) {
    struct row {
        const char* what;
        bool open;
        int closes_on;  // click that takes the screen away; 0: none
        int limit;
        int clicks;
        bool failed;  // the error and the state check
    };
    // Closing on the third of three clicks is a success, so the loop has to look at the screen
    // again after its last click before it reports a failure.
    const std::vector<row> rows = {
        {"already closed", false, 1, 3, 0, false},
        {"first click", true, 1, 3, 1, false},
        {"last click closes", true, 3, 3, 3, false},
        {"never", true, 0, 3, 3, true},
        {"limit 1", true, 0, 1, 1, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        game = scripted_game();
        game.shown["inventory"] = r.open;
        game.on("click 2400 90", "inventory", false, r.closes_on);
        // the state check's own reset would close it: keep the screen up to see it stop trying
        auto acting = acting_services();
        acting.player_inventory_close = [this] { game.note("player_inventory.close"); };
        seams::install(acting);
        desk->clear_events();
        logs::clear_captured_records();

        inventory::close(r.limit);

        std::vector<std::string> expected;
        // Every click has its own pointer move before it, also on a retry, so moves and clicks
        // must alternate.
        for (int i = 0; i < r.clicks; ++i) expected.insert(expected.end(), {move_to(2400, 90), "click 2400 90"});
        EXPECT_EQ(journal_of({"move", "click 2400 90"}), expected);
        EXPECT_EQ(messages(logs::DEBUG_LEVEL, "close"),
                  progress_lines("trying to close objects inventory ", r.clicks, r.limit));
        EXPECT_EQ(messages(logs::ERROR_LEVEL, "close"),
                  r.failed ? std::vector<std::string>{"unable to close the objects inventory after " +
                                                      std::to_string(r.clicks) + " attempts"}
                           : std::vector<std::string>{});
        EXPECT_EQ(state_checks(), r.failed ? 1 : 0);
        const auto waits = sleeps();
        ASSERT_FALSE(waits.empty());
        EXPECT_DOUBLE_EQ(waits.back(), 0.3);
        // One settling wait of 0.15 s for each click; an inventory that is already closed has
        // none.
        EXPECT_EQ(std::count(waits.begin(), waits.end(), 0.15), r.clicks);
    }
}

TEST_F(StructureInventory, ThePointerSettlesAFixedMomentBeforeTheClick) {
    use_settings({{"lag_offset", 2.0}});
    game.shown["inventory"] = true;
    game.on("click 2400 90", "inventory", false);
    std::vector<std::string> order;
    // Puts moves, sleeps and clicks into one list, since separate counts could not show that the
    // wait lies between the move and the click.
    game.also = [&](const event& e) {
        if (e.kind == event_kind::mouse_event) order.push_back("move");
        if (e.kind == event_kind::sleep) order.push_back("sleep " + common::float_text(e.seconds));
        if (e.kind == event_kind::post_message && e.msg == platform::WM_LBUTTONDOWN) order.push_back("click");
    };
    inventory::close();
    // The iterator range below reaches three elements in and would run past the end of a shorter
    // list.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 3),
              (std::vector<std::string>{"move", "sleep 0.15", "click"}));
    // At lag 2 the closing wait doubles from 0.3 to 0.6 s, while the 0.15 s before the click stays
    // as it is.
    EXPECT_EQ(order.back(), "sleep 0.6");
}

TEST_F(StructureInventory, SideOperations) {
    struct row {
        const char* what;
        std::function<void()> operation;
        const char* function;
        const char* record;
        const char* click;
        std::string typed;
        std::vector<double> waits;
    };
    // An empty search is still a search: it clicks the field and goes through the same six waits,
    // only nothing is typed and the record ends after "for ".
    const std::vector<row> rows = {
        {"search", [] { inventory::search_in_object("pell"); }, "search_in_object",
         "searching in structure/dino for pell", "click 1680 270", "pell", {0.2, 0.1, 0.1, 0.1, 0.2, 0.1}},
        {"empty search", [] { inventory::search_in_object(""); }, "search_in_object",
         "searching in structure/dino for ", "click 1680 270", "", {0.2, 0.1, 0.1, 0.1, 0.2, 0.1}},
        {"take all", [] { inventory::transfer_all_from(); }, "transfer_all_from", "transfering all from object",
         "click 1935 270", "", {0.2, 0.1}},
        {"drop all", [] { inventory::drop_all_obj(); }, "drop_all_obj", "dropping all items from object",
         "click 1978 270", "", {0.2, 0.1}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        game.journal.clear();
        game.shown["inventory"] = true;
        desk->clear_events();
        logs::clear_captured_records();
        r.operation();
        EXPECT_THAT(messages(logs::DEBUG_LEVEL, r.function), ElementsAre(r.record));
        EXPECT_EQ(journal_of({"click"}), std::vector<std::string>{r.click});
        EXPECT_EQ(typed(), r.typed);
        EXPECT_EQ(sleeps(), r.waits);
    }

    game.shown["inventory"] = false;
    desk->clear_events();
    logs::clear_captured_records();
    inventory::search_in_object("pell");
    inventory::transfer_all_from();
    inventory::drop_all_obj();
    // All four operations together must leave no event. Sleeps are events too, so none of them may
    // even wait when the inventory is not shown.
    inventory::popcorn_top_row();
    EXPECT_TRUE(desk->events().empty());
    EXPECT_TRUE(logs::captured_records().empty());
}

TEST_F(StructureInventory, ATakeAllAcceptsTheGamesConfirmation) {
    // a confirmation box that the take-all brings up and its accept button takes away
    cv::Mat box(60, 200, CV_8UC3);
    // Noise from a fixed seed gives the same picture on every run and one that hardly resembles
    // anything else in the frame.
    cv::RNG(21).fill(box, cv::RNG::UNIFORM, 0, 256);
    // Has to be on disk before the take-all looks for it; the same pixels are painted into the
    // frame below, so the two match exactly.
    cv::imwrite("assets/icons1440/bulk_confirm.png", box);
    game.shown["inventory"] = true;
    bool confirm = false;
    game.also = [&](const event& e) {
        if (e.kind != event_kind::post_message || e.msg != platform::WM_LBUTTONDOWN) return;
        // A mouse message carries x in the low 16 bits of lparam and y above them. For the
        // take-all button at 1935, 270 that is 270 * 65536 + 1935, and the mask leaves 1935.
        const int x = static_cast<int>(e.lparam & 0xFFFF);
        if (x == 1935) confirm = true;
        if (x == 1133) confirm = false;
    };
    desk->set_screen_source([&](const platform::fake::desktop&) -> std::shared_ptr<const platform::image> {
        // Paints on a copy, so the box does not stay in the game's own frame and disappears as
        // soon as confirm is false.
        auto frame = std::make_shared<platform::image>(*game.frame());
        if (confirm) {
            for (int y = 0; y < box.rows; ++y)
                for (int x = 0; x < box.cols; ++x) {
                    // The corner of the box is at 1000, 940. The accepting click at 1133, 973
                    // falls 133 right and 33 down of it, inside the 200 by 60 picture.
                    auto* px = frame->pixel(1000 + x, 940 + y);
                    const auto& c = box.at<cv::Vec3b>(y, x);
                    px[0] = c[0];
                    px[1] = c[1];
                    px[2] = c[2];
                }
        }
        return frame;
    });
    inventory::transfer_all_from();
    // The order matters: the confirmation appears only after the take-all click, so it has to be
    // looked for afterwards.
    EXPECT_EQ(journal_of({"click"}), (std::vector<std::string>{"click 1935 270", "click 1133 973"}));
    EXPECT_THAT(messages(logs::DEBUG_LEVEL),
                ElementsAre("transfering all from object", "bulk transfer/drop confirmation shown - accepting it"));
    EXPECT_FALSE(confirm);
    EXPECT_DOUBLE_EQ(sleeps().back(), 0.1);
}

TEST_F(StructureInventory, PopcornDropsTheTopRowSlotBySlot) {
    use_settings({{"lag_offset", 2.0}});
    game.shown["inventory"] = true;
    inventory::popcorn_top_row();
    std::vector<std::string> expected;
    // Six slots lie 125 apart, at x 1690, 1815 and so on up to 2315, all at y 350. The pointer
    // must be over a slot before the drop key, as the key acts on what lies under it.
    for (int n = 0; n < 6; ++n) expected.insert(expected.end(), {move_to(1690 + 125 * n, 350), "DropItem"});
    EXPECT_EQ(journal_of({"move", "DropItem"}), expected);
    // Checks move_to itself, which built the list above. On a 2560 by 1440 screen, 1690 * 65535 /
    // 2560 is 43263.3 and 350 * 65535 / 1440 is 15928.6, both with the fraction cut off.
    EXPECT_EQ(expected.front(), "move 43263 15928");
    EXPECT_TRUE(logs::captured_records().empty());
    const auto waits = sleeps();
    // Two waits of 0.2 s for each of the six slots.
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 0.2), 12);
}

TEST_F(StructureInventory, TheRecoveryGuardsErrorIsNotCaught) {
    auto acting = acting_services();
    // The state check closes the tribelog, so this makes the check itself throw. The exception has
    // to pass through both loops; catching it there would let the recovery go on nesting.
    acting.tribelog_close = [] { throw player_state::recovery_depth_error("too deep"); };
    seams::install(acting);
    EXPECT_THROW(inventory::open(), player_state::recovery_depth_error);
    // The first miss runs the check, so the exception ends open() after one press.
    EXPECT_EQ(count_of("AccessInventory"), 1);

    game.shown["inventory"] = true;  // and never goes
    EXPECT_THROW(inventory::close(), player_state::recovery_depth_error);
    // Here the check comes only after the limit, so all three clicks are made before the
    // exception.
    EXPECT_EQ(count_of("click 2400 90"), 3);
}

}  // namespace
}  // namespace game_test
