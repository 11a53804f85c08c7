// The crafting engine at an open megalab or replicator: pulling finished stacks, queuing
// Craft All rounds, and the polymer angles file.
#include "source/dudez_bot/polymer.hpp"

#include <cmath>
#include <cstdio>

#include "common/paths.hpp"
#include "common/text.hpp"
#include "platform/clock.hpp"
#include "source/dudez_bot/industry_seams.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/variables.hpp"

namespace source::dudez_bot::polymer {
namespace {

using logs::dudezlogs::logger;
namespace tpl = utility::template_;

const industry_seams::services& svc() { return industry_seams::current(); }
// Scales each pause by the lag setting, so the timings below are base values.
void wait(double seconds) { platform::sleep(seconds * settings::current().lag_offset); }
int loc(const std::string& name) { return utility::variables::get_pixel_loc(name); }

std::string one_decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A limit as the caller gave it: 38 stays "38", 38.5 is "38.5".
std::string plain_number(double value) {
    // Whole numbers print without a decimal part. The finite and 1e15 tests keep the cast within
    // the range of long long, outside which it would be undefined.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    return common::float_text(value);
}

// Megalab names carry no suffix, so "cancel_queue" belongs to the megalab and
// "cancel_queue_replicator" to the replicator.
std::string suffix_of(const std::string& station) { return station == "megalab" ? "" : "_" + station; }

}  // namespace

// A blank, missing or malformed file becomes an empty object, which callers see as no angles
// recorded. A parsed document is returned whatever its type, so callers must check that it is an
// object.
common::json load_polymer_angles() {
    const std::string path = settings::profile_path("polymer_angles");
    // White space of any kind around the document, as the launcher may save it.
    const auto read = common::read_json(common::path_from_utf8(path), common::white_space::unicode);
    switch (read.outcome) {
        case common::read_outcome::blank:
            return common::json::object();
        case common::read_outcome::missing:
            logger.error("error loading polymer angles from " + path + ": No such file or directory");
            return common::json::object();
        case common::read_outcome::malformed:
            logger.error("error loading polymer angles from " + read.error);
            return common::json::object();
        case common::read_outcome::unreadable:
            // An unreadable file throws, so it cannot pass for one in which nothing has been
            // calibrated.
            throw std::runtime_error("cannot read the polymer angles: " + read.error);
        case common::read_outcome::document:
            break;
    }
    return read.document;
}

// Returns false when the first search finds no crafted stack, or when three checked transfers
// still leave items behind. The caller uses the result to decide whether a deposit is due.
bool pull_and_verify(const std::string& item, const std::string& suffix, bool verify) {
    const std::string tag = "pull_and_verify(" + item + "): ";
    for (int attempt = 0; attempt < 3; ++attempt) {
        for (int i = 0; i < 2; ++i) {
            svc().search_in_object(item);
            wait(0.3);
        }
        // Counted on the first attempt alone: later attempts follow a transfer, when an empty
        // result would mean the pull worked, not that nothing had been crafted.
        if (attempt == 0) {
            const int found = svc().count_result_items(suffix);
            logger.debug(tag + std::to_string(found) + " crafted stack(s) in the structure");
            if (found == 0) {
                logger.info(tag + "nothing crafted to pull - skipping it and its deposit");
                return false;
            }
        }
        svc().transfer_all_from();
        wait(0.4);
        const std::string first_slot = "structure_first_slot" + suffix;
        // Without a wish to verify, a brightness limit or a first-slot template there is nothing
        // to compare, so the transfer is taken as done.
        if (!verify || !EMPTY_SLOT_MAX_BRIGHTNESS || !svc().tmpl_available(first_slot)) return true;
        svc().search_in_object(item);
        wait(0.4);
        _park_mouse();
        const double brightness = svc().roi_brightness(first_slot);
        logger.debug(tag + "first slot brightness " + one_decimal(brightness) + " (empty if < " +
                     plain_number(*EMPTY_SLOT_MAX_BRIGHTNESS) + ") attempt " + std::to_string(attempt + 1) + "/3");
        // Strictly darker than the limit counts as empty: with a limit of 38, a reading of 37.9
        // succeeds and 38 leads to another pull.
        if (brightness < *EMPTY_SLOT_MAX_BRIGHTNESS) return true;
        logger.warning(tag + "items still in the structure after the pull - retrying");
    }
    return false;
}

// The resting point combines the x of the search box with the y of the transfer button, and is the
// same for both stations.
void _park_mouse() {
    svc().move_mouse(loc("search_object_x"), loc("transfer_all_y"));
    wait(0.4);
}

// Clicks at the resting point, away from the craft slot, to clear whatever the right-click left
// open before the next try.
void _dismiss_menu() {
    const int x = loc("search_object_x");
    const int y = loc("transfer_all_y");
    svc().move_mouse(x, y);
    wait(0.2);
    svc().click(x, y);
    wait(0.4);
}

// False means that no queue ever showed. A queue that outlasts the limit is logged and still
// returns true, so one slow craft does not hold up the trip for good.
bool _wait_queue_done(const std::string& item, const std::string& suffix) {
    const std::string queue = "cancel_queue" + suffix;
    // With no template to watch, a fixed pause stands in for the check.
    if (!svc().tmpl_available(queue)) {
        wait(8);
        return true;
    }
    const auto showing = [&] { return svc().check_template_no_bounds(queue, 0.7, 0, 0); };
    if (!tpl::template_await_true(showing, 3.0)) {
        logger.warning("craft_by_key(" + item + "): no craft queue appeared after Craft All - the click probably missed");
        return false;
    }
    // A true result here means the queue is still showing when the 120 seconds are up.
    if (tpl::template_await_false(showing, 120.0)) {
        logger.warning("craft_by_key(" + item + "): craft queue still running after the wait limit - moving on");
    }
    return true;
}

// Works in two modes. With a queue target it clicks Craft All a fixed number of times without
// waiting for the crafts; without one it waits out each round and repeats up to MAX_CRAFT_ROUNDS.
// True means that at least one click was counted as queued.
bool craft_by_key(const std::string& item_search_term, const craft_options& o) {
    const std::string tag = "craft_by_key(" + item_search_term + "): ";
    const std::string suffix = suffix_of(o.station);
    for (int i = 0; i < 2; ++i) {
        svc().search_in_object(item_search_term);
        wait(0.3);
    }
    const std::string slot_x_name = "craft_search_slot" + suffix + "_x";
    const std::string slot_y_name = "craft_search_slot" + suffix + "_y";
    int slot_x = loc(slot_x_name);
    int slot_y = loc(slot_y_name);
    // Measured from the calibrated slot before the icon search can replace slot_x and slot_y. With
    // the slot at x 300 and the option at 360 the offset is 60, so an icon found at 420 puts the
    // click at 480.
    const int all_dx = loc("craft_all_option" + suffix + "_x") - slot_x;
    const int all_dy = loc("craft_all_option" + suffix + "_y") - slot_y;

    if (o.slot_icon && !o.slot_icon->empty()) {
        // Moves the pointer off the slot before the screen is searched for the icon.
        svc().move_mouse(slot_x, slot_y - 250);
        wait(0.3);
        const auto found = svc().find_slot_by_icon(*o.slot_icon, slot_x, slot_y);
        if (!found) {
            logger.warning(tag + "'" + *o.slot_icon +
                           "' not found among the search results - not crafting rather than risk the wrong engram");
            _park_mouse();
            return false;
        }
        slot_x = found->first;
        slot_y = found->second;
    }
    // How far the found slot lies from the calibrated one, used to shift the search for the
    // context menu: 420 against 300 gives 120. It is 0 when no icon was asked for.
    const int menu_dx = slot_x - loc(slot_x_name);
    const int menu_dy = slot_y - loc(slot_y_name);

    svc().move_mouse(slot_x, slot_y);
    wait(0.2);
    svc().click(slot_x, slot_y);
    wait(0.3);

    const bool has_disabled = o.disabled_template && !o.disabled_template->empty();
    const std::string disabled_name = has_disabled ? *o.disabled_template : std::string();
    // A brightness limit, when given, replaces the template match. Either way the check comes
    // after the slot is clicked, so it judges the selected item.
    if (has_disabled) {
        bool disabled = false;
        if (o.disabled_max_brightness) {
            const double brightness = svc().roi_brightness(disabled_name);
            disabled = brightness < *o.disabled_max_brightness;
            logger.debug(tag + "'" + disabled_name + "' brightness " + one_decimal(brightness) + " (disabled if < " +
                         plain_number(*o.disabled_max_brightness) + ") -> " + common::bool_text(disabled));
        } else {
            disabled = svc().check_template_no_bounds(disabled_name, o.disabled_threshold, 0, 0);
            logger.debug(tag + "'" + disabled_name + "' disabled-check result: " + common::bool_text(disabled));
        }
        if (disabled) {
            logger.info(tag + "'" + disabled_name + "' matched - not enough resources to craft, skipping");
            _park_mouse();
            return false;
        }
    }

    const int all_x = slot_x + all_dx;
    const int all_y = slot_y + all_dy;
    // A target of 0 behaves like no target and selects the repeating mode.
    const bool target_mode = o.queue_target && *o.queue_target != 0;
    // Rounds up, so a target of 250 takes 3 rounds and 100 takes 1.
    const long long rounds =
        target_mode ? static_cast<long long>(std::ceil(static_cast<double>(*o.queue_target) / 100.0)) : MAX_CRAFT_ROUNDS;
    const std::string menu = "craft_all_menu" + suffix;
    const std::string queue = "cancel_queue" + suffix;
    bool queued_any = false;

    for (long long round_no = 0; round_no < rounds; ++round_no) {
        if (round_no > 0 && target_mode) {
            svc().move_mouse(slot_x, slot_y);
            wait(0.2);
        }
        if (round_no > 0 && !target_mode) {
            svc().move_mouse(slot_x, slot_y);
            wait(0.4);
            // The same test as before the loop, inverted: resources may have run out in the last
            // round. Leaving here keeps queued_any true from the rounds already made.
            if (has_disabled) {
                const bool still_craftable =
                    o.disabled_max_brightness
                        ? svc().roi_brightness(disabled_name) >= *o.disabled_max_brightness
                        : !svc().check_template_no_bounds(disabled_name, o.disabled_threshold, 0, 0);
                if (!still_craftable) break;
            }
        }
        bool menu_shown = false;
        for (int attempt = 1; attempt <= 3 && !menu_shown; ++attempt) {
            svc().right_click(slot_x, slot_y);
            wait(0.6);
            // Without a menu template the right-click is assumed to have worked.
            if (!svc().tmpl_available(menu)) {
                menu_shown = true;
            } else if (tpl::template_await_true(
                           [&] { return svc().check_template_no_bounds(menu, 0.7, menu_dx, menu_dy); }, 2.0)) {
                menu_shown = true;
            } else {
                logger.warning(tag + "context menu didn't show (" + std::to_string(attempt) +
                               "/3) - retrying the right-click");
                _dismiss_menu();
            }
        }
        // Craft All is not clicked blind when the menu never showed. Earlier rounds still count in
        // the result.
        if (!menu_shown) break;
        svc().click(all_x, all_y);
        queued_any = true;
        logger.debug(tag + "Craft All clicked (round " + std::to_string(round_no + 1) + "/" + std::to_string(rounds) +
                     ")");
        if (target_mode) {
            // Checked in the first round alone, because afterwards the queue from that round would
            // be showing whether or not the new click landed. A miss takes back queued_any, so the
            // caller hears that nothing was queued.
            if (round_no == 0 && svc().tmpl_available(queue) &&
                !tpl::template_await_true([&] { return svc().check_template_no_bounds(queue, 0.7, 0, 0); }, 3.0)) {
                logger.warning(tag + "no craft queue appeared after Craft All - the click probably missed");
                queued_any = false;
                break;
            }
            wait(0.3);
        } else {
            (void)_wait_queue_done(item_search_term, suffix);
        }
        // Clicks meant for the station would go elsewhere once its inventory is closed, so the
        // rounds end here.
        if (!svc().inventory_is_open()) {
            logger.warning(tag + "inventory closed during crafting - reopening it");
            break;
        }
    }
    // Placed after the loop so that each way out of it leaves the inventory open for the caller's
    // next step, if reopening succeeds.
    if (!svc().inventory_is_open()) svc().inventory_open();
    _park_mouse();
    return queued_any;
}

}  // namespace source::dudez_bot::polymer
