/*
 * Moves text between the engine and the game's console with key presses and the clipboard.
 * console_write opens the console, puts the text in through enter_data and submits it with
 * close_console. console_ccc does the same with "ccc" after a screen reset, then takes the
 * clipboard's text and accepts it only when ccc_shape_problem finds nothing wrong. last_command is
 * shared by these paths and lets enter_data press Up for a repeat. The middle bar has to be tested
 * while the console is still open, because the number of Enter presses depends on it.
 */
#include "source/ASA/player/console.hpp"

#include <cmath>

#include "common/parse_float.hpp"
#include "platform/clipboard.hpp"
#include "platform/clock.hpp"
#include "platform/input.hpp"
#include "platform/window.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/console_output.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/utils.hpp"
#include "source/utility/w_handle.hpp"

namespace source::ASA::player::console {
namespace {

using source::logs::dudezlogs::logger;
namespace template_ = source::utility::template_;
namespace utils = source::utility::utils;

constexpr int POSITION_FIELDS = 5;
constexpr const char* FIELD_NAMES[POSITION_FIELDS] = {"X", "Y", "Z", "yaw", "pitch"};

double lag() { return settings::current().lag_offset; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Gives the length of the run, not its end, so the caller moves on by itself; 0 at the end of the
// text or at a non-digit. In "-12.5" from position 1 it gives 2.
std::size_t digits_from(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && is_digit(text[end])) ++end;
    return end - at;
}

// Sign, digits with an optional point and fraction (or a point and a fraction), optional
// exponent; nothing else. Read without the process locale; NaN and infinity are no position.
bool is_plain_number(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t whole = digits_from(text, at);
    at += whole;
    std::size_t fraction = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        fraction = digits_from(text, at);
        at += fraction;
    }
    // One side of the point is enough: "5." and ".5" pass, while "-", "." and the empty text have
    // no digit and stop here.
    if (whole == 0 && fraction == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        const std::size_t exponent = digits_from(text, at);
        // An exponent mark must bring digits, so "1e" and "1e+" are refused.
        if (exponent == 0) return false;
        at += exponent;
    }
    // Leftover characters refuse the whole text: "12.5abc" is read up to position 4 of 7.
    if (at != text.size()) return false;
    // The shape alone would admit a number too large to represent, such as 1e999, so the converted
    // value has to exist and be finite as well.
    const auto value = common::parse_float(text);
    return value && std::isfinite(*value);
}

std::string count_of_fields(std::size_t n) { return std::to_string(n) + (n == 1 ? " field" : " fields"); }

// Opens the console with up to `open_attempts` presses of the console key; true when open.
bool open_console(int open_attempts, int& presses) {
    // Stays 0 when the console is already open, and then no key goes out. The answer of the wait
    // below is not needed, since the loop condition and the return look at the screen again.
    presses = 0;
    while (!is_open() && presses < open_attempts) {
        ++presses;
        utils::press_key("ConsoleKeys");
        template_::template_await_true(is_open, 1);
    }
    return is_open();
}

bool middle_bar() { return template_::console_strip_check(template_::console_strip_middle()); }

// The clipboard's text, then emptied so no later attempt reads the same line again.
std::string take_clipboard_text() {
    // The copy is taken before the clipboard is emptied. Both failures throw instead of returning
    // nothing, so they leave console_ccc at once and do not use up its remaining attempts.
    const std::optional<std::string> text = platform::get_clipboard_text();
    if (!text) throw clipboard_error("the clipboard could not be opened or holds no text");
    if (!platform::empty_clipboard()) throw clipboard_error("the clipboard could not be emptied after the read");
    return *text;
}

}  // namespace

std::string last_command;

bool is_open() {
    if (template_::console_strip_check(template_::console_strip_bottom())) return true;
    if (template_::console_strip_check(template_::console_strip_middle())) return true;
    return template_::check_if_same_colour(template_::console_strip_bottom());
}

void _force_foreground(platform::HWND hwnd) {
    platform::keybd_event(VK_MENU, 0, 0, 0);
    // The release must follow the press, or Alt would stay down and change the Ctrl+V that
    // enter_data sends next.
    platform::keybd_event(VK_MENU, 0, platform::KEYEVENTF_KEYUP, 0);
    platform::SetForegroundWindow(hwnd);
}

bool enter_data(const std::string& data, bool use_up_arrow) {
    // Up recalls the previous console entry, so it can replace the paste only while last_command
    // equals the text. The first non-empty command is therefore pasted, and the Up path leaves the
    // clipboard alone.
    if (use_up_arrow && data == last_command) {
        logger.debug("using uparrow to put " + data + " into the console");
        utils::_raw_key_event(VK_UP, false);
        utils::_raw_key_event(VK_UP, true);
    } else {
        logger.debug("using clipboard to put " + data + " into the console");
        // Pasting anyway would submit whatever another program left on the clipboard.
        if (!platform::set_clipboard_text(data)) {
            console_output::print_line("Clipboard error: the clipboard could not be opened to store the text");
            return false;
        }
        _force_foreground(utility::w_handle::HWND);
        utils::raw_ctrl_v();
    }
    last_command = data;
    return true;
}

