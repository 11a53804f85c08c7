#pragma once
// The travel world with the drop-off and grindables storages: Use presses open nothing, an
// AccessInventory press opens what `access_opens` says (an inventory screen with the grinder's
// or a vault's own marks), the close button takes it away. Every Use is journaled with the
// tracked camera angles and crouch flag of that moment.
#include <cmath>
#include <deque>
#include <map>
#include <stdexcept>
#include <sstream>

#include "../ASA/travel_world.hpp"
#include "source/dudez_bot/deposit.hpp"
#include "source/dudez_bot/structures/dedi.hpp"
#include "source/utility/template_pipeline.hpp"

namespace game_test {

// Drawn only by this world, inside their regions of the 2560x1440 table.
inline constexpr icon_place STORAGE_ICONS[] = {
    {"grinder", 1120, 255, 100, 40, 41},
    {"vault", 1250, 330, 100, 40, 42},
    {"vault_full", 1430, 705, 100, 30, 43},
    {"grinder_storage_empty", 1425, 700, 100, 30, 44},
};

// The icon's art mixed with noise of its own so that its template scores `score` on it: through
// the bright-colour mask when `masked`, else unmasked and dimmed below that mask, so that only an
// unmasked test finds it.
inline cv::Mat faint_picture(const icon_place& icon, double score, bool masked) {
    namespace pipeline = source::utility::template_::pipeline;
    const auto lower = masked ? pipeline::bright_colour : pipeline::everything;
    const cv::Mat art = icon_picture(icon);
    cv::Mat noise(art.size(), CV_8UC3);
    cv::RNG rng(icon.seed + 1000);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
    const cv::Mat art_grey = pipeline::masked_grey(art, lower);
    const auto mixed = [&](double part) {
        cv::Mat out;
        cv::addWeighted(art, part, noise, 1 - part, 0, out);
        if (!masked) out.convertTo(out, -1, 0.7);  // every value under 200
        return out;
    };
    double low = 0, high = 1;
    for (int i = 0; i < 30; ++i) {
        const double part = (low + high) / 2;
        const double got = pipeline::match_single(pipeline::masked_grey(mixed(part), lower), art_grey).score;
        (got < score ? low : high) = part;
    }
    const cv::Mat out = mixed(high);
    const double got = pipeline::match_single(pipeline::masked_grey(out, lower), art_grey).score;
    if (std::abs(got - score) > 0.004) ADD_FAILURE() << icon.name << " scores " << got << ", not " << score;
    return out;
}

struct use_press {
    double yaw;
    double pitch;
    bool crouched;
    friend bool operator==(const use_press&, const use_press&) = default;
    friend std::ostream& operator<<(std::ostream& out, const use_press& u) {
        return out << "Use at (" << u.yaw << ", " << u.pitch << (u.crouched ? ") crouched" : ")");
    }
};

class deposit_fixture : public travel_fixture {
protected:
    void SetUp() override {
        travel_fixture::SetUp();
        for (const auto& icon : STORAGE_ICONS) {
            cv::imwrite("assets/icons1440/" + std::string(icon.name) + ".png", icon_picture(icon));
        }
        desk->set_screen_source([this](const platform::fake::desktop&) { return frame(); });
        fresh();
    }

    // A fresh game for each row of a table, with this world's reactions.
    void fresh() {
        new_game();
        use_default = "";
        access_opens.clear();
        access_default.clear();
        uses.clear();
        faint.clear();
        source::utility::utils::testing::reset();
        source::ASA::player::player_state::testing::reset();
        auto base = game.after_note;
        game.after_note = [this, base](const std::string& what) {
            base(what);
            storage(what);
        };
    }

    // What each AccessInventory press opens, in turn, then access_default: a list of screens,
    // such as {"inventory", "grinder"}; empty: nothing opens.
    std::deque<std::vector<std::string>> access_opens;
    std::vector<std::string> access_default;
    std::vector<use_press> uses;
    std::function<void(int use_number)> on_use;  // a test's own reaction to each Use
    // Icons drawn faint where they show: name -> (score, masked), as faint_picture makes them.
    std::map<std::string, std::pair<double, bool>> faint;

