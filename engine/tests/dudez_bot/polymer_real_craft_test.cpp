// One Craft All through the real inventory, mouse and vision modules on the fake desktop:
// the game's context menu shows on the right-click and its queue on the Craft All click.
#include <cmath>

#include "../ASA/player/scripted_game.hpp"
#include "source/dudez_bot/industry_seams.hpp"
#include "source/dudez_bot/polymer.hpp"

namespace game_test {
namespace {

using ::testing::ElementsAre;
namespace polymer = source::dudez_bot::polymer;

// A picture the fake game can show: the template's file name, its place on the 2560x1440 screen
// and the seed of its noise.
struct drawn {
    const char* name;
    cv::Rect at;
    unsigned seed;
};
// The Craft All point 1807 516 lies inside this rectangle.
const drawn MENU{"craft_all_menu", {1750, 480, 100, 100}, 71};
const drawn QUEUE{"cancel_queue", {1850, 920, 200, 40}, 72};

// Closes the loop between input and screen. Posted clicks reach react, which sets menu and queue;
// frame paints the pictures for whichever is set; the vision code then finds them in the next
// capture.
class RealCraftAll : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        source::dudez_bot::industry_seams::restore_defaults();
        for (const auto& d : {MENU, QUEUE}) cv::imwrite("assets/icons1440/" + std::string(d.name) + ".png", art(d));
        // Goes after the writes, so that the new images are read instead of templates cached
        // earlier.
        tpl::pipeline::clear_template_cache();
        game.shown["inventory"] = true;
        desk->set_event_listener([this](platform::fake::desktop& d, const event& e) {
            // The scripted game hears the event first, so its own reactions go on beside the menu
            // and queue added here.
            game.hear(d, e);
            react(e);
        });
        desk->set_screen_source([this](const platform::fake::desktop&) { return frame(); });
    }

    // The same seed gives the same pixels each time, so the image on disk and the one painted on
    // the screen match exactly.
    static cv::Mat art(const drawn& d) {
        cv::Mat out(d.at.height, d.at.width, CV_8UC3);
        cv::RNG rng(d.seed);
        rng.fill(out, cv::RNG::UNIFORM, 0, 256);
        return out;
    }

    void react(const event& e) {
        // A mouse message packs x into the low 16 bits and y into the next 16: 0x0204070F is x
        // 0x070F = 1807 and y 0x0204 = 516.
        const int x = static_cast<int>(e.lparam & 0xffff);
        const int y = static_cast<int>((e.lparam >> 16) & 0xffff);
        if (e.kind == event_kind::post_message && e.msg == platform::WM_RBUTTONDOWN) {
            input.push_back("right_click " + std::to_string(x) + " " + std::to_string(y));
            menu = true;
        }
        if (e.kind == event_kind::post_message && e.msg == platform::WM_LBUTTONDOWN) {
            input.push_back("click " + std::to_string(x) + " " + std::to_string(y));
            // The queue starts only if the menu was up when the click landed, so this must come
            // before the menu is cleared. Any left click closes the menu; the queue stays once
            // shown.
            if (menu && x == 1807 && y == 516) queue = true;
            menu = false;
        }
        // Flag 0x8000 marks absolute coordinates, scaled to 0..65535 over the screen. Rounding
        // restores the pixel: 1680 is sent as about 43007, which scales back to 1679.99.
        if (e.kind == event_kind::mouse_event && (e.flags & 0x8000) != 0) {
            input.push_back("move " + std::to_string(std::lround(e.dx * 2560.0 / 65535)) + " " +
                            std::to_string(std::lround(e.dy * 1440.0 / 65535)));
        }
    }

    std::shared_ptr<const platform::image> frame() {
        // A copy is painted, leaving the scripted game's own frame as it was.
        auto picture = std::make_shared<platform::image>(*game.frame());
        for (const auto& [d, on] : {std::pair{MENU, menu}, std::pair{QUEUE, queue}}) {
            if (!on) continue;
            const cv::Mat pixels = art(d);
            for (int y = 0; y < d.at.height; ++y) {
                for (int x = 0; x < d.at.width; ++x) {
                    const auto& px = pixels.at<cv::Vec3b>(y, x);
                    auto* out = picture->pixel(d.at.x + x, d.at.y + y);
                    out[0] = px[0];
                    out[1] = px[1];
                    out[2] = px[2];
                    out[3] = 255;
                }
            }
        }
        return picture;
    }

    bool menu = false;
    bool queue = false;
    std::vector<std::string> input;
};

TEST_F(RealCraftAll, ClicksAndMovesInOrder) {
    EXPECT_TRUE(polymer::craft_by_key("cementing paste", {.queue_target = 200}));
    EXPECT_THAT(input, ElementsAre(
                           // the search, twice: the structure's search bar
                           "click 1680 270", "click 1680 270",
                           // the first result slot selected
                           "move 1789 376", "click 1789 376",
                           // round 1: its menu and Craft All
                           "right_click 1789 376", "click 1807 516",
                           // round 2, back onto the slot first
                           "move 1789 376", "right_click 1789 376", "click 1807 516",
                           // parked on the search bar
                           "move 1680 270"));
    // Holds only if a click hit 1807 516 while the menu was open.
    EXPECT_TRUE(queue);
}

}  // namespace
}  // namespace game_test
