#include "utilities/game_window.hpp"

#include <algorithm>
#include <vector>

#include <QString>

#include "platform/window.hpp"

namespace launcher {

std::optional<platform::HWND> find_ark_window_hwnd() {
    std::vector<platform::HWND> matches;
    const auto enum_handler = [&matches](platform::HWND hwnd, platform::LPARAM) -> platform::BOOL {
        if (!platform::IsWindowVisible(hwnd)) return platform::TRUE_;
        const int length = platform::GetWindowTextLengthW(hwnd);
        std::u16string buffer(static_cast<std::size_t>(std::max(0, length)) + 1, u'\0');
        platform::GetWindowTextW(hwnd, buffer.data(), static_cast<int>(buffer.size()));
        buffer.resize(buffer.find(u'\0'));
        if (QString::fromStdU16String(buffer).toLower().startsWith(QStringLiteral("ark: survival ascended"))) {
            matches.push_back(hwnd);
        }
        return platform::TRUE_;
    };
    platform::EnumWindows(enum_handler, 0);
    if (matches.empty()) return std::nullopt;
    return matches.front();
}

std::optional<std::array<platform::LONG, 4>> find_ark_window_rect() {
    const auto hwnd = find_ark_window_hwnd();
    if (!hwnd) return std::nullopt;
    platform::RECT rect;
    if (!platform::GetWindowRect(*hwnd, &rect)) return std::nullopt;
    return std::array<platform::LONG, 4>{rect.left, rect.top, rect.right, rect.bottom};
}

}  // namespace launcher
