// The opening loop as each visit runs it: opened at once, on a retry, on the last retry (no
// recovery and no ERROR), never, and with a limit of 1; each routine named in its records.
#include "source/dudez_bot/station_open.hpp"

#include <functional>

#include "source/dudez_bot/dudez.hpp"
#include "source/dudez_bot/iguanadon.hpp"
#include "source/dudez_bot/pego.hpp"
#include "visit_services.hpp"

namespace visit_test {
namespace {

namespace dudez = source::dudez_bot::dudez;
namespace pego = source::dudez_bot::pego;
namespace iguanadon = source::dudez_bot::iguanadon;

// One routine under test, with the arguments bound and the texts its records must carry. `what` is
// the station's description as it appears in the retry and failure messages, and `tunable` is the
// limit handed over when a case has no limit of its own.
struct routine {
    const char* function;
    std::function<void(int limit)> run;
    const char* what;
    std::vector<std::string> facing;  // the turn before every open
    int tunable;
    bool recovers;  // else an ERROR
};

class OpeningLoop : public visit_fixture {
protected:
    // The loop's own part of the journal: up to the first answer that showed an inventory, or the
    // limit's record.
    std::vector<std::string> loop_part() const {
        // Each entry is copied before it is tested, so the one that ends the loop is part of the
        // result and gets compared too.
        std::vector<std::string> out;
        for (const auto& e : journal) {
            out.push_back(e);
            if (e == "is_open true" || e.rfind("force_recovery", 0) == 0 || e.rfind("ERROR", 0) == 0) break;
        }
        return out;
    }
    std::vector<routine> routines() {
        // The yaw of 30 given to each station comes back in the journal as "set_yaw 30" on every
        // retry. The lambdas below capture by value because these records are locals that end with
        // this call, while the routines run later.
        const auto right = station("dudez 1", 30, "right");
        const auto left = station("dudez 1", 30, "left");
        const auto pego_tp = station("pego 4", 30);
        const auto iggy = station("iggy", 30);
        return {
            {"drop_off", [=](int n) { dudez::drop_off(right, n); }, "the right dudez at dudez 1", {"turn_right 40"}, 7, true},
            {"drop_off_nocrop", [=](int n) { dudez::drop_off_nocrop(left, n); }, "the left dudez at dudez 1",
             {"turn_to -137.97 7.91"}, 7, true},
            {"collection", [=](int n) { dudez::collection(left, n); }, "the left dudez at dudez 1", {"turn_right -40"}, 7, true},
            {"pego_pickup", [=](int n) { pego::pego_pickup(pego_tp, n); }, "the pego at pego 4", {"turn_up 15"}, 7, true},
            {"iguanadon_open", [=](int n) { iguanadon::iguanadon_open(iggy, n); }, "the iguanadon at iggy", {}, 3, false},
        };
    }
};

// Runs all five routines through all five cases. The expected journal is rebuilt step by step from
// the case's numbers, so order and text are checked as well as counts.
TEST_F(OpeningLoop, Cases) {
    struct row {
        const char* name;
        // -2 stands for as many failures as the limit. With a limit of 7, seven opens show nothing
        // and the eighth succeeds.
        int fails;  // tests that show nothing before one shows; -1: never
        int limit;  // 0: the tunable
    };
    const std::vector<row> rows = {
        {"at once", 0, 0}, {"on the second retry", 2, 0}, {"on the last retry", -2, 0}, {"never", -1, 0}, {"limit 1", -1, 1},
    };
    for (const auto& r : routines()) {
        for (const auto& c : rows) {
            SCOPED_TRACE(std::string(r.function) + ", " + c.name);
            // One fixture object serves all 25 combinations, so records and answers left from the
            // previous one have to go first.
            journal.clear();
            script.clear();
            standing.clear();
            const int limit = c.limit > 0 ? c.limit : r.tunable;
            const int fails = c.fails == -2 ? limit : c.fails;
            if (fails >= 0) {
                // The failures are answered first and true follows them: fails = 2 gives false,
                // false, true, which means three opens and two retries.
                answer("is_open", std::vector<bool>(static_cast<std::size_t>(fails), false), true);
            } else {
                answer("is_open", false);
            }
            answer("check crop_plot", {fails >= 0}, false);  // a crop plot's take-all only after an open
            answer("await crop_plot", true);

            r.run(limit);

            const auto loop = loop_part();
            // A loop that never succeeds uses up its whole limit. The first open is not a retry,
            // so a limit of 1 still means two opens.
            const int retries = fails >= 0 ? fails : limit;
            EXPECT_EQ(std::count(loop.begin(), loop.end(), "inventory.open"), retries + 1);
            EXPECT_EQ(std::count(loop.begin(), loop.end(), "zero"), retries);
            std::vector<std::string> expected_loop;
            for (int i = 0; i <= retries; ++i) {
                // Round 0 is the plain first attempt. Later rounds start with the message, then
                // "zero" and "set_yaw 30", and only then repeat the routine's own turn, since the
                // view was put back. For drop_off with two failures the counters read "1 / 7" and
                // "2 / 7".
                if (i > 0) {
                    expected_loop.push_back("DEBUG " + std::string(r.function) + ": " + r.what +
                                            " could not be accessed retrying " + std::to_string(i) + " / " +
                                            std::to_string(limit));
                    expected_loop.insert(expected_loop.end(), {"zero", "set_yaw 30"});
                }
                expected_loop.insert(expected_loop.end(), r.facing.begin(), r.facing.end());
                expected_loop.insert(expected_loop.end(), {"sleep 0.2", "inventory.open", fails >= 0 && i == retries ? "is_open true" : "is_open false"});
            }
            if (fails < 0) {
                expected_loop.push_back(r.recovers ? "force_recovery " + std::string(r.what) + " could not be accessed after " +
                                                         std::to_string(limit) + " attempts"
                                                   : "ERROR " + std::string(r.function) + ": " + r.what +
                                                         " could not be accesssed after " + std::to_string(limit) + " attempts");
            }
            EXPECT_EQ(loop, expected_loop);
            // These counts cover the whole journal, as loop_part() stops at the first such record
            // and would hide a second one.
            EXPECT_EQ(count_prefix("force_recovery"), fails < 0 && r.recovers ? 1 : 0);
            EXPECT_EQ(count_prefix("ERROR"), fails < 0 && !r.recovers ? 1 : 0);
            if (fails < 0) {
                EXPECT_EQ(count("transfer_all_from"), 0);
            }
        }
    }
}

// Goes through the full iguanadon visit instead of the opening alone. Three failures equal the
// limit of 3 used above, so the fourth open succeeds and the seed steps must follow in this order.
TEST_F(OpeningLoop, TheIguanadonOpenedOnItsLastRetryMakesSeeds) {
    answer("is_open", {false, false, false}, true);
    iguanadon::iguanadon(station("iggy", 30));
    EXPECT_EQ(count_prefix("ERROR"), 0);
    EXPECT_EQ(only({"transfer_all_from", "key Use", "search_in_object"}),
              (std::vector<std::string>{"transfer_all_from", "key Use", "search_in_object seed", "transfer_all_from"}));
}

}  // namespace
}  // namespace visit_test
