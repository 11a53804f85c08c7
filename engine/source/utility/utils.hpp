#pragma once
// The keyboard and the camera. Keys reach the game by three channels: messages posted to the
// game window (presses, typing, the layout request), messages sent to it (Ctrl+A) and
// system-level key events (held keys, Ctrl+V). The camera half tracks yaw and pitch in degrees
// and turns by them, corrected from the console's position line.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/types.hpp"

namespace source::utility::utils {

// ---- keyboard ----

inline constexpr platform::UINT WM_KEYDOWN = 0x0100;
inline constexpr platform::UINT WM_KEYUP = 0x0101;
inline constexpr platform::UINT WM_CHAR = 0x0102;

// Lower-case key name to virtual-key code.
extern const std::map<std::string, int, std::less<>> keymap;
// Lower-case game action to the key it falls back to when the game's file binds none.
extern const std::map<std::string, std::string, std::less<>> default_keymap;

// How long each synchronous send of ctrl_a may wait for a game that stopped answering.
inline constexpr platform::UINT CTRL_A_SEND_TIMEOUT_MS = 1000;

// The virtual-key code of a key or action name, or empty for a name neither table knows
// that is longer than one character.
std::optional<int> keymap_return(std::string_view key_input);
// The same resolution over another key table (the rejoin's is smaller).
std::optional<int> keymap_return(std::string_view key_input, const std::map<std::string, int, std::less<>>& table);

// The actions go through the game's key bindings. A press or hold whose key cannot be
// resolved throws before anything is sent.
void press_key(const std::string& input_action);
void hold_key(const std::string& input_action);
void release_key(const std::string& input_action);
void raw_ctrl_v();
void post_charecter(char32_t character);
void write(std::string_view text);  // UTF-8
void ctrl_a();
void ensure_english_layout();
void _raw_key_event(int vk_code, bool key_up);
// The posted and sent forms to a given window: the rejoin keeps a handle of its own.
void press_virtual_key(platform::HWND window, int vk_code);  // down, 0.05 s, up
void write(platform::HWND window, std::string_view text);
void ctrl_a(platform::HWND window);

// Holds an action's key for its lifetime and releases the same key on every way out.
class held_key {
public:
    explicit held_key(const std::string& input_action);
    ~held_key();
    held_key(const held_key&) = delete;
    held_key& operator=(const held_key&) = delete;

private:
    int vk_code_;
};

// ---- camera ----

// Position-line fields: index 3 the yaw, index 4 the pitch.
using ccc_fields = std::vector<std::string>;

// Degrees; yaw grows to the right, pitch upward. Other subsystems may assign them directly
// where they know the camera's result of an action of their own.
extern double current_yaw;
extern double current_pitch;
inline constexpr double player_pitch_minimum = -80;
inline constexpr double player_pitch_max = 87;

// A target yaw as a number or as a text holding one.
class yaw_value {
public:
    template <typename number_type>
        requires std::is_arithmetic_v<number_type>
    yaw_value(number_type number) : value_(static_cast<double>(number)) {}
    yaw_value(std::string text) : value_(std::move(text)) {}
    yaw_value(const char* text) : value_(std::string(text)) {}
    double number() const;  // throws std::runtime_error for a text that is no finite number

private:
    std::variant<double, std::string> value_;
};

double normalize_yaw(double yaw);  // above -180 up to 180

// The turns refuse an angle that is not finite (std::out_of_range) before anything moves.
void turn_right(double degrees);
void turn_left(double degrees);
void turn_down(double degrees);  // cut at player_pitch_minimum
void turn_up(double degrees);    // cut at player_pitch_max
void set_pitch(double pitch);
void turn_to(double yaw, double pitch);

void set_yaw(const yaw_value& yaw, const std::optional<ccc_fields>& ccc_data = std::nullopt);
void yaw_zero(const std::optional<ccc_fields>& ccc_data = std::nullopt);
void pitch_zero(const std::optional<ccc_fields>& ccc_data = std::nullopt);
void zero();
void set_yaw_and_pitch_zero(const yaw_value& yaw);
// The yaw and pitch fields as the console printed them; also stores them as the tracked angles.
std::pair<std::string, std::string> get_yaw_pitch();

namespace testing {
void reset();  // tracked angles 0, the en-US layout handle forgotten
}

}  // namespace source::utility::utils
