/*
 * Deposits into stacks of dedicated storage boxes, aiming at each box with angles from the
 * profile's dedis JSON file. dedi_deposit() finds the stacks of the requested type and visits
 * their boxes through get_info_on_dedi(), or runs the fixed macro dedi_deposit_deafult() for a
 * stack that is not active. The file is read from disk for each lookup and nothing is cached.
 * Missing or ill-typed data throws profile_error with the path and the place in the file, which
 * can happen after some boxes were already used.
 */
#include "source/dudez_bot/structures/dedi.hpp"

#include <cmath>

#include "common/paths.hpp"
#include "common/truth.hpp"
#include "platform/clock.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/settings.hpp"
#include "source/utility/utils.hpp"

namespace source::dudez_bot::structures::dedi {

namespace utils = source::utility::utils;
using source::ASA::player::player_state::human;

namespace {

// Scales by the lag setting: with lag_offset 1.5, a wait of 0.2 sleeps 0.3 seconds.
void wait(double seconds) { platform::sleep(seconds * settings::current().lag_offset); }

std::string dedis_path() { return settings::profile_path("dedis"); }

// The noreturn mark lets callers use it as the end of a branch: load_dedi_data() needs no return
// or break after it.
[[noreturn]] void fail(const std::string& path, const std::string& what) { throw profile_error(path + ": " + what); }

// Returns the same document it was given, so the caller must keep that document alive while using
// the stacks.
const common::json& stacks_of(const common::json& document, const std::string& path) {
    if (!document.is_array()) fail(path, "the top level is not an array of stacks");
    return document;
}

// The reference points into the object passed in and lives only as long as that. where is the
// human-readable place for the error text, such as "stack 'x' box 2".
const common::json& key_of(const common::json& object, const char* key, const std::string& path,
                           const std::string& where) {
    if (!object.is_object()) fail(path, where + " is not an object");
    const auto it = object.find(key);
    if (it == object.end()) fail(path, where + " has no '" + key + "'");
    return *it;
}

double number_of(const common::json& object, const char* key, const std::string& path, const std::string& where) {
    const auto& value = key_of(object, key, path, where);
    if (!value.is_number()) fail(path, where + ": '" + key + "' is not a number");
    return value.get<double>();
}

// true, or a number equal to 1; any other value runs the macro.
bool is_active(const common::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() == 1.0;
    return false;
}

bool id_matches(const common::json& stack, const std::string& dedi_type, const std::string& path,
                std::size_t index) {
    const auto& id = key_of(stack, "dediID", path, "stack " + std::to_string(index));
    // A stack with no dediID at all throws, even if it is not the one wanted, while an id that is
    // not a string simply does not match.
    return id.is_string() && id.get<std::string>() == dedi_type;
}

void press_wait(const char* action, double seconds) {
    utils::press_key(action);
    // A time of 0 skips the sleep call altogether.
    if (seconds > 0) wait(seconds);
}

}  // namespace

common::json load_dedi_data(const std::string& file_path) {
    auto result = common::read_json(common::path_from_utf8(file_path));
    switch (result.outcome) {
        case common::read_outcome::document: return std::move(result.document);
        case common::read_outcome::missing: fail(file_path, "the file is missing");
        case common::read_outcome::blank: fail(file_path, "the file is blank");
        case common::read_outcome::unreadable:
        // These two outcomes pass on the reader's own error text, without the path prefix that
        // fail() puts in front.
        case common::read_outcome::malformed: throw profile_error(result.error);
    }
    // Ends the function for an outcome value that no case above handles.
    fail(file_path, "the file cannot be read");
}

// Answers from the first stack with this id. An empty result means that no stack matched; a
// matching stack without the asked box throws instead. Positions count from 0, so a stack of four
// boxes accepts 0 to 3.
std::optional<box_angles> get_info_on_dedi(const std::string& dedi_id, std::int64_t position) {
    const std::string path = dedis_path();
    const auto document = load_dedi_data(path);
    const auto& stacks = stacks_of(document, path);
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        if (!id_matches(stacks[i], dedi_id, path, i)) continue;
        const std::string stack = "stack '" + dedi_id + "'";
        const auto& boxes = key_of(stacks[i], "dediBoxes", path, stack);
        if (!boxes.is_array()) fail(path, stack + ": 'dediBoxes' is not an array");
        // The sign is tested before the cast, since a negative position would turn into a huge
        // unsigned number.
        if (position < 0 || static_cast<std::size_t>(position) >= boxes.size()) {
            fail(path, stack + " has no box " + std::to_string(position));
        }
        const std::string where = stack + " box " + std::to_string(position);
        const auto& box = boxes[static_cast<std::size_t>(position)];
        const auto& location = key_of(box, "location", path, where);
        const double yaw = number_of(location, "yaw", path, where + " location");
        const double pitch = number_of(location, "pitch", path, where + " location");
        const bool crouched = common::truthy(key_of(box, "crouched", path, where));
        return box_angles{yaw, pitch, crouched};
    }
    return std::nullopt;
}

