#pragma once
// The game console: the engine's text channel into the game. Text goes in through the
// clipboard and Ctrl+V (or the Up arrow for a repeated command); "ccc" makes the game put the
// position line (X Y Z yaw pitch ...) on the clipboard, which is read back, emptied and tested.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.hpp"
#include "source/ASA/config.hpp"

namespace source::ASA::player::console {

inline constexpr platform::BYTE VK_MENU = 18;  // Alt
inline constexpr platform::BYTE VK_UP = 38;

// The last text put into the console; empty at start, never reset.
extern std::string last_command;

// The position line's fields as text, in order: 3 is the yaw, 4 the pitch.
using ccc_fields = std::vector<std::string>;

// A clipboard call failed while the position line was read back.
class clipboard_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bottom or the middle bar shows (or the bottom strip is one even console grey).
bool is_open();

// Puts the text into the open console's input line without submitting it. False when the
// clipboard would not take it: then nothing is pasted and last_command is unchanged.
bool enter_data(const std::string& data, bool use_up_arrow = config::up_arrow);

// Submits and closes with Enter, twice for the middle bar.
void close_console(bool middle);

// Opens the console when closed, enters the text and submits it. False when the console did
// not open or the text could not be entered.
bool console_write(const std::string& text, int open_attempts = config::console_open_attempts);

// Types "ccc" and reads the position line back; nothing after `attempts` failed attempts.
// Throws clipboard_error when the clipboard cannot be read or emptied.
std::optional<ccc_fields> console_ccc(int attempts = config::console_ccc_attempts,
                                      int open_attempts = config::console_open_attempts);

// Split at every run of white space.
ccc_fields split_fields(std::string_view text);
// At least five fields, the first five plain finite decimal numbers.
bool _looks_like_ccc_data(std::string_view data);
// Why a text is no position line, by its shape only (never its content); nothing when it is one.
std::optional<std::string> ccc_shape_problem(std::string_view data);

// Alt tap, then SetForegroundWindow: the tap counts as the engine's own input, without which
// Windows refuses a background program the foreground.
void _force_foreground(platform::HWND hwnd);

namespace testing {
void reset();  // last_command empty
}

}  // namespace source::ASA::player::console
