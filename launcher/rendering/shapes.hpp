#pragma once
// The two shape primitives of the canvas-drawn controls. A shape is a point chain smoothed by
// parabolic arcs: from the midpoint of the last and first points, then per point a quadratic
// arc, that point as control, to the midpoint of it and the next. The controls keep the path
// as their drawn item.
#include <vector>

#include <QPainterPath>
#include <QPointF>

namespace launcher {

using point_list = std::vector<QPointF>;

// Line segments per arc.
inline constexpr int ARC_SEGMENTS = 8;

// The smoothed closed chain through the points; empty for no points.
QPainterPath smoothed_path(const point_list& points);

// The 12 points of a rectangle with softened corners, in order around it from the top edge's
// left end; nothing is clamped.
point_list round_rect_points(double x1, double y1, double x2, double y2, double radius);
QPainterPath round_rect(double x1, double y1, double x2, double y2, double radius);

// Each vertex replaced by the two points `radius` along its edges (never limited). A vertex
// equal to a neighbour (an edge of length 0) throws std::domain_error.
point_list rounded_polygon_points(const point_list& vertices, double radius);
QPainterPath rounded_polygon(const point_list& vertices, double radius);

}  // namespace launcher
