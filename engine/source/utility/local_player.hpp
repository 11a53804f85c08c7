#pragma once
// The game's own configuration, read from its install folder: key bindings from input.ini,
// look sensitivities and field of view from GameUserSettings.ini. The engine never writes them.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace source::utility::local_player {

// The game folder cannot be found (the game is not running, or its path is unusable). The
// underlying failure is nested in it.
class game_files_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Executable of the first running process of exactly this name; empty when none runs.
// Prints "finding path now ". Throws when the executable's path cannot be read.
std::optional<std::filesystem::path> path(std::string_view process_name);

// The game root, four folders up from ArkAscended.exe; found once and kept for the run.
std::filesystem::path get_base_path();

std::filesystem::path config_folder();  // <root>/ShooterGame/Saved/Config/Windows

// The value text of the line whose key is this name in GameUserSettings.ini; empty when no
// line has that key. Throws when the file is missing or that line is not "key=value".
std::optional<std::string> get_user_settings(std::string_view name);

// The settings as numbers; each throws unless the value is a finite, nonzero number.
double get_look_lr_sens();
double get_look_ud_sens();
double get_fov();

// The key name bound to a game action in input.ini ("Use" -> "E"), or the action unchanged
// when the file or a binding is missing.
std::string get_input_settings(const std::string& action);
std::string _read_input_setting(const std::filesystem::path& input_ini, const std::string& action);

namespace testing {
void forget_base_path();
}

}  // namespace source::utility::local_player
