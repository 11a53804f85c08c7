/*
 * Tests depositing into stacks of boxes that are described in a JSON file. A test writes the file,
 * calls dedi_deposit with a stack id and a height, and compares the recorded Use presses, keys,
 * waits and console reads. An active stack is served box by box from the file; a matching stack
 * that is not active runs a fixed macro whose rows depend on the height. The file is read again at
 * each box, so the on_use hook can change it in the middle of a walk.
 */
#include "source/dudez_bot/structures/dedi.hpp"

#include "deposit_world.hpp"

namespace game_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace dedi = source::dudez_bot::structures::dedi;
namespace deposit = source::dudez_bot::deposit;
namespace utils = source::utility::utils;
using source::ASA::player::player_state::human;

// The crouched argument is raw JSON text, not a bool, so a test can pass "0", "null" or a quoted
// string and see how it is judged.
std::string box(double yaw, double pitch, const std::string& crouched) {
    std::ostringstream out;
    out << R"({"location": {"yaw": )" << yaw << R"(, "pitch": )" << pitch << R"(}, "crouched": )" << crouched
        << R"(, "resource": "metal"})";
    return out.str();
}

// Active is raw JSON text too, while the id is placed between quotes as it is and must need no
// escaping.
std::string stack(const std::string& id, const std::string& active, const std::vector<std::string>& boxes) {
    std::string out = R"({"dediID": ")" + id + R"(", "active": )" + active + R"(, "dediBoxes": [)";
    for (std::size_t i = 0; i < boxes.size(); ++i) out += (i ? ", " : "") + boxes[i];
    return out + "]}";
}

std::string file(const std::vector<std::string>& stacks) {
    std::string out = "[";
    for (std::size_t i = 0; i < stacks.size(); ++i) out += (i ? ", " : "") + stacks[i];
    return out + "]";
}

// Standing, crouched and standing again, the last through a 0 instead of false. One walk over
// these three covers both changes of posture.
const std::vector<std::string> THREE_BOXES = {box(10, -20, "false"), box(50, 5, "true"), box(-170, 30, "0")};

class DediStacks : public deposit_fixture {
protected:
    void SetUp() override {
        deposit_fixture::SetUp();
        // None of the boxes in these tests has yaw 30, so a final yaw of 30 shows that the walk
        // turned back to the station.
        use_settings({{"station_yaw", 30}});
    }
    std::vector<std::string> presses() const { return journal_of({"Use", "Crouch", "Run"}); }
    // Every walk that ends normally must leave the view level, at the station's yaw and with the
    // character standing, even when no box was served.
    void expect_station_facing() const {
        EXPECT_DOUBLE_EQ(utils::current_yaw, 30);
        EXPECT_DOUBLE_EQ(utils::current_pitch, 0);
        EXPECT_FALSE(human.crouched);
    }
};

TEST_F(DediStacks, AnActiveStackIsServedBoxByBoxFromOneConsoleRead) {
    // The grindables stack is active as well; its box at 1, 1 must not show up among the presses.
    write("dedis", file({stack("grindables", "true", {box(1, 1, "false")}), stack("deposit", "true", THREE_BOXES)}));
    dedi::dedi_deposit("deposit", 3);

    EXPECT_EQ(ccc_reads(), 1);
    EXPECT_THAT(uses, ElementsAre(use_press{10, -20, false}, use_press{50, 5, true}, use_press{-170, 30, false}));
    // the console read's own Run first: it stands the character up
    EXPECT_EQ(presses(), (std::vector<std::string>{"Run", "Use", "Crouch", "Use", "Run", "Run", "Run", "Use"}));
    expect_station_facing();
    // per box from its turn: 0.3, the posture's fixed 0.1 and 0.2 when it changes, 0.2 after Use
    const auto w = waits();
    // Only the end of the list is compared, since the console read adds waits of its own before
    // it. The ten are 2 for the first box, which needs no change of posture, and 4 for each of the
    // other two.
    ASSERT_GE(w.size(), 10u);
    EXPECT_THAT(std::vector<double>(w.end() - 10, w.end()),
                ElementsAre(0.3, 0.2, 0.3, 0.1, 0.2, 0.2, 0.3, 0.1, 0.2, 0.2));
}

