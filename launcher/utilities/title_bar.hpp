#pragma once
// The native title bar of dialogs and secondary windows in the launcher's look: dark mode
// with the caption and its text in the palette's colours, and no program icon. Cosmetic:
// where the desktop has no such attributes nothing changes, and failures are swallowed.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/types.hpp"

class QWidget;

namespace launcher {

inline constexpr platform::UINT SWP_FLAGS = 0x37;  // no size, move, Z-order or activation; frame changed
inline constexpr platform::DWORD DWMWA_CAPTION_COLOR = 35;
inline constexpr platform::DWORD DWMWA_TEXT_COLOR = 36;

// "#RRGGBB" (any number of leading '#') as 0x00BBGGRR; throws std::invalid_argument for fewer
// than 5 digits left or a character that is not a hexadecimal digit.
std::uint32_t _hex_to_colorref(std::string_view hex_color);

void enable_dark_titlebar(QWidget* root);

// A fully transparent 16x16 and 32x32 icon file in the private temporary folder, written on
// the first successful call of the run; later calls return the same path and write nothing.
std::filesystem::path _get_blank_icon_path();
void hide_titlebar_icon(QWidget* root);

}  // namespace launcher