    void write(const std::string& base_name, const std::string& text) {
        engine_test::write_file("json_files/" + base_name + "_official.json", text);
    }

    int count_prefix(const std::string& prefix) const {
        int n = 0;
        for (const auto& e : game.journal) n += e.starts_with(prefix) ? 1 : 0;
        return n;
    }

    // The sleeps that are not a key press's fixed 0.05 s.
    std::vector<double> waits() const {
        std::vector<double> out;
        for (double s : sleeps()) {
            if (s != 0.05) out.push_back(s);
        }
        return out;
    }
    double waited() const {
        double total = 0;
        for (double s : waits()) total += s;
        return total;
    }

private:
    void storage(const std::string& what) {
        namespace utils = source::utility::utils;
        if (what == "Use") {
            uses.push_back({utils::current_yaw, utils::current_pitch, source::ASA::player::player_state::human.crouched});
            if (on_use) on_use(static_cast<int>(uses.size()));
        } else if (what == "AccessInventory") {
            std::vector<std::string> opens = access_default;
            if (!access_opens.empty()) {
                opens = access_opens.front();
                access_opens.pop_front();
            }
            for (const auto& icon : opens) game.shown[icon] = true;
        } else if (what == "click 2400 90") {
            for (const char* icon : {"inventory", "grinder", "vault", "vault_full", "grinder_storage_empty"})
                game.shown[icon] = false;
        }
    }

    std::shared_ptr<const platform::image> frame() {
        const auto plain = plain_frame();
        if (faint.empty()) return plain;
        auto picture = std::make_shared<platform::image>(*plain);
        for (const auto& [name, how] : faint) {
            if (!game.is_shown(name)) continue;
            const icon_place& icon = place_of(name);
            auto& drawn = faint_art_[name];
            if (drawn.second.empty() || drawn.first != how) drawn = {how, faint_picture(icon, how.first, how.second)};
            for (int y = 0; y < icon.height; ++y) {
                for (int x = 0; x < icon.width; ++x) {
                    const auto& px = drawn.second.at<cv::Vec3b>(y, x);
                    auto* out = picture->pixel(icon.x + x, icon.y + y);
                    out[0] = px[0];
                    out[1] = px[1];
                    out[2] = px[2];
                }
            }
        }
        return picture;
    }

    static const icon_place& place_of(const std::string& name) {
        for (const auto& icon : STORAGE_ICONS) {
            if (name == icon.name) return icon;
        }
        for (const auto& icon : ICONS) {
            if (name == icon.name) return icon;
        }
        throw std::invalid_argument("no icon " + name);
    }

    std::shared_ptr<const platform::image> plain_frame() {
        const auto base = game.frame();
        std::string key;
        for (const auto& icon : STORAGE_ICONS) key += game.is_shown(icon.name) ? '1' : '0';
        if (key.find('1') == std::string::npos) return base;
        if (base == last_base_ && key == last_key_) return last_frame_;
        auto picture = std::make_shared<platform::image>(*base);
        for (const auto& icon : STORAGE_ICONS) {
            if (!game.is_shown(icon.name)) continue;
            const cv::Mat art = icon_picture(icon);
            for (int y = 0; y < icon.height; ++y) {
                for (int x = 0; x < icon.width; ++x) {
                    const auto& px = art.at<cv::Vec3b>(y, x);
                    auto* out = picture->pixel(icon.x + x, icon.y + y);
                    out[0] = px[0];
                    out[1] = px[1];
                    out[2] = px[2];
                    out[3] = 255;
                }
            }
        }
        last_base_ = base;
        last_key_ = key;
        last_frame_ = picture;
        return picture;
    }

    std::shared_ptr<const platform::image> last_base_;
    std::string last_key_;
    std::shared_ptr<const platform::image> last_frame_;
    std::map<std::string, std::pair<std::pair<double, bool>, cv::Mat>> faint_art_;
};

}  // namespace game_test
