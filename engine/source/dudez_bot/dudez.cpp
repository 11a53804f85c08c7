/*
 * Carries out the visits that empty and refill a dudez, sending input and reading the screen
 * through the visit_seams services. The three visits that take a station record open the dudez
 * through station_open::open, giving it a callback that faces the dudez, and then act only if an
 * inventory shows. drop_off and collection use relative turns signed by side and reverse them
 * before returning. drop_off_nocrop uses absolute angles from load_dudez_face and returns to the
 * station yaw.
 */
#include "source/dudez_bot/dudez.hpp"

#include <stdexcept>
#include <string>

#include "source/dudez_bot/profile_files.hpp"
#include "source/dudez_bot/station_open.hpp"
#include "source/dudez_bot/structures/crop_plots.hpp"
#include "source/dudez_bot/visit_seams.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"

namespace source::dudez_bot::dudez {
namespace {

using source::logs::dudezlogs::logger;
using profile_files::profile_file_error;

const visit_seams::services& call() { return visit_seams::current(); }
void wait(double base) { visit_seams::wait(base); }

// A record without a side gives the text "None", which turn_sign treats like left and
// drop_off_nocrop refuses.
std::string side_of(const record& metadata) { return metadata.side ? *metadata.side : "None"; }
// Mirrors a visit: turn_right(40 * sign) is 40 to the right for "right" and 40 to the left for
// other text.
double turn_sign(const std::string& side) { return side == "right" ? 1 : -1; }

// Only an absent key takes the fallback; a key with a wrong value throws. The list's length is not
// checked here, so an empty list passes and is caught in drop_off_nocrop.
std::vector<double> face_entry(const common::json& document, const std::string& path, const std::string& key,
                               std::vector<double> fallback) {
    const auto it = document.find(key);
    if (it == document.end()) return fallback;
    if (!it->is_array()) {
        throw profile_file_error(path + ": " + key + " holds " + it->dump() + ", which is not a list of angles");
    }
    std::vector<double> angles;
    for (const auto& element : *it) angles.push_back(profile_files::angle(element, path, key));
    return angles;
}

}  // namespace

face_table load_dudez_face() {
    const std::string path = settings::profile_path("deposit_angles");
    const auto read = profile_files::read(path);
    // Stays an empty object for a malformed file, so both keys below are absent and take their
    // built-in angles.
    common::json document = common::json::object();
    if (read.outcome == common::read_outcome::malformed) {
        profile_files::warn_broken_once(path, "the built-in dudez angles are used", read.error);
    } else if (read.outcome == common::read_outcome::document) {
        document = read.document;
    }
    if (!document.is_object()) throw profile_file_error(path + ": the content is not an object of angles");
    return {face_entry(document, path, "dudez_face_right", {-36.85, 0}),
            face_entry(document, path, "dudez_face_left", {-137.97, 7.91})};
}

// The turns form a closed path. For a right-hand dudez the heading runs 0, 40 at the dudez, 130 at
// the crop plot, 40 again, then 0. Changing one turn means changing its counterpart, and the 130
// in the crop plot retry as well.
void drop_off(const record& metadata, int attempts) {
    const std::string direction = side_of(metadata);
    const double sign = turn_sign(direction);
    const std::string name = station_open::name_of(metadata);

    // facing and opening the dudez
    station_open::open(metadata, {.face = [sign] { call().turn_right(40 * sign); },
                                  .what = "the " + direction + " dudez at " + name,
                                  .limit = attempts,
                                  .recover = true});

    // emptying it; an over-full character drops pellets facing it, or seeds with its back to it
    bool turned_away = false;
    if (call().inventory_is_open()) {
        call().transfer_all_from();
        if (call().await_no_bounds("slot_capped", 0.7, 1)) {
            logger.debug("player is overcapped");
            call().search_in_object("pell");
            wait(0.2);
            call().drop_all_obj();
            call().search_in_inventory("pell");
            // No pellet icon after searching for pellets is taken to mean that seeds are what fill
            // the character.
            if (!call().await_no_bounds("snow_owl_pellet", 0.5, 0.5)) {
                logger.warning("DUDEZ is full of seeds");
                // The inventory is closed for the half turn and opened again after it, which is
                // why the search has to be entered anew.
                call().player_close();
                wait(0.1);
                call().turn_right(180);
                wait(0.1);
                call().player_open();
                call().search_in_inventory("seed");
                turned_away = true;
            }
            // A single point serves all eight drops: a slot start of 100, 200 gives 150, 270.
            const int x = call().get_pixel_loc("inv_slot_start_x") + 50;
            const int y = call().get_pixel_loc("inv_slot_start_y") + 70;
            call().click(x, y);
            for (int i = 0; i < 8; ++i) {
                // Puts the cursor back on the same slot before each press, in case it has moved.
                call().move_mouse(x, y);
                call().press_key("DropItem");
                wait(0.3);
            }
            wait(0.1);
        }
    }

    // the crop plot beside it
    call().player_close();
    wait(0.2);
    if (turned_away) call().turn_left(180);
    call().turn_right(90 * sign);
    wait(0.3);
    call().inventory_open();
    if (!call().await_template("crop_plot", 0.7, 2)) {
        logger.warning("the " + direction + " crop plot at " + name + "tp failed to open retrying now");
        call().zero();
        call().set_yaw(utility::utils::yaw_value(station_open::yaw_of(metadata)));
        // Starts from the station yaw, so it covers both earlier turns at once: 40 to the dudez
        // plus 90 to the crop plot.
        call().turn_right(130 * sign);
        wait(0.2);
        call().inventory_open();
    }
    // Guards the exchange: the plot's contents are taken first, then the whole inventory is
    // offered to it. When the retry failed too, this is skipped and the turns below still fit.
    if (call().check_template("crop_plot", 0.7)) {
        call().transfer_all_from();
        wait(0.2);
        call().transfer_all_inventory();
        wait(0.2);
        call().inventory_close();
    }
    wait(0.2);

    // back to the dudez, once more when the crop plot still shows
    call().turn_left(90 * sign);
    wait(0.2);
    call().inventory_open();
    // Seeing the crop plot here means the turn back did not register, so the same turn is sent
    // again instead of feeding the wrong inventory.
    if (call().check_template("crop_plot", 0.7)) {
        logger.debug("failed to turn away from the crop plot retrying now");
        call().inventory_close();
        wait(0.5);
        call().turn_left(90 * sign);
        wait(0.3);
        call().inventory_open();
        wait(0.3);
    }

    // feeding it
    if (call().inventory_is_open()) {
        call().search_in_inventory("seed");
        wait(0.2);
        call().transfer_all_inventory();
        wait(0.2);
        // Dropping the dudez's pellets between two seed transfers lets the second one move seeds
        // that the first left behind.
        if (settings::current().seeds_230) {
            call().search_in_object("pell");
            wait(0.2);
            call().drop_all_obj();
            call().search_in_inventory("seed");
            wait(0.2);
            call().transfer_all_inventory();
            wait(0.2);
        }
        call().search_in_inventory("pell");
        wait(0.2);
        call().transfer_all_inventory();
        wait(0.2);
    }

    call().inventory_close();
    wait(0.2);
    call().turn_left(40 * sign);
}

void drop_off_nocrop(const record& metadata, int attempts) {
    const face_table faces = load_dudez_face();
    const std::string side = side_of(metadata);
    if (side != "right" && side != "left") {
        throw std::invalid_argument("the dudez side must be \"right\" or \"left\", not \"" + side + "\"");
    }
    // The reference points into faces, which lives until the function returns.
    const std::vector<double>& face = side == "right" ? faces.right : faces.left;
    if (face.size() != 2) {
        throw std::invalid_argument("the " + side + " dudez face must hold a yaw and a pitch, not " +
                                    std::to_string(face.size()) + " values");
    }
    const double yaw = face[0];
    const double pitch = face[1];

    station_open::open(metadata, {.face = [yaw, pitch] { call().turn_to(yaw, pitch); },
                                  .what = "the " + side + " dudez at " + station_open::name_of(metadata),
                                  .limit = attempts,
                                  .recover = true});
    if (call().inventory_is_open()) {
        call().transfer_all_from();
        call().search_in_inventory("y trap");
        wait(0.2);
        call().transfer_all_inventory();  // also when the search shows nothing
    }
    call().inventory_close();
    wait(0.2);
    // An absolute turn, so it restores the heading whichever side was visited.
    call().turn_to(settings::current().station_yaw, 0);
}

void collection(const record& metadata, int attempts) {
    const std::string side = side_of(metadata);
    const double sign = turn_sign(side);
    station_open::open(metadata, {.face = [sign] { call().turn_right(40 * sign); },
                                  .what = "the " + side + " dudez at " + station_open::name_of(metadata),
                                  .limit = attempts,
                                  .recover = true});
    // Only the transfer depends on an open inventory; the close and the turn back run either way.
    if (call().inventory_is_open()) call().transfer_all_from();
    call().inventory_close();
    call().turn_left(40 * sign);
}

// The turns of 180, 90 and 90 add up to a full circle, provided harvest_3 ends on the heading it
// began with.
void y_trap_harvest() {
    call().get_yaw_pitch();  // re-reads the tracked angles
    wait(0.2);
    call().turn_right(180);
    wait(0.2);
    call().inventory_open();
    call().transfer_all_from();
    call().inventory_close();
    wait(0.2);
    call().turn_right(90);
    structures::crop_plots::harvest_3();
    call().turn_right(90);
    wait(0.2);
    call().inventory_open();
    call().search_in_inventory("y");
    call().transfer_all_inventory();
    call().transfer_all_inventory();
    call().inventory_close();
    wait(0.2);
    // Not reversed here, so the routine returns with the camera lowered.
    call().turn_down(80);
    wait(0.2);
}

}  // namespace source::dudez_bot::dudez
