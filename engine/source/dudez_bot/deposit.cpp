/*
 * Empties the character into storage by pressing keys, turning the camera and matching screen
 * templates. deposit_all runs the sequence, and the other public functions are its steps. The
 * steps share one piece of state, the direction the character faces: a step that turns by a
 * relative amount turns back afterwards, while others set absolute angles from the profile's JSON
 * files. Screens are confirmed by template before items move, so a screen that did not open
 * usually skips its transfer while the walk goes on. Bad profile data throws instead, which ends
 * the run at that point.
 */
#include "source/dudez_bot/deposit.hpp"

#include "common/text.hpp"
#include "common/truth.hpp"
#include "platform/clock.hpp"
#include "source/ASA/player/player_inventory.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/ASA/strucutres/inventory.hpp"
#include "source/ASA/strucutres/teleporter.hpp"
#include "source/dudez_bot/polymer.hpp"
#include "source/dudez_bot/station_open.hpp"
#include "source/dudez_bot/structures/dedi.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/utils.hpp"
#include "source/utility/variables.hpp"
#include "source/utility/windows.hpp"

namespace source::dudez_bot::deposit {

namespace utils = source::utility::utils;
namespace tpl = source::utility::template_;
namespace player_inventory = ASA::player::player_inventory;
namespace structure = ASA::strucutres::inventory;
namespace dedi = structures::dedi;
using ASA::player::player_state::human;
using source::logs::dudezlogs::logger;
using dedi::profile_error;

namespace {

void wait(double seconds) { platform::sleep(seconds * settings::current().lag_offset); }

bool shows(const std::string& name, double threshold) { return tpl::check_template(name, threshold); }
// Polls for a template rather than looking once, because a screen needs time to draw. The timeout
// is handed over as it is, without the lag_offset factor that wait() applies.
bool awaits(const std::string& name, double seconds = 1) {
    return tpl::template_await_true(shows, seconds, name, 0.7);
}
// The callers here discard the result and use this only as a bounded pause for a screen to close.
bool gone(const std::string& name, double seconds = 1) {
    return tpl::template_await_false(shows, seconds, name, 0.7);
}

// Being noreturn, it lets a reader check a value and then use it on the next line without a
// fallback branch.
[[noreturn]] void fail(const std::string& path, const std::string& what) { throw profile_error(path + ": " + what); }

std::string angles_path() { return settings::profile_path("deposit_angles"); }

// Integers are accepted and widened to double, but a quoted number such as "90" is refused.
double angle_of(const common::json& value, const std::string& path, const std::string& where, const char* name) {
    if (!value.is_number()) fail(path, where + ": the " + name + " is not a number");
    return value.get<double>();
}

struct angle_row {
    double yaw;
    double pitch;
    bool crouched;
};

// A list of [yaw, pitch, crouched] rows; each row is checked where the walk reaches it.
const common::json& stack_rows(const common::json& angles, const char* key, bool required, const std::string& path) {
    // Static because a reference to it is returned, and that reference has to outlive the call.
    static const common::json no_rows = common::json::array();
    const auto it = angles.find(key);
    if (it == angles.end()) {
        if (required) fail(path, std::string("has no '") + key + "'");
        return no_rows;
    }
    if (!it->is_array()) fail(path, std::string("'") + key + "' is not a list of rows");
    // The reference points into the caller's document, so that document must stay alive while the
    // rows are walked.
    return *it;
}

// Yaw and pitch must be real numbers, while the third value goes through a truthiness test and
// need not be a boolean. The index in the message counts from 0.
angle_row row_of(const common::json& row, const char* key, std::size_t index, const std::string& path) {
    const std::string where = std::string("'") + key + "' row " + std::to_string(index);
    if (!row.is_array() || row.size() != 3) fail(path, where + " is not [yaw, pitch, crouched]");
    return {angle_of(row[0], path, where, "yaw"), angle_of(row[1], path, where, "pitch"), common::truthy(row[2])};
}

// Reads a single [yaw, pitch] pair. Unlike a stack row it has no crouch value, so a three-value
// list is refused here.
std::pair<double, double> grinder_angles(const char* key) {
    const std::string path = angles_path();
    const auto angles = load_deposit_angles();
    const auto it = angles.find(key);
    if (it == angles.end()) fail(path, std::string("has no '") + key + "'");
    const std::string where = std::string("'") + key + "'";
    if (!it->is_array() || it->size() != 2) fail(path, where + " is not [yaw, pitch]");
    return {angle_of((*it)[0], path, where, "yaw"), angle_of((*it)[1], path, where, "pitch")};
}

// Walks one stack of dedis, facing each row's absolute angles and pressing Use there. Because the
// angles are absolute, an inexact turn at one row does not add up over the rows after it.
void side_stack(const char* key, bool required) {
    const std::string path = angles_path();
    const auto angles = load_deposit_angles();
    const auto& rows = stack_rows(angles, key, required, path);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto row = row_of(rows[i], key, i, path);
        if (i == 0) {
            utils::set_yaw(row.yaw);
            utils::set_pitch(row.pitch);
        } else {
            utils::turn_to(row.yaw, row.pitch);
        }
        wait(0.3);
        if (row.crouched) {
            human.crouch();
            wait(0.2);
        } else if (human.crouched) {
            // The stance carries over from row to row, so standing up is needed only after a
            // crouched row. Rows of stand, crouch, stand reset the crouch once inside the loop, at
            // the third row.
            human.reset_crouch();
            wait(0.2);
        }
        utils::press_key("Use");
        wait(0.3);
    }
    // Covers a stack whose last row was crouched, so that the next step starts standing. It runs
    // for an empty list too.
    human.reset_crouch();
}

// Opens the grinder the camera faces; at the limit the screen is tested once more before the
// recovery, so a grinder that opened on the last try is used.
bool grinder_opening_loop(double grinder_yaw, double grinder_pitch, int attempts, std::source_location where) {
    // The first open happens before the loop, because the retry helper's first callback only tests
    // the screen and its second does the reopening.
    structure::open();
    return station_open::retry_until_open(
        attempts, [] { return awaits("grinder"); },
        [&](int) {
            logger.error("couldnt open up the grinder while trying to deposit", where);
            // Whatever screen is up is closed before the camera moves. The angles are then set
            // again as absolute values, so a turn that went wrong is corrected before the next
            // try.
            structure::close();
            utils::set_yaw(grinder_yaw);
            utils::set_pitch(grinder_pitch);
            wait(0.5);
            structure::open();
        },
        [](int attempt) {
            ASA::player::player_state::force_recovery("while trying to deposit we couldnt access grinder after " +
                                                      std::to_string(attempt) + " attempts");
        });
}

// One row of the vaults file, already checked. The two angles are optional and only count when
// both are present.
struct vault_entry {
    std::string name;
    std::string side;
    std::vector<std::string> items;
    std::optional<double> yaw;
    std::optional<double> pitch;
};

std::optional<double> optional_angle(const common::json& entry, const char* key, const std::string& path,
                                     const std::string& where) {
    const auto it = entry.find(key);
    // A missing key and an explicit null both mean that no angle was given; any other value that
    // is not a number is an error.
    if (it == entry.end() || it->is_null()) return std::nullopt;
    return angle_of(*it, path, where, key);
}

// Checks the whole entry before anything is done for it, so a vault is never half served because
// of a bad field. Vaults earlier in the list have been served by then.
vault_entry vault_of(const common::json& entry, std::size_t index, const std::string& path) {
    const std::string where = "vault " + std::to_string(index);
    if (!entry.is_object()) fail(path, where + " is not an object");
    const auto text = [&](const char* key) {
        const auto it = entry.find(key);
        if (it == entry.end()) fail(path, where + " has no '" + key + "'");
        if (!it->is_string()) fail(path, where + ": '" + key + "' is not a text");
        return it->get<std::string>();
    };
    vault_entry v;
    v.name = text("name");
    v.side = text("side");
    const auto items = entry.find("items");
    if (items == entry.end()) fail(path, where + " has no 'items'");
    if (!items->is_array()) fail(path, where + ": 'items' is not a list of texts");
    for (const auto& item : *items) {
        if (!item.is_string()) fail(path, where + ": 'items' is not a list of texts");
        v.items.push_back(item.get<std::string>());
    }
    v.yaw = optional_angle(entry, "yaw", path, where);
    v.pitch = optional_angle(entry, "pitch", path, where);
    return v;
}

}  // namespace

