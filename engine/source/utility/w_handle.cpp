/*
 * Finds the game's window by the start of its title and keeps the handle in an atomic global. The
 * first load searches and stores the result, even when that is 0; later calls leave the handle
 * alone until the testing reset.
 */
#include "source/utility/w_handle.hpp"

#include <vector>

#include "platform/window.hpp"

namespace source::utility::w_handle {
namespace {

// Must stay in lower case: only the window's title is lowered before the comparison.
constexpr std::u16string_view game_title_prefix = u"ark: survival ascended";

std::atomic<bool> loaded{false};

char16_t lower_ascii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool is_game_title(std::u16string_view title) {
    if (title.size() < game_title_prefix.size()) return false;
    for (std::size_t i = 0; i < game_title_prefix.size(); ++i) {
        if (lower_ascii(title[i]) != game_title_prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::atomic<platform::HWND> HWND{0};

platform::HWND find_window_by_title(std::string_view) {
    std::vector<platform::HWND> matches;
    platform::EnumWindows(
        [&matches](platform::HWND window, platform::LPARAM) {
            if (!platform::IsWindowVisible(window)) return platform::TRUE_;
            const int length = platform::GetWindowTextLengthW(window);
            // One unit more than the length, for the null that GetWindowTextW writes. The resize
            // below drops it again, and a failed copy becomes an empty title, which cannot match.
            std::u16string buffer(static_cast<std::size_t>(length) + 1, u'\0');
            const int copied = platform::GetWindowTextW(window, buffer.data(), length + 1);
            buffer.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
            if (is_game_title(buffer)) matches.push_back(window);
            return platform::TRUE_;  // always visit every window
        },
        0);
    return matches.empty() ? 0 : matches.front();
}

void load() {
    // The flag is set before the search, so only one caller ever gets past this line.
    if (loaded.exchange(true)) return;
    HWND = find_window_by_title("ArkAscended");
}

namespace testing {
void reset() {
    loaded = false;
    HWND = 0;
}
}  // namespace testing

}  // namespace source::utility::w_handle
