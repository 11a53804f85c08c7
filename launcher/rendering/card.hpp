#pragma once
// The game's data card: a panel inside a thin bright border, framed by a band with cut
// corners, a raised tab and notches. The outlines are traced at ARK_CARD_SIZE and keep their
// pixel offsets from the corners, the side steps their fractions of the height.
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <QImage>
#include <QPointF>

namespace launcher {

using outline = std::vector<QPointF>;

// (outer band edge, inner border line), 22 points each, clockwise from the top-left.
std::pair<outline, outline> _ark_card_outlines(int W, int H);

// The glow's strength `depth` pixels inside the border (1 = next to it); 0 from 13 on.
double _ark_glow_strength(double depth);

// The whole card, width x height, every pixel opaque, on bg_hex; empty without the image library.
std::optional<QImage> _render_ark_card(int width, int height, std::string_view bg_hex);

// The card at a borderless window's size over its own band colour, everything outside the outer
// outline exactly ARK_HUD_OUTSIDE (the window's colour key); a hard edge, no mixed pixel.
std::optional<QImage> _ark_card_cutout(int w, int h);

}  // namespace launcher