common::json load_resolution_data(const std::string& file_path) { return dedi::load_dedi_data(file_path); }

common::json load_deposit_angles() {
    const std::string path = angles_path();
    auto angles = load_resolution_data(path);
    // With this checked once, callers can look up their keys without testing the document's type
    // again.
    if (!angles.is_object()) fail(path, "the top level is not an object");
    return angles;
}

void open_crystals() {
    int presses = 0;
    // The cap is compared only between rounds of ten presses. At 450 that allows 45 rounds; a cap
    // of 455 would end at 460 presses. The loop stops earlier once the hotbar no longer shows a
    // crystal.
    while (shows("crystal_in_hotbar", 0.7) && presses < MAX_CRYSTAL_PRESSES) {
        for (int slot = 1; slot <= 10; ++slot) {
            utils::press_key("UseItem" + std::to_string(slot));
            ++presses;
        }
    }
}

void drop_useless() {
    player_inventory::open();
    // Dropping is tied to seeing the inventory, so the drop is not sent to some other screen. The
    // close below runs either way.
    if (shows("inventory", 0.7)) {
        player_inventory::drop_all_inv();
        wait(0.2);
    }
    player_inventory::close();
}

// This stack is required, so a profile without its key throws.
void right_dedi_stack_deposit() { side_stack("right_dedi_stack", true); }
// This stack is optional: without its key the row list is empty, and the walk does nothing but
// reset the crouch.
void rear_dedi_stack_deposit() { side_stack("rear_dedi_stack", false); }

