#pragma once
// The drawing surface of the canvas-drawn controls: a widget that keeps its drawn items
// (polygons, lines, ovals, rectangles, texts, images) as state, paints them in creation order
// and lets the control change them by id. Fills lie at the coordinates as pixel edges; 1 px
// outlines pass through pixel centres, so a body (1, 1)-(399, h - 1) is outlined in columns 1
// and 399. The background is the parent's colour, read once at construction.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace launcher::widgets {

enum class item_kind { polygon, line, oval, rectangle, text, image };
enum class image_anchor { nw, center };

struct canvas_item {
    item_kind kind = item_kind::polygon;
    QPainterPath path;            // polygon: its (smoothed) outline
    std::vector<QPointF> points;  // line: the polyline
    QRectF box;                   // oval, rectangle: the bounding box
    QPointF at;                   // text: its centre; image: its anchor point
    image_anchor anchor = image_anchor::nw;
    std::string fill;             // empty: not filled
    std::string outline;          // empty: no outline
    double width = 1.0;           // outline or line width
    Qt::PenCapStyle cap = Qt::RoundCap;  // line ends
    QString text;
    QFont font;
    QImage image;
    bool hidden = false;
};

// The background colour of a widget as "#rrggbb"; the page background for no widget.
std::string background_of(const QWidget* widget);

class Canvas : public QWidget {
    Q_OBJECT
public:
    // bg empty: the parent's background.
    Canvas(QWidget* parent, int width, int height, const std::string& bg = {});

    const std::string& background() const { return bg_; }
    int create(canvas_item item);
    bool has_item(int id) const { return items_.count(id) != 0; }
    const canvas_item& item(int id) const;
    canvas_item& edit(int id);  // repaints
    int item_updates() const { return updates_; }  // how many edits so far
    void erase(int id);
    std::vector<int> item_ids() const;

    QSize sizeHint() const override { return natural_; }

    // No background fill: between the items, what lies beneath the canvas shows.
    bool see_through = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Qt follows a double click's second press with a double-click event; the controls act
    // once per press, so that event does nothing.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    QSize natural_;

private:
    std::string bg_;
    std::map<int, canvas_item> items_;
    int next_id_ = 1;
    int updates_ = 0;
};

}  // namespace launcher::widgets
