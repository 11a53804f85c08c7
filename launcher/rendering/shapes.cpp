/*
 * Turns a ring of points into a closed painter path. The two corner helpers first expand a
 * rectangle or polygon into more points, and smoothed_path then samples one quadratic arc per
 * point, drops repeated and collinear samples, and joins the rest with straight lines.
 */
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
    // Each arc flattened into short segments, without repeated points: Qt's stroker blurs a
    // straight edge next to a segment of length 0, and the controls' 1 px outlines stay crisp.
    const QPointF start = midpoint(points[n - 1], points[0]);
    // Seeding the chain with the start means back() below has an element from the first comparison
    // on.
    std::vector<QPointF> chain{start};
    QPointF from = start;
    for (size_t i = 0; i < n; ++i) {
        const QPointF& control = points[i];
        const QPointF to = midpoint(points[i], points[(i + 1) % n]);
        for (int k = 1; k <= ARC_SEGMENTS; ++k) {
            const double t = static_cast<double>(k) / ARC_SEGMENTS;
            // The quadratic Bezier formula: from (0, 0) with control (10, 0) to (10, 10), t = 0.5
            // gives (7.5, 2.5).
            const QPointF next = (1 - t) * (1 - t) * from + 2 * (1 - t) * t * control + t * t * to;
            if (next != chain.back()) chain.push_back(next);
        }
        from = to;
    }
    // The last arc ends where the first began, and closeSubpath draws that joining edge itself.
    if (chain.size() > 1 && chain.back() == start) chain.pop_back();
    // A straight stretch is one segment: Qt's antialiased stroke of collinear pieces covers
    // an edge pixel by three quarters only.
    std::vector<QPointF> corners;
    const size_t m = chain.size();
    for (size_t i = 0; i < m; ++i) {
        const QPointF& prev = chain[(i + m - 1) % m];
        const QPointF& here = chain[i];
        const QPointF& next = chain[(i + 1) % m];
        const QPointF a = here - prev, b = next - here;
        const double cross = a.x() * b.y() - a.y() * b.x();
        const double dot = a.x() * b.x() + a.y() * b.y();
        // A cross product near 0 means no turn, and a positive dot product means the same
        // direction, so a reversal keeps its point. The tolerance grows with the segment lengths.
        if (m > 2 && std::abs(cross) <= 1e-9 * (std::abs(dot) + 1) && dot > 0) continue;
        corners.push_back(here);
    }
    if (corners.empty()) corners = chain;
    path.moveTo(corners.front());
    for (size_t i = 1; i < corners.size(); ++i) path.lineTo(corners[i]);
    path.closeSubpath();
    return path;
}

// The true corners stay in the list as arc controls, so the visible bend starts at half the
// radius: with radius 10 it runs from 5 before the corner to 5 after it.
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
        // Tested before the divisions below, which would otherwise put NaN into the path. A single
        // vertex is its own neighbour and throws as well.
        if (len1 == 0.0 || len2 == 0.0)
            throw std::domain_error("rounded polygon: vertex " + std::to_string(i) + " repeats a neighbour");
        // The point towards the previous vertex goes first to keep the ring's order. For a vertex
        // (0, 0) between (10, 0) and (0, 10), radius 2 gives (2, 0) and (0, 2), and the smoothed
        // curve crosses their midpoint (1, 1).
        out.push_back(here + v1 / len1 * radius);
        out.push_back(here + v2 / len2 * radius);
    }
    return out;
}

QPainterPath rounded_polygon(const point_list& vertices, double radius) {
    return smoothed_path(rounded_polygon_points(vertices, radius));
}

}  // namespace launcher