void dedi_deposit(std::int64_t height) { dedi::dedi_deposit_deafult(height); }

void vaults(station_metadata& metadata) {
    const std::string path = settings::profile_path("vaults");
    const auto document = load_resolution_data(path);
    if (!document.is_array()) fail(path, "the top level is not an array of vaults");
    for (std::size_t i = 0; i < document.size(); ++i) {
        const auto entry = vault_of(document[i], i, path);
        // vault_deposit takes its side from the record, so the record is rewritten for each vault.
        // After the loop the caller's record holds the last vault's side, which is why it is
        // passed as non-const.
        metadata.side = entry.side;
        logger.debug("openening up " + entry.name + " on the " + entry.side + " side to depo" +
                     common::text_list(entry.items));
        vault_deposit(entry.items, metadata, entry.yaw, entry.pitch);
    }
}

void vault_deposit(const std::vector<std::string>& items, const station_metadata& metadata, std::optional<double> yaw,
                   std::optional<double> pitch) {
    const std::string side = metadata.side.value_or("");
    // Turns a side into a sign, so that one set of turns serves both. Right gives turn_right(90),
    // and anything else, including a missing side, gives turn_right(-90).
    const double turn_constant = side == "right" ? 1 : -1;
    // One angle alone is not enough; the vault is then faced by the relative quarter turn.
    const bool has_absolute = yaw.has_value() && pitch.has_value();
    const auto face = [&] {
        if (has_absolute) {
            utils::turn_to(*yaw, *pitch);
        } else {
            utils::turn_right(90 * turn_constant);
        }
        wait(0.2);
    };
    face();
    structure::open();
    if (!tpl::template_await_true(shows, 1, std::string("vault"), 0.7)) {
        logger.error(side + " vault was not opened retrying now ");
        // The single retry starts again from the station's own yaw. Without that, the relative
        // turn in face() would add to the first one and end 180 degrees from the start instead of
        // 90.
        structure::close();
        utils::zero();
        // The retry needs a yaw in the station record even when the vault has absolute angles of
        // its own.
        if (!metadata.yaw) throw std::invalid_argument("the station record has no yaw to face again");
        utils::set_yaw(*metadata.yaw);
        face();
        structure::open();
    }
    // If no inventory shows, the items are skipped without an error and the camera is still turned
    // back below.
    if (awaits("inventory")) {
        wait(0.1);
        // A full vault skips the transfers but still goes through the close.
        if (tpl::check_template_no_bounds("vault_full", 0.9)) {
            logger.info("your vault is full skipping adding items");
        } else {
            for (const auto& word : items) {
                // The search narrows the inventory to one item word, so the transfer after it
                // moves only what matches.
                player_inventory::search_in_inventory(word);
                player_inventory::transfer_all_inventory();
                wait(0.3);
            }
        }
        structure::close();
        wait(0.2);
    }
    // Undoes face() in the same manner it was done: absolute angles return to the station yaw at
    // level pitch, and a relative turn is reversed with the same sign.
    if (has_absolute) {
        utils::turn_to(settings::current().station_yaw, 0);
    } else {
        utils::turn_left(90 * turn_constant);
    }
    wait(0.2);
}

void depo_grinder(const station_metadata&, int grinder_attempts) {
    const auto [grinder_yaw, grinder_pitch] = grinder_angles("grinder_deposit");
    utils::turn_to(grinder_yaw, grinder_pitch);
    wait(0.5);
    // The result can be ignored because the screen is tested again next. The source location is
    // taken here so that the shared loop can log its errors against this caller.
    grinder_opening_loop(grinder_yaw, grinder_pitch, grinder_attempts, std::source_location::current());
    if (shows("grinder", 0.7)) {
        player_inventory::transfer_all_inventory();
        wait(0.3);
        // This click in the grinder uses the position stored under the dedi_withdraw names, so
        // changing those pixels moves this click as well.
        source::utility::windows::click(source::utility::variables::get_pixel_loc("dedi_withdraw_x"),
                                        source::utility::variables::get_pixel_loc("dedi_withdraw_y"));
        wait(0.3);
        structure::close();
    }
    (void)gone("inventory");
    wait(0.2);
}