TEST_F(DediStacks, ACrouchedBoxWhileCrouchedPressesNothingButWaits) {
    write("dedis", file({stack("deposit", "true", {box(10, 0, "true"), box(20, 0, "true")})}));
    dedi::dedi_deposit("deposit", 3);
    // One Crouch serves both boxes, and the three Run presses at the end are the closing stand-up.
    EXPECT_EQ(presses(), (std::vector<std::string>{"Run", "Crouch", "Use", "Use", "Run", "Run", "Run"}));
    const auto w = waits();
    // The second box skips the 0.1 that goes with a key press but keeps the 0.2 posture wait,
    // giving 0.3, 0.2, 0.2. A standing box met while standing has no posture wait at all.
    ASSERT_GE(w.size(), 8u);
    // the closing stand-up's fixed 0.1 last
    EXPECT_THAT(std::vector<double>(w.end() - 8, w.end()), ElementsAre(0.3, 0.1, 0.2, 0.2, 0.3, 0.2, 0.2, 0.1));
    expect_station_facing();
}

TEST_F(DediStacks, TheFileIsReadAgainAtEveryBox) {
    write("dedis", file({stack("deposit", "true", THREE_BOXES)}));
    // The hook runs at the first Use, when box 0 has already been faced. Boxes 1 and 2 therefore
    // come from the new file, while the new box 0 is not visited.
    on_use = [this](int n) {
        if (n == 1) write("dedis", file({stack("deposit", "true", {box(0, 0, "false"), box(-45, -10, "false"), box(5, 5, "false")})}));
    };
    dedi::dedi_deposit("deposit", 3);
    EXPECT_THAT(uses, ElementsAre(use_press{10, -20, false}, use_press{-45, -10, false}, use_press{5, 5, false}));
}

// Active is stricter than crouched: it has to be true or equal to 1, so 2 and the text "true" do
// not count.
TEST_F(DediStacks, ActiveIsTrueOrOneElseTheMacroRuns) {
    struct row {
        const char* active;
        int uses;  // an active stack: its 3 boxes; the macro at height 2: 4
    };
    const row rows[] = {{"true", 3}, {"1", 3}, {"1.0", 3}, {"\"true\"", 4}, {"false", 4}, {"null", 4}, {"2", 4}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.active);
        fresh();
        write("dedis", file({stack("deposit", r.active, THREE_BOXES)}));
        // Height 2 is chosen because its macro makes 4 presses, which cannot be confused with the
        // 3 boxes of the file.
        dedi::dedi_deposit("deposit", 2);
        EXPECT_EQ(static_cast<int>(uses.size()), r.uses);
        EXPECT_EQ(count_of("Crouch"), 1);  // the macro's own, or the crouched box's
        expect_station_facing();
    }
}

TEST_F(DediStacks, AnInactiveStackNeedsNoBoxesAndNoStackStillEndsAtTheStation) {
    // Neither stack has dediBoxes. The first is inactive and the second has another id, so the
    // missing list is not an error.
    write("dedis", R"([{"dediID": "deposit", "active": false}, {"dediID": "other", "active": true}])");
    dedi::dedi_deposit("deposit", 0);
    EXPECT_EQ(uses.size(), 4u);
    expect_station_facing();

    fresh();
    // The file from above is still in place after fresh(), so this is an unknown id, not a missing
    // file. The macro does not run for it.
    dedi::dedi_deposit("grindables", 3);
    EXPECT_TRUE(uses.empty());
    EXPECT_EQ(ccc_reads(), 1);
    expect_station_facing();

    fresh();
    write("dedis", file({stack("deposit", "true", {})}));
    human.crouched = true;
    dedi::dedi_deposit("deposit", 3);
    EXPECT_TRUE(uses.empty());
    EXPECT_EQ(presses(), (std::vector<std::string>{"Run"}));  // the console read stood it up
    expect_station_facing();
}

