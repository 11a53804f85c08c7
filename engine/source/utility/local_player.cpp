/*
 * Turns a running game process into settings and key names. get_base_path asks path for the
 * executable, climbs to the game root and keeps it in _base_path, and config_folder builds on that
 * root. Both ini readers take their lines from read_lines, which drops invalid UTF-8, and split
 * them with trimmed and value_of. The root is remembered but file contents are not, so each lookup
 * reads its file again. A missing numeric setting raises an error, while a missing binding falls
 * back to the action's own name.
 */
#include "source/utility/local_player.hpp"

#include <cmath>
#include <exception>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "common/parse_float.hpp"
#include "common/paths.hpp"
#include "platform/error_text.hpp"
#include "platform/process.hpp"
#include "source/console_output.hpp"

namespace source::utility::local_player {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view GAME_PROCESS = "ArkAscended.exe";

// Found by the first successful search and never searched again.
std::optional<fs::path> _base_path;

// Length of the valid UTF-8 sequence starting at `at`, or 0 when the bytes there do not form one.
// A stray continuation byte, or a lead of C0, C1 or above F4, fits no branch and gives 0.
std::size_t utf8_sequence_length(const std::string& bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 and F0 need a higher second byte, since a lower one would spend more bytes than the
        // character needs; F4 stops at 8F because Unicode ends at U+10FFFF.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // This must come before the reads below, which index up to at + length - 1; a sequence cut off
    // by the end of the file counts as invalid.
    if (at + length > bytes.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

// The file as UTF-8 text, bytes that do not decode dropped, split where CR, LF or CR LF ends a line.
std::vector<std::string> read_lines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(common::path_to_utf8(file) + ": the file cannot be opened for reading");
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t at = 0; at < bytes.size();) {
        const char c = bytes[at];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            at += (c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ? 2 : 1;
            continue;
        }
        const std::size_t length = utf8_sequence_length(bytes, at);
        // Just the one bad byte is skipped, so decoding resumes right behind it: in E2 28 the E2
        // goes and the "(" of 28 stays.
        if (length == 0) {
            ++at;
            continue;
        }
        line.append(bytes, at, length);
        at += length;
    }
    // A last line without a line end still counts, while a final line end adds no empty entry:
    // "a\r\n\nb" gives "a", "" and "b".
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1c' && c <= '\x1f'); }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

// The part after the one "=" of a trimmed "key=value" line; throws for any other count of "=".
std::string value_of(const std::string& line, std::string_view file_name) {
    const std::string_view text = trimmed(line);
    const auto equals = text.find('=');
    if (equals == std::string_view::npos || text.find('=', equals + 1) != std::string_view::npos) {
        throw std::runtime_error(std::string(file_name) + ": the line \"" + std::string(text) +
                                 "\" does not split at \"=\" into a key and a value");
    }
    // Blanks directly after the "=" stay in the value, as the trimming covered just the line's
    // outer ends.
    return std::string(text.substr(equals + 1));
}

double setting_number(std::string_view name) {
    const auto text = get_user_settings(name);
    if (!text) throw std::runtime_error(std::string(name) + " is not set in GameUserSettings.ini");
    const auto value = common::parse_float(*text);
    if (!value) throw std::runtime_error(std::string(name) + " is not a number: \"" + *text + "\"");
    // A zero or non-finite setting would reach a division and an integer conversion.
    if (!std::isfinite(*value) || *value == 0) {
        throw std::runtime_error(std::string(name) + " must be a finite nonzero number: \"" + *text + "\"");
    }
    return *value;
}

}  // namespace

std::optional<fs::path> path(std::string_view process_name) {
    console_output::print_line("finding path now ", true);
    const std::string wanted(process_name);
    for (const auto& process : platform::find_processes_by_name(wanted)) {
        if (process.name != wanted) continue;  // the lookup ignores case, the game's name does not
        std::string executable = process.executable_path;
        if (executable.empty()) executable = platform::process_executable_path(process.pid).value_or("");
        if (executable.empty()) {
            throw std::runtime_error("the executable path of " + wanted + " (process " + std::to_string(process.pid) +
                                     ") cannot be read");
        }
        return common::path_from_utf8(executable);
    }
    return std::nullopt;
}

fs::path get_base_path() {
    if (_base_path) return *_base_path;
    try {
        const auto executable = path(GAME_PROCESS);
        if (!executable) throw std::runtime_error("no running process is named " + std::string(GAME_PROCESS));
        fs::path root = *executable;
        // Each step drops one path component: R/a/b/c/game.exe goes through R/a/b/c, R/a/b and R/a
        // to R. At a filesystem root the parent is empty or the same path, which ends the climb
        // with an error.
        for (int level = 0; level < 4; ++level) {
            const fs::path parent = root.parent_path();
            if (parent.empty() || parent == root) {
                throw std::runtime_error("the game's executable path " + common::path_to_utf8(*executable) +
                                         " has fewer than four folders above it");
            }
            root = parent;
        }
        // Stored after the whole climb has succeeded, so a failed call leaves it empty and the
        // next call searches again.
        _base_path = root;
        return root;
    } catch (const std::exception& failure) {
        console_output::print_line(platform::exception_text(failure) +
                                " PLEASE OPEN UP ARK TO FIX THIS ERROR THEN RESTART THE SCRIPT", true);
        std::throw_with_nested(game_files_error("ARK Survival Ascended is not running, cannot locate game files."));
    }
}

fs::path config_folder() { return get_base_path() / "ShooterGame" / "Saved" / "Config" / "Windows"; }

std::optional<std::string> get_user_settings(std::string_view name) {
    const fs::path file = config_folder() / "GameUserSettings.ini";
    std::error_code ec;
    if (!fs::exists(file, ec)) throw std::runtime_error("Settings file not found: " + common::path_to_utf8(file));
    for (const std::string& line : read_lines(file)) {
        // The line's key must be the name itself: a longer key that contains it is another setting.
        const std::string_view text = trimmed(line);
        // Without an "=" find gives npos and the whole line is the key, so a line holding just the
        // name reaches value_of and throws there. The first matching line decides.
        if (trimmed(text.substr(0, text.find('='))) != name) continue;
        return value_of(line, "GameUserSettings.ini");
    }
    return std::nullopt;
}

double get_look_lr_sens() { return setting_number("LookLeftRightSensitivity"); }
double get_look_ud_sens() { return setting_number("LookUpDownSensitivity"); }
double get_fov() { return setting_number("FOVMultiplier"); }

std::string _read_input_setting(const fs::path& input_ini, const std::string& action) {
    const std::vector<std::string> lines = read_lines(input_ini);
    if (action == "ConsoleKeys") {
        for (const std::string& line : lines) {
            // A line containing the word anywhere is taken, and value_of then throws unless it has
            // exactly one "=".
            if (line.find("ConsoleKeys") != std::string::npos) return value_of(line, "input.ini");
        }
        return action;
    }
    static const std::regex binding(R"re(ActionMappings=\(ActionName="([^"]+)",.*Key=([A-Za-z0-9_]+)\))re");
    for (const std::string& line : lines) {
        const std::string text(trimmed(line));
        std::smatch match;
        // match_continuous pins the pattern to the start of the trimmed line, and the whole action
        // name is compared, so "Use" does not match a binding for "UseItem". The first fitting
        // line wins.
        if (std::regex_search(text, match, binding, std::regex_constants::match_continuous) && match[1] == action) {
            return match[2];
        }
    }
    return action;
}

std::string get_input_settings(const std::string& action) {
    const fs::path file = config_folder() / "input.ini";
    std::error_code ec;
    // The error_code overload reports a failed check as false rather than throwing, so the action
    // comes back unchanged then too; a failure to find the game folder still throws from
    // config_folder.
    if (!fs::exists(file, ec)) return action;
    return _read_input_setting(file, action);
}

namespace testing {
void forget_base_path() { _base_path.reset(); }
}  // namespace testing

}  // namespace source::utility::local_player
