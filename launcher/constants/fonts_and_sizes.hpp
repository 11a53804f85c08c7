#pragma once
// Fonts, the window-button shape and the sizes of the HUD frame and the data card. None of
// them depends on the theme.
#include <array>
#include <string_view>
#include <utility>

class QFont;

namespace launcher {

// A font as the launcher names it: family and size in points.
struct font_spec {
    std::string_view family;
    int size = 0;
    friend bool operator==(const font_spec&, const font_spec&) = default;
};

inline constexpr font_spec FONT_TITLE{"Segoe UI Semibold", 21};
inline constexpr font_spec FONT_SUBTITLE{"Segoe UI", 11};
inline constexpr font_spec FONT_LABEL{"Segoe UI", 11};
inline constexpr font_spec FONT_MONO{"Consolas", 10};

QFont to_qfont(const font_spec& font);
// The named families are Windows fonts; elsewhere they resolve, through the toolkit's font
// substitution, to installed ones that carry Arabic (and, for "Consolas", a monospace for Latin
// with Arabic drawn in an Arabic font).
void install_font_substitutes();

using int_point = std::pair<int, int>;

inline constexpr double ARK_WINBTN_SCALE = 0.72;
// The traced outline (8, 0), (37, 0), (46, 19), (23, 45), (0, 19) and box (47, 46), scaled.
const std::array<int_point, 5>& ARK_WINBTN_POINTS();
int_point ARK_WINBTN_SIZE();

inline constexpr int_point ARK_CARD_SIZE{528, 353};
inline constexpr int ARK_BTN_SIZE = 48;
inline constexpr int ARK_BTN_GAP = 9;
inline constexpr int ARK_WINBTN_COUNT = 3;
inline constexpr int_point STATUS_PILL_SIZE{86, 24};
inline constexpr int ARK_HUD_TOP = 4;
inline constexpr int ARK_HUD_BLUR = 7;  // blur radius of the HUD frame's glow

}  // namespace launcher
