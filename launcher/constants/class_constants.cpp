/*
 * Maps palette entries to the names the widget classes use and keeps one such copy for the run.
 * copy_from() is a pure mapping, while class_colours() stores its result in the shared theme
 * state.
 */
#include "constants/class_constants.hpp"

#include <stdexcept>

#include "constants/theme_state.hpp"

namespace launcher::class_constants {

colours copy_from(const palette_colours& p) {
    colours c;
    c.ToggleSwitch.TRACK_OFF = p.GRAY_BTN_HOVER;
    c.ToggleSwitch.TRACK_ON = p.ACCENT;
    c.ToggleSwitch.CIRCLE_BG = p.TEXT_PRIMARY;
    c.MiniToggle.TRACK_BG = p.TOGGLE_TRACK_BG;
    c.MiniToggle.THUMB_BG = p.TOGGLE_THUMB_BG;
    c.Toast.STYLES = {{
        {"success", "\u2713", p.SUCCESS},
        {"error", "\u2715", p.DANGER},
        {"warning", "!", p.WARNING},
        {"info", "\u24D8", p.ACCENT},
    }};
    c.TorvanekBot.NAV_ACTIVE_FILL = p.NAV_ACTIVE_FILL_C;
    c.TorvanekBot.NAV_ACTIVE_EDGE = p.NAV_ACTIVE_EDGE_C;
    c.TorvanekBot.NAV_HOVER_FILL = p.NAV_HOVER_FILL_C;
    return c;
}

const colours& class_colours() {
    auto& state = launcher::detail::theme_state();
    // The settled check guards only the moment of copying; later calls return the stored copy
    // without looking at the palette again.
    if (!state.class_colours) {
        if (!state.settled) throw std::logic_error("class colours are copied after the theme step");
        state.class_colours = copy_from(state.palette);
    }
    return *state.class_colours;
}

}  // namespace launcher::class_constants