void close_console(bool middle) {
    // The pauses before Enter grow with the lag setting: a lag_offset of 2 makes each 0.2 seconds.
    platform::sleep(0.1 * lag());
    utils::press_key("Enter");
    if (middle) {
        logger.warning("middle console open if this is happening alot something should be changed");
        platform::sleep(0.1 * lag());
        utils::press_key("Enter");
    }
}

bool console_write(const std::string& text, int open_attempts) {
    int attempts = 0;
    if (!open_console(open_attempts, attempts)) {
        logger.error("console didnt open after " + std::to_string(attempts) + " attempts unable to input " + text);
        return false;
    }
    const bool middle = middle_bar();
    if (!enter_data(text)) return false;
    close_console(middle);
    last_command = text;
    platform::sleep(0.1 * lag());
    return true;
}

std::optional<ccc_fields> console_ccc(int attempts_allowed, int open_attempts) {
    std::optional<std::string> data;
    int attempts = 0;
    while (!data && attempts < attempts_allowed) {
        ++attempts;
        logger.debug("trying to get ccc data " + std::to_string(attempts) + " / " + std::to_string(attempts_allowed));
        player_state::reset_state();
        player_state::human.crouched = false;  // the reset's Run press stood the character up
        int count = 0;
        if (!open_console(open_attempts, count)) {
            logger.error("console didnt open after " + std::to_string(count) + " attempts");
            continue;
        }
        const bool middle = middle_bar();
        // A fixed extra pause outside single player, not scaled by lag.
        if (!settings::current().singleplayer) platform::sleep(0.3);
        bool typed = false;
        // The last attempt goes through console_write, which opens the console again if it has
        // closed meanwhile and tests the bar anew. With 3 attempts allowed, 1 and 2 take the
        // direct path and 3 comes here; with 1 allowed, the only attempt does.
        if (attempts >= attempts_allowed) {
            typed = console_write("ccc", open_attempts);
        } else {
            typed = enter_data("ccc");
            if (typed) close_console(middle);
        }
        if (!typed) continue;  // the clipboard still holds what it held: nothing to read
        // The game needs a moment after Enter to fill the clipboard. A read that came too soon
        // could meet the pasted "ccc" itself, which is refused as "1 field, fewer than 5".
        platform::sleep(0.1 * lag());
        data = take_clipboard_text();
        if (const auto problem = ccc_shape_problem(*data)) {
            // The clipboard may hold the user's own text, and the log goes to Discord.
            logger.warning("ccc data failed validation, discarding and retrying: " + *problem);
            // The loop runs only while data is empty, so a refused text must be dropped or it
            // would end the loop and be returned.
            data.reset();
            utils::press_key("ConsoleKeys");
            platform::sleep(0.3 * lag());
        }
    }
    if (!data) {
        logger.error("CCC is still returning NONE after " + std::to_string(attempts) + " attempts");
        return std::nullopt;
    }
    return split_fields(*data);
}

ccc_fields split_fields(std::string_view text) {
    ccc_fields fields;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && is_blank(text[at])) ++at;
        const std::size_t start = at;
        while (at < text.size() && !is_blank(text[at])) ++at;
        // The test skips the empty piece that trailing blanks would leave: " 1.5  2 " gives just
        // "1.5" and "2", and a blank text gives no fields.
        if (at > start) fields.emplace_back(text.substr(start, at - start));
    }
    return fields;
}

std::optional<std::string> ccc_shape_problem(std::string_view data) {
    if (data.empty()) return "empty text";
    const ccc_fields fields = split_fields(data);
    if (fields.size() < POSITION_FIELDS) return count_of_fields(fields.size()) + ", fewer than 5";
    // The count test above makes these five indexes valid. Later fields are counted but not
    // examined: "1 2 x 4 5 6" gives "6 fields, field 2 (Z) is not a number", with the index
    // counted from 0.
    for (std::size_t i = 0; i < POSITION_FIELDS; ++i) {
        if (!is_plain_number(fields[i])) {
            return count_of_fields(fields.size()) + ", field " + std::to_string(i) + " (" + FIELD_NAMES[i] +
                   ") is not a number";
        }
    }
    return std::nullopt;
}

bool _looks_like_ccc_data(std::string_view data) { return !ccc_shape_problem(data).has_value(); }

namespace testing {
void reset() { last_command.clear(); }
}  // namespace testing

}  // namespace source::ASA::player::console
