#pragma once
// Windows virtual-key codes and characters as X keys. The keys of the US layout are named by
// virtual key; a character is found on the server's keyboard map (with Shift when it lies on
// the shifted level), and one that no key carries is put on a spare key code.
#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <vector>

#include "platform/types.hpp"
#include "x11/connection.hpp"

namespace platform::x11 {

// The mouse buttons that Windows names as virtual keys (VK_LBUTTON, VK_XBUTTON1...), as X buttons.
std::optional<unsigned> button_of_virtual_key(UINT vk);
// The unshifted key symbol of a virtual key; NoSymbol when it names none.
KeySym keysym_of_virtual_key(UINT vk);
KeySym keysym_of_character(char32_t ch);

struct key_stroke {
    KeyCode code = 0;
    bool shift = false;  // the symbol lies on the shifted level
};

class keyboard_map {
public:
    // The key that gives the symbol, remapping a spare key code when none does.
    std::optional<key_stroke> find(connection& c, KeySym symbol);
    // Gives the spare key codes back their emptiness.
    void restore(connection& c);

private:
    void refresh(connection& c);
    std::optional<key_stroke> look_up(KeySym symbol) const;

    int min_code_ = 0;
    int per_code_ = 0;
    std::vector<KeySym> symbols_;
    std::chrono::steady_clock::time_point fetched_{};
    std::vector<KeyCode> spare_;  // codes we took over, reused in turn
    std::size_t next_spare_ = 0;
};

}  // namespace platform::x11
