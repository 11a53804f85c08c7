/*
 * Builds the colour set of one theme and keeps it in a single record for the whole run. The
 * settle_theme() without an argument reads the saved key and hands it to the overload that does
 * the work: themed_palette starts from the ark values and writes the dark table over them,
 * matching rows to members by name through the slot table. THEME(), palette() and theme_settled()
 * read that same record, which begins with the ark values and an empty theme. The folder layout
 * has to be set before the saved key is read, and a second settling throws.
 */
#include "constants/palette.hpp"

#include <stdexcept>

#include "common/json_store.hpp"
#include "constants/folder_layout.hpp"
#include "constants/theme_state.hpp"

namespace launcher {

// Ties each entry's name to a pointer to its member, so a colour can be found or replaced by its
// name as text. A new colour needs a member in palette_colours, a row here, a higher
// PALETTE_ENTRY_COUNT and a value in ark_palette(). Without the row, an override for it is skipped
// and palette_entry finds nothing, both without an error.
const std::array<palette_slot, PALETTE_ENTRY_COUNT>& palette_slots() {
    // Built on the first call and shared by later ones. More rows than the count do not compile,
    // but fewer do: the spare slots then hold an empty name and a null member pointer.
    static const std::array<palette_slot, PALETTE_ENTRY_COUNT> slots{{
        palette_slot{"BG_APP", &palette_colours::BG_APP},
        palette_slot{"BG_MAIN", &palette_colours::BG_MAIN},
        palette_slot{"BG_CARD", &palette_colours::BG_CARD},
        palette_slot{"BG_CARD_HOVER", &palette_colours::BG_CARD_HOVER},
        palette_slot{"BG_FIELD", &palette_colours::BG_FIELD},
        palette_slot{"BORDER", &palette_colours::BORDER},
        palette_slot{"TEXT_PRIMARY", &palette_colours::TEXT_PRIMARY},
        palette_slot{"TEXT_SECONDARY", &palette_colours::TEXT_SECONDARY},
        palette_slot{"TEXT_MUTED", &palette_colours::TEXT_MUTED},
        palette_slot{"ACCENT", &palette_colours::ACCENT},
        palette_slot{"ACCENT_HOVER", &palette_colours::ACCENT_HOVER},
        palette_slot{"GRADIENT_END", &palette_colours::GRADIENT_END},
        palette_slot{"GRADIENT_END_HOVER", &palette_colours::GRADIENT_END_HOVER},
        palette_slot{"SUCCESS", &palette_colours::SUCCESS},
        palette_slot{"DANGER", &palette_colours::DANGER},
        palette_slot{"DANGER_HOVER", &palette_colours::DANGER_HOVER},
        palette_slot{"GRAY_BTN", &palette_colours::GRAY_BTN},
        palette_slot{"GRAY_BTN_HOVER", &palette_colours::GRAY_BTN_HOVER},
        palette_slot{"WARNING", &palette_colours::WARNING},
        palette_slot{"SCROLLBAR_THUMB", &palette_colours::SCROLLBAR_THUMB},
        palette_slot{"SCROLLBAR_THUMB_HOVER", &palette_colours::SCROLLBAR_THUMB_HOVER},
        palette_slot{"ARK_HUD_OUTSIDE", &palette_colours::ARK_HUD_OUTSIDE},
        palette_slot{"ARK_HUD_BAND", &palette_colours::ARK_HUD_BAND},
        palette_slot{"ARK_HUD_BAND_LOW", &palette_colours::ARK_HUD_BAND_LOW},
        palette_slot{"ARK_HUD_OUTLINE", &palette_colours::ARK_HUD_OUTLINE},
        palette_slot{"ARK_HUD_LINE", &palette_colours::ARK_HUD_LINE},
        palette_slot{"ARK_HUD_LINE_SOFT", &palette_colours::ARK_HUD_LINE_SOFT},
        palette_slot{"ARK_HUD_GLOW_IN", &palette_colours::ARK_HUD_GLOW_IN},
        palette_slot{"ARK_HUD_GLOW_OUT", &palette_colours::ARK_HUD_GLOW_OUT},
        palette_slot{"ARK_BTN_FILL", &palette_colours::ARK_BTN_FILL},
        palette_slot{"ARK_BTN_EDGE", &palette_colours::ARK_BTN_EDGE},
        palette_slot{"ARK_BTN_EDGE_IN", &palette_colours::ARK_BTN_EDGE_IN},
        palette_slot{"ARK_BTN_ICON", &palette_colours::ARK_BTN_ICON},
        palette_slot{"ARK_WINBTN_OUTLINE", &palette_colours::ARK_WINBTN_OUTLINE},
        palette_slot{"ARK_WINBTN_FILL", &palette_colours::ARK_WINBTN_FILL},
        palette_slot{"ARK_WINBTN_GLYPH", &palette_colours::ARK_WINBTN_GLYPH},
        palette_slot{"ARK_CARD_FRAME", &palette_colours::ARK_CARD_FRAME},
        palette_slot{"ARK_CARD_FILL", &palette_colours::ARK_CARD_FILL},
        palette_slot{"ARK_CARD_GLOW", &palette_colours::ARK_CARD_GLOW},
        palette_slot{"ARK_CARD_LINE", &palette_colours::ARK_CARD_LINE},
        palette_slot{"ARK_CARD_LINE_SOFT", &palette_colours::ARK_CARD_LINE_SOFT},
        palette_slot{"ARK_CARD_TEXT", &palette_colours::ARK_CARD_TEXT},
        palette_slot{"ARK_ACTION_FILL", &palette_colours::ARK_ACTION_FILL},
        palette_slot{"ARK_ACTION_HOVER", &palette_colours::ARK_ACTION_HOVER},
        palette_slot{"ARK_ACTION_EDGE", &palette_colours::ARK_ACTION_EDGE},
        palette_slot{"ARK_ACTION_TEXT", &palette_colours::ARK_ACTION_TEXT},
        palette_slot{"ARK_TITLE_CYAN", &palette_colours::ARK_TITLE_CYAN},
        palette_slot{"NAV_ACTIVE_FILL_C", &palette_colours::NAV_ACTIVE_FILL_C},
        palette_slot{"NAV_ACTIVE_EDGE_C", &palette_colours::NAV_ACTIVE_EDGE_C},
        palette_slot{"NAV_HOVER_FILL_C", &palette_colours::NAV_HOVER_FILL_C},
        palette_slot{"TOGGLE_TRACK_BG", &palette_colours::TOGGLE_TRACK_BG},
        palette_slot{"TOGGLE_THUMB_BG", &palette_colours::TOGGLE_THUMB_BG},
        palette_slot{"ARK_WINBTN_HOVER_FILL", &palette_colours::ARK_WINBTN_HOVER_FILL},
    }};
    return slots;
}

// Covers 48 of the 53 entries. SUCCESS, DANGER, DANGER_HOVER, WARNING and ARK_HUD_OUTSIDE have no
// row, so they look the same in both themes. A row whose name matches no slot changes nothing and
// raises no error, so a renamed entry must be renamed here too.
const std::array<theme_override, DARK_THEME_ENTRY_COUNT>& DARK_THEME() {
    static const std::array<theme_override, DARK_THEME_ENTRY_COUNT> table{{
        theme_override{"BG_APP", "#0A0A0C"},
        theme_override{"BG_MAIN", "#111113"},
        theme_override{"BG_CARD", "#18181B"},
        theme_override{"BG_CARD_HOVER", "#1F1F23"},
        theme_override{"BG_FIELD", "#0D0D0F"},
        theme_override{"BORDER", "#27272A"},
        theme_override{"TEXT_PRIMARY", "#EDEDEF"},
        theme_override{"TEXT_SECONDARY", "#A1A1AA"},
        theme_override{"TEXT_MUTED", "#71717A"},
        theme_override{"ACCENT", "#7C6CF2"},
        theme_override{"ACCENT_HOVER", "#6A5AE0"},
        theme_override{"GRADIENT_END", "#7C6CF2"},
        theme_override{"GRADIENT_END_HOVER", "#6A5AE0"},
        theme_override{"GRAY_BTN", "#1F1F23"},
        theme_override{"GRAY_BTN_HOVER", "#27272A"},
        theme_override{"SCROLLBAR_THUMB", "#2E2E33"},
        theme_override{"SCROLLBAR_THUMB_HOVER", "#3F3F46"},
        theme_override{"ARK_HUD_BAND", "#0A0A0C"},
        theme_override{"ARK_HUD_BAND_LOW", "#131316"},
        theme_override{"ARK_HUD_OUTLINE", "#2A2640"},
        theme_override{"ARK_HUD_LINE", "#7C6CF2"},
        theme_override{"ARK_HUD_LINE_SOFT", "#3A3366"},
        theme_override{"ARK_HUD_GLOW_IN", "#2A2450"},
        theme_override{"ARK_HUD_GLOW_OUT", "#191630"},
        theme_override{"ARK_BTN_FILL", "#141417"},
        theme_override{"ARK_BTN_EDGE", "#34304A"},
        theme_override{"ARK_BTN_EDGE_IN", "#211E2E"},
        theme_override{"ARK_BTN_ICON", "#C4C4CC"},
        theme_override{"ARK_WINBTN_OUTLINE", "#34304A"},
        theme_override{"ARK_WINBTN_FILL", "#0A0A0C"},
        theme_override{"ARK_WINBTN_GLYPH", "#C4C4CC"},
        theme_override{"ARK_CARD_FRAME", "#131316"},
        theme_override{"ARK_CARD_FILL", "#111113"},
        theme_override{"ARK_CARD_GLOW", "#231F3D"},
        theme_override{"ARK_CARD_LINE", "#7C6CF2"},
        theme_override{"ARK_CARD_LINE_SOFT", "#3A3366"},
        theme_override{"ARK_CARD_TEXT", "#EDEDEF"},
        theme_override{"ARK_ACTION_FILL", "#1C1930"},
        theme_override{"ARK_ACTION_HOVER", "#272245"},
        theme_override{"ARK_ACTION_EDGE", "#7C6CF2"},
        theme_override{"ARK_ACTION_TEXT", "#DCD6FF"},
        theme_override{"ARK_TITLE_CYAN", "#A99CFF"},
        theme_override{"NAV_ACTIVE_FILL_C", "#221E3A"},
        theme_override{"NAV_ACTIVE_EDGE_C", "#9D90FF"},
        theme_override{"NAV_HOVER_FILL_C", "#1A1826"},
        theme_override{"TOGGLE_TRACK_BG", "#0D0D0F"},
        theme_override{"TOGGLE_THUMB_BG", "#1F1F23"},
        theme_override{"ARK_WINBTN_HOVER_FILL", "#1C1930"},
    }};
    return table;
}

// Sets every member by hand; one that is forgotten stays an empty string. The record in
// theme_state() is initialised by this function, so it must not itself read palette() or
// theme_state().
palette_colours ark_palette() {
    palette_colours p;
    p.BG_APP = "#061B2C";
    p.BG_MAIN = "#053455";
    p.BG_CARD = "#02233C";
    p.BG_CARD_HOVER = "#083049";
    p.BG_FIELD = "#01182B";
    p.BORDER = "#0B4A6E";
    p.TEXT_PRIMARY = "#C1F5FF";
    p.TEXT_SECONDARY = "#7EBEC9";
    p.TEXT_MUTED = "#778D9B";
    p.ACCENT = "#1591D6";
    p.ACCENT_HOVER = "#0F79B5";
    // The gradient ends equal ACCENT and ACCENT_HOVER, here and in the dark table. Change the
    // pairs together to keep them equal.
    p.GRADIENT_END = "#1591D6";
    p.GRADIENT_END_HOVER = "#0F79B5";
    p.SUCCESS = "#0F622D";
    p.DANGER = "#FF0156";
    p.DANGER_HOVER = "#d10046";
    p.GRAY_BTN = "#083049";
    p.GRAY_BTN_HOVER = "#0B3D5C";
    p.WARNING = "#E5A93E";
    p.SCROLLBAR_THUMB = "#0B4A6E";
    p.SCROLLBAR_THUMB_HOVER = "#0E5C88";
    // The dialogs cut their window shape by this exact colour, red 1, green 2, blue 3. Card pixels
    // with this value fall outside the window, so no colour drawn on a card should equal it.
    p.ARK_HUD_OUTSIDE = "#010203";
    p.ARK_HUD_BAND = "#071C2C";
    p.ARK_HUD_BAND_LOW = "#12304A";
    p.ARK_HUD_OUTLINE = "#097784";
    p.ARK_HUD_LINE = "#03B8C6";
    p.ARK_HUD_LINE_SOFT = "#0E657E";
    p.ARK_HUD_GLOW_IN = "#28798C";
    p.ARK_HUD_GLOW_OUT = "#104D68";
    p.ARK_BTN_FILL = "#022E4E";
    p.ARK_BTN_EDGE = "#0277BD";
    p.ARK_BTN_EDGE_IN = "#025284";
    p.ARK_BTN_ICON = "#ABF2FF";
    p.ARK_WINBTN_OUTLINE = "#006C6F";
    p.ARK_WINBTN_FILL = "#071B27";
    p.ARK_WINBTN_GLYPH = "#A6F2FA";
    p.ARK_CARD_FRAME = "#0B2840";
    p.ARK_CARD_FILL = "#071C2C";
    p.ARK_CARD_GLOW = "#1B4855";
    p.ARK_CARD_LINE = "#0CADD8";
    p.ARK_CARD_LINE_SOFT = "#0F6A88";
    p.ARK_CARD_TEXT = "#D2EEF4";
    p.ARK_ACTION_FILL = "#01395A";
    p.ARK_ACTION_HOVER = "#02507E";
    p.ARK_ACTION_EDGE = "#0082D1";
    p.ARK_ACTION_TEXT = "#9FEBFF";
    p.ARK_TITLE_CYAN = "#59D9FF";
    p.NAV_ACTIVE_FILL_C = "#0A4A74";
    p.NAV_ACTIVE_EDGE_C = "#59D9FF";
    p.NAV_HOVER_FILL_C = "#063C62";
    p.TOGGLE_TRACK_BG = "#01182B";
    p.TOGGLE_THUMB_BG = "#083049";
    p.ARK_WINBTN_HOVER_FILL = "#0A3A5A";
    return p;
}

// A key other than "dark", even an unknown one, gives the ark values unchanged. For "dark", BG_APP
// goes from "#061B2C" to "#0A0A0C", while SUCCESS has no row and stays "#0F622D".
palette_colours themed_palette(std::string_view theme) {
    palette_colours p = ark_palette();
    if (theme != "dark") return p;
    for (const auto& entry : DARK_THEME()) {
        for (const auto& slot : palette_slots()) {
            // Copies the table's view into the string of the member the slot points to. The search
            // runs on after a match, which does no harm as each name has one slot.
            if (slot.name == entry.name) p.*slot.member = std::string(entry.colour);
        }
    }
    return p;
}

// Returns a copy of the colour, so the result does not follow later changes of the palette. Names
// match exactly, case included; an unknown name gives nullopt, which differs from an entry that is
// empty.
std::optional<std::string> palette_entry(const palette_colours& palette, std::string_view name) {
    for (const auto& slot : palette_slots()) {
        if (slot.name == name) return palette.*slot.member;
    }
    return std::nullopt;
}

// Each test that fails returns the default. The layout look-up and the read stand inside the try,
// so an exception from either ends in the default as well.
std::string _saved_theme() {
    try {
        const auto read = common::read_json(layout().APP_STATE_FILE);
        // The document must be an object before find() looks up a key in it.
        if (!read.ok() || !read.document.is_object()) return "dark";
        const auto it = read.document.find("theme");
        // The type is tested before the conversion, so a number or null under "theme" counts as no
        // saved theme.
        if (it == read.document.end() || !it->is_string()) return "dark";
        const std::string value = it->get<std::string>();
        // Accepts a key of THEMES as written there: "ark" is returned, while "Ark" or an unknown
        // name falls through to the default.
        for (const auto& theme : THEMES) {
            if (theme.key == value) return value;
        }
    } catch (...) {
        // whatever goes wrong, the launcher starts in the default theme
    }
    // Reached by a string that names no theme and by a caught exception.
    return "dark";
}

// The string returned by _saved_theme() lives until the call ends, and the overload copies it, so
// passing it on as a view is sound.
void settle_theme() { settle_theme(_saved_theme()); }

// Stores the key as given, without checking it against THEMES; that check is made in
// _saved_theme(). Callers that pass a key themselves should take it from THEMES.
void settle_theme(std::string_view theme) {
    auto& state = detail::theme_state();
    // A second change would leave colours that were copied after the first one out of step with
    // the palette.
    if (state.settled) throw std::logic_error("the theme is settled once per run");
    // The flag is set last, so an exception while the strings are copied leaves the theme
    // unsettled.
    state.palette = themed_palette(theme);
    state.theme = std::string(theme);
    state.settled = true;
}

// These accessors can be called before the step; the flag is what tells the starting ark values
// from a settled "ark" theme.
bool theme_settled() { return detail::theme_state().settled; }
const std::string& THEME() { return detail::theme_state().theme; }
// The reference stays valid when the theme is settled, as the record is changed in place, but the
// strings behind it change then.
const palette_colours& palette() { return detail::theme_state().palette; }

namespace detail {
// The record is created on the first call, so code that runs during static initialisation can use
// it whatever the order of the source files. Nothing here locks it against use from several
// threads.
theme_state_record& theme_state() {
    static theme_state_record state;
    return state;
}
}  // namespace detail

namespace testing {
// Replaces the whole record, so the class colours taken from the former palette are dropped with
// it and are taken afresh under the next theme.
void unsettle_theme() { detail::theme_state() = detail::theme_state_record{}; }
}  // namespace testing

}  // namespace launcher