// The number of boxes comes from each stack, but a box is looked up by id and index, which finds
// the first stack with that id. The second stack's single box is therefore faced at 10, 0. In the
// second case its box 0 works the same way, and its box 1 has no counterpart in the first stack,
// so the error follows 2 presses.
TEST_F(DediStacks, TwoStacksOfOneIdAreBothFacedAtTheFirstOnesBoxes) {
    write("dedis", file({stack("deposit", "true", {box(10, 0, "false"), box(20, 0, "false")}),
                         stack("deposit", "true", {box(90, 9, "true")})}));
    dedi::dedi_deposit("deposit", 3);
    EXPECT_THAT(uses, ElementsAre(use_press{10, 0, false}, use_press{20, 0, false}, use_press{10, 0, false}));

    fresh();
    write("dedis", file({stack("deposit", "true", {box(10, 0, "false")}),
                         stack("deposit", "true", {box(90, 9, "true"), box(80, 8, "true")})}));
    EXPECT_THROW(dedi::dedi_deposit("deposit", 3), dedi::profile_error);  // the first stack has no box 1
    EXPECT_EQ(uses.size(), 2u);
}

TEST_F(DediStacks, CrouchedIsTakenByItsTruth) {
    // Zero, null and empty text, lists or objects mean standing. Anything else means crouched,
    // including the text "no" and a list that holds a 0.
    const std::pair<const char*, bool> rows[] = {{"false", false}, {"0", false}, {"null", false}, {"\"\"", false},
                                                 {"[]", false},    {"{}", false}, {"true", true},  {"\"no\"", true},
                                                 {"[0]", true},    {"0.5", true}};
    for (const auto& [value, crouched] : rows) {
        SCOPED_TRACE(value);
        fresh();
        write("dedis", file({stack("deposit", "true", {box(10, 0, value)})}));
        dedi::dedi_deposit("deposit", 3);
        ASSERT_EQ(uses.size(), 1u);
        EXPECT_EQ(uses[0].crouched, crouched);
    }
}

TEST_F(DediStacks, FaultsOfTheFileAreErrorsNamingIt) {
    struct row {
        const char* what;
        std::string text;  // empty: no file
        std::string message;
        int uses;  // served before the error
        bool turned;
    };
    const std::string path = "json_files/dedis_official.json";
    // Faults of the file as a whole are found before the console read, so the character has not
    // turned yet. Faults inside a stack or box appear after it. Stacks are checked one at a time,
    // so a bad stack behind a good one is reported once the 3 good boxes are served.
    const std::vector<row> rows = {
        {"missing", "", path + ": the file is missing", 0, false},
        {"blank", "  \n", path + ": the file is blank", 0, false},
        {"malformed", "[{", path, 0, false},
        {"not an array", R"({"dediID": "deposit"})", path + ": the top level is not an array of stacks", 0, false},
        {"a stack without an id before", R"([{"active": true}, )" + stack("deposit", "true", THREE_BOXES) + "]",
         path + ": stack 0 has no 'dediID'", 0, true},
        {"a stack without an id after", R"([)" + stack("deposit", "true", THREE_BOXES) + R"(, {"active": true}])",
         path + ": stack 1 has no 'dediID'", 3, true},
        {"without active", R"([{"dediID": "deposit", "dediBoxes": []}])", path + ": stack 'deposit' has no 'active'", 0, true},
        {"without boxes", R"([{"dediID": "deposit", "active": true}])", path + ": stack 'deposit' has no 'dediBoxes'", 0, true},
        {"a box without location", file({stack("deposit", "true", {R"({"crouched": false})"})}),
         path + ": stack 'deposit' box 0 has no 'location'", 0, true},
        {"a box without crouched", file({stack("deposit", "true", {R"({"location": {"yaw": 1, "pitch": 2}})"})}),
         path + ": stack 'deposit' box 0 has no 'crouched'", 0, true},
        {"a yaw that is a text", file({stack("deposit", "true", {R"({"location": {"yaw": "1", "pitch": 2}, "crouched": 0})"})}),
         path + ": stack 'deposit' box 0 location: 'yaw' is not a number", 0, true},
        {"a pitch missing", file({stack("deposit", "true", {R"({"location": {"yaw": 1}, "crouched": 0})"})}),
         path + ": stack 'deposit' box 0 location has no 'pitch'", 0, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        fresh();
        std::error_code ec;
        // fresh() leaves the file in place, so it is removed here for the missing case. The
        // error_code overload keeps an absent file from throwing.
        fs::remove(path, ec);
        if (!r.text.empty()) write("dedis", r.text);
        try {
            dedi::dedi_deposit("deposit", 3);
            ADD_FAILURE() << "no error";
        } catch (const dedi::profile_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(r.message));
        }
        EXPECT_EQ(static_cast<int>(uses.size()), r.uses);
        EXPECT_EQ(ccc_reads(), r.turned ? 1 : 0);
    }
}

