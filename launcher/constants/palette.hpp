#pragma once
// The palette: named colours of the interface, in definition order. The theme step at start
// replaces the entries of the dark table when the saved theme is "dark"; after it nothing
// changes for the rest of the run. Everything that copies a palette colour once (class
// constants) copies it after the theme step.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace launcher {

struct palette_colours {
    std::string BG_APP;
    std::string BG_MAIN;
    std::string BG_CARD;
    std::string BG_CARD_HOVER;
    std::string BG_FIELD;
    std::string BORDER;
    std::string TEXT_PRIMARY;
    std::string TEXT_SECONDARY;
    std::string TEXT_MUTED;
    std::string ACCENT;
    std::string ACCENT_HOVER;
    std::string GRADIENT_END;
    std::string GRADIENT_END_HOVER;
    std::string SUCCESS;
    std::string DANGER;
    std::string DANGER_HOVER;
    std::string GRAY_BTN;
    std::string GRAY_BTN_HOVER;
    std::string WARNING;
    std::string SCROLLBAR_THUMB;
    std::string SCROLLBAR_THUMB_HOVER;
    std::string ARK_HUD_OUTSIDE;
    std::string ARK_HUD_BAND;
    std::string ARK_HUD_BAND_LOW;
    std::string ARK_HUD_OUTLINE;
    std::string ARK_HUD_LINE;
    std::string ARK_HUD_LINE_SOFT;
    std::string ARK_HUD_GLOW_IN;
    std::string ARK_HUD_GLOW_OUT;
    std::string ARK_BTN_FILL;
    std::string ARK_BTN_EDGE;
    std::string ARK_BTN_EDGE_IN;
    std::string ARK_BTN_ICON;
    std::string ARK_WINBTN_OUTLINE;
    std::string ARK_WINBTN_FILL;
    std::string ARK_WINBTN_GLYPH;
    std::string ARK_CARD_FRAME;
    std::string ARK_CARD_FILL;
    std::string ARK_CARD_GLOW;
    std::string ARK_CARD_LINE;
    std::string ARK_CARD_LINE_SOFT;
    std::string ARK_CARD_TEXT;
    std::string ARK_ACTION_FILL;
    std::string ARK_ACTION_HOVER;
    std::string ARK_ACTION_EDGE;
    std::string ARK_ACTION_TEXT;
    std::string ARK_TITLE_CYAN;
    std::string NAV_ACTIVE_FILL_C;
    std::string NAV_ACTIVE_EDGE_C;
    std::string NAV_HOVER_FILL_C;
    std::string TOGGLE_TRACK_BG;
    std::string TOGGLE_THUMB_BG;
    std::string ARK_WINBTN_HOVER_FILL;
};

// Every entry with its name, for look-up and replacement by name.
struct palette_slot {
    std::string_view name;
    std::string palette_colours::*member;
};
inline constexpr std::size_t PALETTE_ENTRY_COUNT = 53;
const std::array<palette_slot, PALETTE_ENTRY_COUNT>& palette_slots();

struct theme_override {
    std::string_view name;
    std::string_view colour;
};
inline constexpr std::size_t DARK_THEME_ENTRY_COUNT = 48;
// The entries the dark theme replaces. The "ark" theme is the palette as defined.
const std::array<theme_override, DARK_THEME_ENTRY_COUNT>& DARK_THEME();

struct theme_choice {
    std::string_view key;
    std::string_view label;
    std::string_view description;
};
// The selectable themes in display order; their keys are the only valid saved themes.
inline constexpr std::array<theme_choice, 2> THEMES{{
    {"dark", "داكن", "الافتراضي"},
    {"ark", "الأزرق", "ألوان ARK الأصلية"},
}};

// The palette as defined ("ark"), and with a theme's overrides applied.
palette_colours ark_palette();
palette_colours themed_palette(std::string_view theme);
std::optional<std::string> palette_entry(const palette_colours& palette, std::string_view name);

// The theme key with which the launcher starts: the `theme` of the launcher state file when
// it names one of THEMES, "dark" in every other case. Never fails, writes nothing.
std::string _saved_theme();

// The theme step: THEME = _saved_theme() and the palette takes that theme. Once per run.
void settle_theme();
void settle_theme(std::string_view theme);
bool theme_settled();
// The theme in force; empty before the theme step, when the palette holds the "ark" values.
const std::string& THEME();
// The palette in force.
const palette_colours& palette();

namespace testing {
// Puts the palette back to its state before the theme step, so one test process can start
// the launcher under both themes.
void unsettle_theme();
}  // namespace testing

}  // namespace launcher