void dedi_deposit(const std::string& dedi_type, std::int64_t dedi_height) {
    const std::string path = dedis_path();
    const auto document = load_dedi_data(path);
    const auto& stacks = stacks_of(document, path);
    const double station_yaw = settings::current().station_yaw;
    // Done before any stack is looked at: the default macro turns relative to the present view, so
    // it needs this known start.
    utils::set_yaw_and_pitch_zero(station_yaw);
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        if (!id_matches(stacks[i], dedi_type, path, i)) continue;
        const std::string stack = "stack '" + dedi_type + "'";
        if (!is_active(key_of(stacks[i], "active", path, stack))) {
            dedi_deposit_deafult(dedi_height);
            continue;
        }
        // Starts the stack standing, so the first box's crouched setting is applied from a known
        // posture.
        human.reset_crouch();
        const auto& boxes = key_of(stacks[i], "dediBoxes", path, stack);
        if (!boxes.is_array()) fail(path, stack + ": 'dediBoxes' is not an array");
        const std::size_t count = boxes.size();
        for (std::size_t position = 0; position < count; ++position) {
            // Reads the file again for each box, while the number of boxes was fixed from the
            // first reading. Changed angles therefore take effect mid-run, and a stack or box
            // removed meanwhile throws.
            const auto box = get_info_on_dedi(dedi_type, static_cast<std::int64_t>(position));
            if (!box) fail(path, "no stack '" + dedi_type + "' any more at box " + std::to_string(position));
            utils::turn_to(box->yaw, box->pitch);
            wait(0.3);
            if (box->crouched) {
                human.crouch();
                wait(0.2);
            } else if (human.crouched) {
                human.reset_crouch();
                wait(0.2);
            }
            press_wait("Use", 0.2);
        }
    }
    // Brings the view back to the station's facing and level, and the character to standing; this
    // also runs when no stack matched.
    utils::turn_to(station_yaw, 0);
    human.reset_crouch();
}

// Plays a fixed series of turns relative to the present view, which the caller must have levelled
// at the station's yaw. The turns cancel out, so the view ends where it began. Height 3 adds two
// boxes to the usual four, making six uses.
void dedi_deposit_deafult(std::int64_t height) {
    if (height == 3) {
        utils::turn_up(15);
        utils::turn_left(10);
        wait(0.3);
        press_wait("Use", 0.3);
        utils::turn_right(40);
        wait(0.3);
        press_wait("Use", 0.3);
        // Undoes the extra row: left 10, right 40 and left 30 sum to 0, as do up 15 and down 15,
        // so the shared part below starts from the same view for every height.
        utils::turn_left(30);
        utils::turn_down(15);
        wait(0.3);
    }
    // The four boxes lie at 10 left and 30 right, first level and then 30 down; the lower pair is
    // taken right to left, so one 40 degree turn is enough.
    utils::turn_left(10);
    press_wait("Crouch", 0.3);
    press_wait("Use", 0.3);
    utils::turn_right(40);
    wait(0.3);
    press_wait("Use", 0.3);
    utils::turn_down(30);
    wait(0.3);
    press_wait("Use", 0.3);
    utils::turn_left(40);
    wait(0.3);
    press_wait("Use", 0.3);
    press_wait("Run", 0);
    // Cancels the 30 down and the 10 left that remain after the last box.
    utils::turn_up(30);
    utils::turn_right(10);
    wait(0.1);
}

}  // namespace source::dudez_bot::structures::dedi