TEST_F(DediStacks, TheIdGoneAtABoxLookupIsAnError) {
    write("dedis", file({stack("deposit", "true", THREE_BOXES)}));
    // The stack disappears after box 0 was served, so the lookup for box 1 finds no such id. In
    // the middle of a walk this is an error, unlike an id that was unknown from the start.
    on_use = [this](int n) {
        if (n == 1) write("dedis", file({stack("grindables", "true", THREE_BOXES)}));
    };
    try {
        dedi::dedi_deposit("deposit", 3);
        ADD_FAILURE() << "no error";
    } catch (const dedi::profile_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("no stack 'deposit' any more at box 1"));
    }
    EXPECT_EQ(uses.size(), 1u);
}

TEST_F(DediStacks, GetInfoOnDedi) {
    write("dedis", file({stack("deposit", "true", THREE_BOXES)}));
    const auto found = dedi::get_info_on_dedi("deposit", 1);
    ASSERT_TRUE(found.has_value());
    EXPECT_DOUBLE_EQ(found->yaw, 50);
    EXPECT_DOUBLE_EQ(found->pitch, 5);
    EXPECT_TRUE(found->crouched);
    // An unknown id gives an empty result, while an index outside 0 to 2 for a known id throws.
    // Neither kind of lookup sends any input.
    EXPECT_FALSE(dedi::get_info_on_dedi("grindables", 0).has_value());
    EXPECT_THROW((void)dedi::get_info_on_dedi("deposit", 3), dedi::profile_error);
    EXPECT_THROW((void)dedi::get_info_on_dedi("deposit", -1), dedi::profile_error);
    EXPECT_TRUE(desk->events().empty());
}

class DediMacro : public deposit_fixture {};

TEST_F(DediMacro, HeightThreeServesThreeRowsAnyOtherTwo) {
    struct row {
        std::int64_t height;
        double lag;
        std::vector<use_press> uses;
        double waited;
    };
    const std::vector<use_press> three = {{-10, 15, false}, {30, 15, false}, {-10, 0, false},
                                          {30, 0, false},   {30, -30, false}, {-10, -30, false}};
    // The shorter macro is the longer one without its first two presses, the pair at pitch 15.
    const std::vector<use_press> two(three.begin() + 2, three.end());
    // Only a height of exactly 3 gives six presses; 4 falls back to four, just as 0 does. A lag of
    // 2 doubles the waits, from 4.0 to 8.0 and from 2.5 to 5.0.
    const std::vector<row> rows = {{3, 1, three, 4.0}, {2, 1, two, 2.5}, {0, 1, two, 2.5},
                                   {4, 1, two, 2.5},   {3, 2, three, 8.0}, {0, 2, two, 5.0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << "height " << r.height << " lag " << r.lag);
        fresh();
        use_settings({{"lag_offset", r.lag}});
        // Both entry points have to behave the same, so each runs through the same checks.
        for (const auto& entry : {std::function<void()>([&] { dedi::dedi_deposit_deafult(r.height); }),
                                  std::function<void()>([&] { deposit::dedi_deposit(r.height); })}) {
            // Clears the records of the first entry point before the second one runs. The lag
            // setting made above stays in force.
            fresh();
            entry();
            EXPECT_EQ(uses, r.uses);
            EXPECT_EQ(journal_of({"Use", "Crouch", "Run"}).size(), r.uses.size() + 2);
            EXPECT_EQ(count_of("Crouch"), 1);
            EXPECT_EQ(count_of("Run"), 1);
            EXPECT_NEAR(waited(), r.waited, 1e-9);
            const auto all = sleeps();
            // One 0.05 pause for each key: the Use presses plus one Crouch and one Run. It stays
            // 0.05 at lag 2, so the lag does not scale it.
            EXPECT_EQ(std::count(all.begin(), all.end(), 0.05), static_cast<long>(r.uses.size() + 2));
            EXPECT_DOUBLE_EQ(utils::current_yaw, 0);
            EXPECT_DOUBLE_EQ(utils::current_pitch, 0);
            EXPECT_FALSE(human.crouched);  // the record is not told of the macro's own Crouch
            EXPECT_EQ(ccc_reads(), 0);
        }
    }
}

}  // namespace
}  // namespace game_test
