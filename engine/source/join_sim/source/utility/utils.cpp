/*
 * Sends the rejoin's keyboard input through the engine's functions, with the target handle loaded
 * anew for each call. press_key turns an action into a key name and the name into a virtual key
 * through the reduced table, and posts only after both steps; ctrl_a and write do not use the
 * table.
 */
#include "source/join_sim/source/utility/utils.hpp"

#include <array>
#include <stdexcept>

#include "source/join_sim/source/utility/windows.hpp"
#include "source/utility/local_player.hpp"
#include "source/utility/utils.hpp"

namespace source::join_sim::source::utility::utils {
namespace {

namespace engine_utils = ::source::utility::utils;

constexpr std::array<std::string_view, 18> keys_left_out{
    "insert", "delete", "home", "end", "pageup", "pagedown", "f1", "f2", "f3",
    "f4",     "f5",     "f6",   "f7",  "f8",     "f9",       "f10", "f11", "f12",
};

std::map<std::string, int, std::less<>> build_keymap() {
    // Works on a copy, so the engine's own table keeps the keys erased here.
    std::map<std::string, int, std::less<>> table = engine_utils::keymap;
    for (const auto name : keys_left_out) {
        // A name the table lacks is skipped, because erasing end() is undefined behaviour.
        if (const auto it = table.find(name); it != table.end()) table.erase(it);
    }
    return table;
}

}  // namespace

const std::map<std::string, int, std::less<>>& keymap() {
    static const std::map<std::string, int, std::less<>> table = build_keymap();
    return table;
}

void press_key(const std::string& input_action) {
    const std::string key = ::source::utility::local_player::get_input_settings(input_action);
    const auto code = engine_utils::keymap_return(key, keymap());
    // Reached, for example, by an action bound to "f5", which build_keymap() took out.
    if (!code) {
        throw std::runtime_error("join_sim utils.press_key: no virtual key for the key name '" + key +
                                 "' of the action '" + input_action + "'");
    }
    engine_utils::press_virtual_key(windows::hwnd.load(), *code);
}

void ctrl_a() { engine_utils::ctrl_a(windows::hwnd.load()); }

void write(std::string_view text) { engine_utils::write(windows::hwnd.load(), text); }

}  // namespace source::join_sim::source::utility::utils
