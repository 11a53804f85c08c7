/*
 * Picks the game's window by walking the enumerated windows, skipping hidden ones, and keeping
 * those whose lower-cased title begins with the game's name.
 */
#include "e2e_fixture.hpp"

#include <algorithm>
#include <cctype>

namespace x11_test {

platform::HWND first_game_window() {
    std::vector<platform::HWND> matches;
    platform::EnumWindows(
        [&](platform::HWND h, platform::LPARAM) {
            if (!platform::IsWindowVisible(h)) return platform::TRUE_;
            std::string title = platform::window_title_utf8(h);
            std::transform(title.begin(), title.end(), title.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // A search from position 0 backwards can match only at the start of the title.
            if (title.rfind("ark: survival ascended", 0) == 0) matches.push_back(h);
            return platform::TRUE_;
        },
        0);
    return matches.empty() ? 0 : matches.front();
}

}  // namespace x11_test