bool _open_grinder(double grinder_yaw, double grinder_pitch, int grinder_attempts) {
    return grinder_opening_loop(grinder_yaw, grinder_pitch, grinder_attempts, std::source_location::current());
}

bool _grinder_empty() {
    // Without the template, emptiness cannot be seen. Answering true makes collect_grindables stop
    // after one pass instead of using up every pass.
    if (!polymer::_tmpl_available("grinder_storage_empty")) return true;
    const auto unbounded = [](const std::string& name, double threshold) {
        return tpl::check_template_no_bounds(name, threshold);
    };
    return tpl::template_await_true(unbounded, 1, std::string("grinder_storage_empty"), 0.9);
}

// Repeats a round trip: take what the character can carry, turn to the dedis, unload, and come
// back while the grinder still holds items. If two loads are enough, pass 2 sees the empty
// template and the loop ends there. GRINDER_MAX_PASSES bounds the trips when the dedis take
// nothing more.
void collect_grindables(const station_metadata&, int grinder_attempts, bool linked_poly) {
    const auto [grinder_yaw, grinder_pitch] = grinder_angles("grinder_collect");
    for (int pass_no = 1; pass_no <= GRINDER_MAX_PASSES; ++pass_no) {
        if (pass_no == 1) {
            utils::turn_to(grinder_yaw, grinder_pitch);
        } else {
            // The previous pass ended facing the dedis, so the grinder is faced again by absolute
            // angles rather than by reversing turns.
            utils::set_yaw(grinder_yaw);
            utils::set_pitch(grinder_pitch);
        }
        wait(0.3);
        if (!_open_grinder(grinder_yaw, grinder_pitch, grinder_attempts)) break;
        // Stays true when the grinder screen is not seen, so such a pass still unloads and then
        // ends the loop.
        bool emptied = true;
        if (shows("grinder", 0.7)) {
            structure::transfer_all_from();
            wait(0.8);
            emptied = _grinder_empty();
            logger.debug("collect_grindables(): pass " + std::to_string(pass_no) +
                         " - grinder storage empty: " + common::bool_text(emptied));
            structure::close();
        }
        (void)gone("inventory");
        wait(0.2);
        utils::turn_left(90);
        wait(0.5);
        dedi::dedi_deposit("grindables", settings::current().height_grind);
        wait(0.2);
        rear_dedi_stack_deposit();
        wait(0.2);
        // Tested after the unloading, so the last load is stored before the loop ends.
        if (emptied) {
            logger.info("collect_grindables(): grinder empty after pass " + std::to_string(pass_no));
            break;
        }
        if (pass_no < GRINDER_MAX_PASSES) {
            logger.info("collect_grindables(): grinder still has items after pass " + std::to_string(pass_no) +
                        " (weight limit) - deposited, going back for more");
        } else {
            logger.warning("collect_grindables(): grinder still not empty after " +
                           std::to_string(GRINDER_MAX_PASSES) + " passes - a dedi may be full, moving on");
        }
    }
    wait(0.2);
    if (linked_poly) {
        // Both turns are relative and are reversed in full at the end of this block, whether or
        // not the inventory opened.
        utils::turn_left(90);
        utils::turn_down(40);
        structure::open();
        if (awaits("inventory")) {
            wait(0.2);
            player_inventory::search_in_inventory("poly");
            player_inventory::transfer_all_inventory();
            structure::close();
        }
        (void)gone("inventory");
        wait(0.2);
        utils::turn_right(90);
        utils::turn_up(40);
    }
    // Comes last, once every deposit has had its chance, because it drops whatever the character
    // still carries.
    drop_useless();
}

void deposit_all(station_metadata& metadata) {
    logger.debug("opening crystals");
    open_crystals();
    logger.debug("depositing in ele dedi");
    dedi::dedi_deposit("deposit", settings::current().height_ele);
    vaults(metadata);
    logger.debug("depositing in right side dedi stack");
    right_dedi_stack_deposit();
    // A height_grind of 0 means there is no grinder to serve, so the leftovers are dropped on the
    // spot. Otherwise they go into the grinder, and collect_grindables does the dropping at its
    // end.
    if (settings::current().height_grind != 0) {
        logger.debug("depositing in grinder");
        depo_grinder(metadata);
        const auto grindables = ASA::stations::custom_stations::get_station_metadata(settings::current().grindables);
        // The character must be standing at the grindables station before collecting, since the
        // collect angles and the turns after them start from there.
        ASA::strucutres::teleporter::teleport_not_default(grindables);
        logger.debug("collecting grindables");
        collect_grindables(grindables);
    } else {
        drop_useless();
    }
}

}  // namespace source::dudez_bot::deposit
