#pragma once
// The rejoin's keyboard: the engine's key presses, typing and Ctrl+A, aimed at windows::hwnd
// read at each call. Its key presses never switch the keyboard layout and know fewer keys.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace source::join_sim::source::utility::utils {

// The engine's key table less insert, delete, home, end, pageup, pagedown and F1 to F12; built
// at first use, after the engine's table exists.
const std::map<std::string, int, std::less<>>& keymap();

// The key the game binds to the action (input.ini read anew; the engine's default keys when
// it binds none), down, 0.05 s, up, posted. A key this table cannot resolve throws before
// anything is sent, naming the key and this module.
void press_key(const std::string& input_action);
// Ctrl down, A down, A up, Ctrl up as bounded sends 0.1 s apart: a hung game cannot hold the
// rejoin in a send.
void ctrl_a();
// One character message per code point of the UTF-8 text, without delay.
void write(std::string_view text);

}  // namespace source::join_sim::source::utility::utils
