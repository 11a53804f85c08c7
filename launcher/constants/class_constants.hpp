#pragma once
// Class-level constants of the widget, dialog, overlay and toast classes and the colours the
// main window class copies. The literal ones are here as they are; the colours are copies of
// palette entries taken once, after the theme step, and never follow a later change.
#include <array>
#include <string>
#include <string_view>
#include <tuple>

#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"

namespace launcher::class_constants {

using rgb = std::tuple<int, int, int>;

struct RoundedEntry {
    static constexpr int RADIUS = 8;
};
struct HeartbeatMonitor {
    static constexpr int PERIOD = 150;
};
struct MiniToggle {
    // The halo colours are fixed triples: the values of DANGER and SUCCESS, not copies.
    static constexpr rgb OFF_GLOW{255, 1, 86};
    static constexpr rgb ON_GLOW{15, 98, 45};
};
struct Card {
    static constexpr int RADIUS = 12;
};
struct TemplateCaptureDialog {
    static constexpr int VIEWPORT_W = 1100;
    static constexpr int VIEWPORT_H = 700;
    static constexpr double MIN_SCALE = 0.1;
    static constexpr double MAX_SCALE = 10.0;
};
struct CompactOverlay {
    static constexpr int W = 340;
    static constexpr int H = 184;
    static constexpr int PAD = 34;
};
struct ArkButton {
    static constexpr int H = 39;
    static constexpr int CH = 10;
    static constexpr int LIP = 8;
    static constexpr font_spec FONT{"Segoe UI Semibold", 11};
};
struct SmallArkButton : ArkButton {
    static constexpr int H = 30;
    static constexpr int CH = 8;
    static constexpr int LIP = 6;
    static constexpr font_spec FONT{"Segoe UI Semibold", 10};
};
struct ArkDialog {
    static constexpr int PAD = 40;
};

struct toast_style {
    std::string_view kind;
    std::string_view icon;
    std::string colour;
};

// The palette copies, all taken at one moment.
struct colours {
    struct {
        std::string TRACK_OFF, TRACK_ON, CIRCLE_BG;
    } ToggleSwitch;
    struct {
        std::string TRACK_BG, THUMB_BG;
    } MiniToggle;
    struct {
        std::array<toast_style, 4> STYLES;  // success, error, warning, info
    } Toast;
    struct {
        std::string NAV_ACTIVE_FILL, NAV_ACTIVE_EDGE, NAV_HOVER_FILL;
    } TorvanekBot;
};

colours copy_from(const palette_colours& palette);

// The copies of this run; the first call takes them and must come after the theme step.
const colours& class_colours();

}  // namespace launcher::class_constants
