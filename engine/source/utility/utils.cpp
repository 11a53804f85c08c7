/*
 * Turns named input actions into key events and turns the camera while keeping a running record of
 * where it points. Keys take one of two routes: messages addressed to one window, or system-wide
 * events that go to whatever has the focus. The camera functions send relative turns and add them
 * to current_yaw and current_pitch, so the record holds only while turns go through here; the
 * functions that read the console position line bring it back to the reported angles. A line
 * already read can be handed from one camera function to the next, which saves another console
 * read.
 */
#include "source/utility/utils.hpp"

#include <cmath>
#include <stdexcept>

#include "common/numbers.hpp"
#include "common/parse_float.hpp"
#include "common/text.hpp"
#include "platform/clock.hpp"
#include "platform/input.hpp"
#include "platform/utf.hpp"
#include "platform/window.hpp"
#include "source/ASA/player/console.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/utility/local_player.hpp"
#include "source/utility/w_handle.hpp"
#include "source/utility/windows.hpp"

namespace source::utility::utils {
namespace {

using source::logs::dudezlogs::logger;
namespace console = source::ASA::player::console;
namespace player_state = source::ASA::player::player_state;

constexpr platform::UINT LAYOUT_CHANGE_REQUEST = 80;
constexpr platform::UINT EN_US_LANGUAGE = 0x0409;
constexpr int VK_CONTROL = 17;
constexpr int VK_A = 65;
constexpr int VK_V = 86;

// Loaded by the first layout switch and held for the run.
platform::HKL _EN_US_LAYOUT = 0;

// Changes only A to Z, so the bytes of multi-byte UTF-8 characters pass through unaltered and the
// locale has no effect.
std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool is_letter_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Two steps: the settings give the key name for the action, then keymap_return gives its virtual
// key. An unknown name throws here, before any key event is sent.
int bound_key(const std::string& input_action) {
    const std::string key = local_player::get_input_settings(input_action);
    const auto code = keymap_return(key);
    if (!code) throw std::runtime_error("no virtual key for the key name '" + key + "' of the action '" + input_action + "'");
    return *code;
}

// Posting returns without waiting for the window to handle the message, so callers that need time
// between two events must sleep.
void post_key(platform::HWND window, platform::UINT message, int code) {
    platform::PostMessageW(window, message, static_cast<platform::WPARAM>(code), 0);
}

// Unlike post_key, this waits until the window has handled the message, up to the timeout, and
// gives up early on a hung window. The outcome is dropped, so a timeout goes unnoticed by the
// caller.
void send_key(platform::HWND window, platform::UINT message, int code) {
    platform::DWORD_PTR ignored = 0;
    platform::SendMessageTimeoutW(window, message, static_cast<platform::WPARAM>(code), 0,
                                  platform::SMTO_ABORTIFHUNG, CTRL_A_SEND_TIMEOUT_MS, &ignored);
}

// The finiteness test is separate because text such as inf or nan can parse as a float. The what
// argument opens the error message, so it should name the value.
double finite_number(std::string_view text, const std::string& what) {
    const auto value = common::parse_float(text);
    if (!value || !std::isfinite(*value)) {
        throw std::runtime_error(what + " is not a number: '" + std::string(text) + "'");
    }
    return *value;
}

// An absent line, a line that is too short and a field that is not a number each throw with their
// own message, which the camera functions pass on in their failure reports.
double field_number(const std::optional<ccc_fields>& ccc_data, std::size_t index) {
    if (!ccc_data) throw std::runtime_error("no position line was read from the console");
    if (ccc_data->size() <= index) {
        throw std::runtime_error("the position line has no field " + std::to_string(index));
    }
    return finite_number((*ccc_data)[index], "position field " + std::to_string(index));
}

// A camera angle of no finite size would send a turn of no meaning and poison the tracking.
double finite_angle(double degrees, const char* what) {
    if (!std::isfinite(degrees)) throw std::out_of_range(std::string(what) + " is not a finite angle");
    return degrees;
}

// diff lies from -180 up to but excluding 180; an opposite target turns left.
void turn_shorter_way(double from, double to) {
    // Shifting by 180 before the modulo and back after it picks the shorter direction across the
    // wrap. From 170 to -170: -340 + 180 = -160, which wraps to 200, less 180 gives 20, so the
    // turn is 20 to the right.
    const double diff = common::floor_mod(to - from + 180, 360) - 180;
    if (diff < 0) {
        turn_left(-diff);
    } else {
        turn_right(diff);
    }
}

}  // namespace

// ---- keyboard ----

const std::map<std::string, int, std::less<>> keymap = {
    {"tab", 9},          {"escape", 27},        {"return", 13},           {"enter", 13},
    {"leftcontrol", 162}, {"zero", 48},         {"one", 49},              {"two", 50},
    {"three", 51},       {"four", 52},          {"five", 53},             {"six", 54},
    {"seven", 55},       {"eight", 56},         {"nine", 57},             {"thumbmousebutton", 5},
    {"thumbmousebutton2", 6}, {"spacebar", 32}, {"hyphen", 189},          {"leftshift", 160},
    {"tilde", 192},      {"insert", 45},        {"delete", 46},           {"home", 36},
    {"end", 35},         {"pageup", 33},        {"pagedown", 34},         {"f1", 112},
    {"f2", 113},         {"f3", 114},           {"f4", 115},              {"f5", 116},
    {"f6", 117},         {"f7", 118},           {"f8", 119},              {"f9", 120},
    {"f10", 121},        {"f11", 122},          {"f12", 123},
};

const std::map<std::string, std::string, std::less<>> default_keymap = {
    {"use", "e"},           {"consolekeys", "tilde"}, {"showtribemanager", "l"}, {"showmyinventory", "i"},
    {"accessinventory", "f"}, {"dropitem", "o"},      {"pausemenu", "escape"},   {"reload", "r"},
    {"run", "leftshift"},   {"crouch", "c"},          {"useitem1", "one"},       {"useitem2", "two"},
    {"useitem3", "three"},  {"useitem4", "four"},     {"useitem5", "five"},      {"useitem6", "six"},
    {"useitem7", "seven"},  {"useitem8", "eight"},    {"useitem9", "nine"},      {"useitem10", "zero"},
};

std::optional<int> keymap_return(std::string_view key_input) { return keymap_return(key_input, keymap); }

// The name is lowered, replaced once through default_keymap if it is listed there, then looked up
// in the table; only a single character left over is put to the keyboard layout. So "Use" becomes
// "e", which the table lacks, and ends as 69. A longer unknown name gives nullopt.
std::optional<int> keymap_return(std::string_view key_input, const std::map<std::string, int, std::less<>>& table) {
    std::string name = lower_ascii(key_input);
    if (const auto fallback = default_keymap.find(name); fallback != default_keymap.end()) name = fallback->second;
    if (const auto code = table.find(name); code != table.end()) return code->second;
    if (name.size() == 1) {
        const char character = name[0];
        // The high byte of the result carries the shift state, and the mask leaves just the key
        // code. A character the layout cannot type gives -1, which the mask turns into 0xFF.
        int code = platform::VkKeyScanA(character) & 0xFF;
        if (code == 0xFF && is_letter_or_digit(character)) {
            // Virtual key codes of letters and digits equal their upper-case ASCII codes, so these
            // still resolve on a layout that lacks them: 'e' gives 69 and '7' gives 55.
            code = (character >= 'a' && character <= 'z') ? character - 'a' + 'A' : character;  // upper-case form
        }
        return code;
    }
    return std::nullopt;
}

void press_key(const std::string& input_action) {
    // The comparison is case-sensitive, although the key lookup is not. The layout request comes
    // first so that the window has had time to switch before the key arrives.
    if (input_action == "ConsoleKeys") ensure_english_layout();
    press_virtual_key(w_handle::HWND, bound_key(input_action));
}

void press_virtual_key(platform::HWND window, int vk_code) {
    post_key(window, WM_KEYDOWN, vk_code);
    platform::sleep(0.05);
    post_key(window, WM_KEYUP, vk_code);
}

// The key stays down system-wide until release_key is called for the same action; held_key pairs
// the two by scope.
void hold_key(const std::string& input_action) { _raw_key_event(bound_key(input_action), false); }
void release_key(const std::string& input_action) { _raw_key_event(bound_key(input_action), true); }

void _raw_key_event(int vk_code, bool key_up) {
    const auto scan = platform::MapVirtualKeyW(static_cast<platform::UINT>(vk_code), platform::MAPVK_VK_TO_VSC);
    platform::keybd_event(static_cast<platform::BYTE>(vk_code), static_cast<platform::BYTE>(scan),
                          key_up ? platform::KEYEVENTF_KEYUP : 0, 0);
}

// Control must go down before V and come up after it, or the window sees a plain V. The events
// carry no window, so the target needs the focus.
void raw_ctrl_v() {
    _raw_key_event(VK_CONTROL, false);
    _raw_key_event(VK_V, false);
    platform::sleep(0.05);
    _raw_key_event(VK_V, true);
    _raw_key_event(VK_CONTROL, true);
}

void post_charecter(char32_t character) { post_key(w_handle::HWND, WM_CHAR, static_cast<int>(character)); }

void write(std::string_view text) { write(w_handle::HWND, text); }

void write(platform::HWND window, std::string_view text) {
    for (const char32_t character : platform::utf8_to_code_points(text)) {
        post_key(window, WM_CHAR, static_cast<int>(character));
    }
}

void ctrl_a() { ctrl_a(w_handle::HWND); }

// Each step goes through send_key, so the window normally handles one event before the next is
// sent, and Control is still down when A arrives.
void ctrl_a(platform::HWND window) {
    send_key(window, WM_KEYDOWN, VK_CONTROL);
    platform::sleep(0.1);
    send_key(window, WM_KEYDOWN, VK_A);
    platform::sleep(0.1);
    send_key(window, WM_KEYUP, VK_A);
    platform::sleep(0.1);
    send_key(window, WM_KEYUP, VK_CONTROL);
}

void ensure_english_layout() {
    if (_EN_US_LAYOUT == 0) _EN_US_LAYOUT = platform::LoadKeyboardLayoutW(u"00000409", 0);
    const platform::DWORD thread = platform::GetWindowThreadProcessId(w_handle::HWND, nullptr);
    const platform::HKL layout = platform::GetKeyboardLayout(thread);
    // The low 16 bits of a layout handle hold its language, so any layout of that language counts
    // and no request is made. The layout examined belongs to the window's thread, not the calling
    // one.
    if ((layout & 0xFFFF) == EN_US_LANGUAGE) return;
    // Without a loaded en-US layout there is nothing to ask for; the next switch loads again.
    if (_EN_US_LAYOUT == 0) return;
    platform::PostMessageW(w_handle::HWND, LAYOUT_CHANGE_REQUEST, 0, static_cast<platform::LPARAM>(_EN_US_LAYOUT));
    // The request is only posted, so the pause gives the window time to act on it before the
    // caller sends keys.
    platform::sleep(0.3);
}

// The key is resolved once and stored, so the destructor releases the same key even if the
// settings change meanwhile. If the lookup throws, nothing has been pressed and no release
// follows.
held_key::held_key(const std::string& input_action) : vk_code_(bound_key(input_action)) {
    _raw_key_event(vk_code_, false);
}

held_key::~held_key() { _raw_key_event(vk_code_, true); }

// ---- camera ----

double current_yaw = 0;
double current_pitch = 0;

double yaw_value::number() const {
    if (const auto* number = std::get_if<double>(&value_)) return *number;
    return finite_number(std::get<std::string>(value_), "the yaw");
}

// The result lies above -180 and up to 180: 190 becomes -170, while both 180 and -180 give 180.
double normalize_yaw(double yaw) {
    double r = common::floor_mod(common::floor_mod(yaw, 360) + 360, 360);
    if (r > 180) r -= 360;
    return r;
}

void turn_right(double degrees) {
    finite_angle(degrees, "turn_right");
    windows::turn(degrees, 0);
    current_yaw = normalize_yaw(current_yaw + degrees);
}

void turn_left(double degrees) {
    finite_angle(degrees, "turn_left");
    windows::turn(-degrees, 0);
    current_yaw = normalize_yaw(current_yaw - degrees);
}

void turn_down(double degrees) {
    finite_angle(degrees, "turn_down");
    // The request is cut to the distance left before the limit: with 10 degrees left, 30 becomes
    // 10. A negative request is always the smaller value, so it passes uncut and moves the view
    // up; turn_to relies on this.
    const double allowed = std::min(std::fabs(player_pitch_minimum - current_pitch), degrees);
    windows::turn(0, allowed);
    current_pitch = current_pitch - allowed;
}

void turn_up(double degrees) {
    finite_angle(degrees, "turn_up");
    const double allowed = std::min(std::fabs(player_pitch_max - current_pitch), degrees);
    // The vertical argument of windows::turn is positive for down, hence the minus sign here and
    // none in turn_down.
    windows::turn(0, -allowed);
    current_pitch = current_pitch + allowed;
}

void set_pitch(double pitch) {
    finite_angle(pitch, "set_pitch");
    // Going from 10 to 25 gives -15, so the view turns up by 15.
    const double change = current_pitch - pitch;
    if (change < 0) {
        turn_up(-change);
    } else {
        turn_down(change);
    }
    current_pitch = pitch;
}

void turn_to(double yaw, double pitch) {
    // Both angles are checked before anything moves, so a bad pitch cannot leave the yaw already
    // turned.
    finite_angle(yaw, "turn_to yaw");
    finite_angle(pitch, "turn_to pitch");
    const double start_yaw = current_yaw;
    const double start_pitch = current_pitch;
    turn_shorter_way(start_yaw, yaw);
    current_yaw = yaw;
    // Both calls get a request of zero or less, which no limit cuts.
    const double diff = start_pitch - pitch;
    if (diff > 0) {
        turn_up(-diff);
    } else {
        turn_down(diff);
    }
    current_pitch = pitch;
}

// The two steps fail separately: if the position line cannot be used and the report returns, the
// turn still goes ahead from the yaw tracked so far.
void set_yaw(const yaw_value& yaw, const std::optional<ccc_fields>& ccc_data) {
    try {
        const std::optional<ccc_fields> line = ccc_data ? ccc_data : console::console_ccc();
        const double console_yaw = field_number(line, 3);
        logger.debug("setting yaw as " + common::float_text(console_yaw));
        current_yaw = console_yaw;
        player_state::report_recovery();
    } catch (const std::exception& failure) {
        player_state::report_critical_failure(std::string("set_yaw: console_ccc (") + failure.what() + ")");
    }
    try {
        const double target = yaw.number();
        turn_shorter_way(current_yaw, target);
        // The target may lie outside the tracked range, so it is wrapped before being stored: 270
        // is kept as -90.
        current_yaw = normalize_yaw(target);
    } catch (const std::exception& failure) {
        player_state::report_critical_failure(std::string("set_yaw: float conversion (") + failure.what() + ")");
    }
}

void yaw_zero(const std::optional<ccc_fields>& ccc_data) {
    const std::optional<ccc_fields> line = ccc_data ? ccc_data : console::console_ccc();
    try {
        const double y = field_number(line, 3);
        if (y > 0) {
            turn_left(y);
        } else {
            turn_right(-y);
        }
        // The turn adjusted the old tracked yaw, which may differ from the console's reading, so
        // the known result is stored outright.
        current_yaw = 0;
        player_state::report_recovery();
    } catch (const std::exception& failure) {
        player_state::report_critical_failure(std::string("yaw_zero: ccc_data[3] (") + failure.what() + ")");
    }
}

void pitch_zero(const std::optional<ccc_fields>& ccc_data) {
    const std::optional<ccc_fields> line = ccc_data ? ccc_data : console::console_ccc();
    try {
        const double p = field_number(line, 4);
        if (p > 0) {
            turn_down(p);
        } else {
            turn_up(-p);
        }
        current_pitch = 0;
        player_state::report_recovery();
    } catch (const std::exception& failure) {
        player_state::report_critical_failure(std::string("pitch_zero: ccc_data[4] (") + failure.what() + ")");
    }
}

void zero() {
    logger.debug("setting view angles back to 0");
    // One reading serves both calls because turning the yaw leaves the pitch field valid. If the
    // read gives nothing, each call tries the console again for itself.
    const std::optional<ccc_fields> line = console::console_ccc();
    yaw_zero(line);
    pitch_zero(line);
}

void set_yaw_and_pitch_zero(const yaw_value& yaw) {
    const std::optional<ccc_fields> line = console::console_ccc();
    pitch_zero(line);
    set_yaw(yaw, line);
}

// Both fields are parsed before either is stored, so a bad line throws and leaves the tracked
// angles as they were. The caller gets the console's own text, not reformatted numbers.
std::pair<std::string, std::string> get_yaw_pitch() {
    const std::optional<ccc_fields> line = console::console_ccc();
    const double yaw = field_number(line, 3);
    const double pitch = field_number(line, 4);
    current_yaw = yaw;
    current_pitch = pitch;
    return {(*line)[3], (*line)[4]};
}

namespace testing {
void reset() {
    current_yaw = 0;
    current_pitch = 0;
    // Clearing the handle makes the next ensure_english_layout load the layout again.
    _EN_US_LAYOUT = 0;
}
}  // namespace testing

}  // namespace source::utility::utils
