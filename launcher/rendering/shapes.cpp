#include "rendering/shapes.hpp"

#include <cmath>
#include <stdexcept>

namespace launcher {
namespace {

QPointF midpoint(const QPointF& a, const QPointF& b) { return (a + b) / 2.0; }

}  // namespace

QPainterPath smoothed_path(const point_list& points) {
    QPainterPath path;
    const size_t n = points.size();
    if (n == 0) return path;
    path.moveTo(midpoint(points[n - 1], points[0]));
    for (size_t i = 0; i < n; ++i) path.quadTo(points[i], midpoint(points[i], points[(i + 1) % n]));
    path.closeSubpath();
    return path;
}

point_list round_rect_points(double x1, double y1, double x2, double y2, double radius) {
    return {
        {x1 + radius, y1}, {x2 - radius, y1}, {x2, y1},          {x2, y1 + radius},
        {x2, y2 - radius}, {x2, y2},          {x2 - radius, y2}, {x1 + radius, y2},
        {x1, y2},          {x1, y2 - radius}, {x1, y1 + radius}, {x1, y1},
    };
}

QPainterPath round_rect(double x1, double y1, double x2, double y2, double radius) {
    return smoothed_path(round_rect_points(x1, y1, x2, y2, radius));
}

point_list rounded_polygon_points(const point_list& vertices, double radius) {
    const size_t n = vertices.size();
    point_list out;
    out.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        const QPointF& prev = vertices[(i + n - 1) % n];
        const QPointF& here = vertices[i];
        const QPointF& next = vertices[(i + 1) % n];
        const QPointF v1 = prev - here, v2 = next - here;
        const double len1 = std::hypot(v1.x(), v1.y()), len2 = std::hypot(v2.x(), v2.y());
        if (len1 == 0.0 || len2 == 0.0)
            throw std::domain_error("rounded polygon: vertex " + std::to_string(i) + " repeats a neighbour");
        out.push_back(here + v1 / len1 * radius);
        out.push_back(here + v2 / len2 * radius);
    }
    return out;
}

QPainterPath rounded_polygon(const point_list& vertices, double radius) {
    return smoothed_path(rounded_polygon_points(vertices, radius));
}

}  // namespace launcher
