#include "widgets/canvas.hpp"

#include <stdexcept>

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include "constants/palette.hpp"

namespace launcher::widgets {
namespace {

QColor colour(const std::string& text) { return QColor(QString::fromStdString(text)); }

}  // namespace

std::string background_of(const QWidget* widget) {
    if (!widget) return palette().BG_MAIN;
    return widget->palette().color(widget->backgroundRole()).name().toStdString();
}

Canvas::Canvas(QWidget* parent, int width, int height, const std::string& bg)
    : QWidget(parent), natural_(width, height), bg_(bg.empty() ? background_of(parent) : bg) {
    resize(width, height);
    QPalette own = QWidget::palette();
    own.setColor(backgroundRole(), colour(bg_));
    setPalette(own);
}

int Canvas::create(canvas_item item) {
    const int id = next_id_++;
    items_.emplace(id, std::move(item));
    update();
    return id;
}

const canvas_item& Canvas::item(int id) const {
    const auto found = items_.find(id);
    if (found == items_.end()) throw std::out_of_range("no canvas item " + std::to_string(id));
    return found->second;
}

canvas_item& Canvas::edit(int id) {
    const auto found = items_.find(id);
    if (found == items_.end()) throw std::out_of_range("no canvas item " + std::to_string(id));
    ++updates_;
    update();
    return found->second;
}

void Canvas::erase(int id) {
    items_.erase(id);
    update();
}

std::vector<int> Canvas::item_ids() const {
    std::vector<int> ids;
    for (const auto& [id, item] : items_) ids.push_back(id);
    return ids;
}

void Canvas::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void Canvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!see_through) painter.fillRect(rect(), colour(bg_));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto& [id, item] : items_) {
        if (item.hidden) continue;
        const QPen outline = item.outline.empty() ? QPen(Qt::NoPen) : QPen(colour(item.outline), item.width);
        const QBrush fill = item.fill.empty() ? QBrush(Qt::NoBrush) : QBrush(colour(item.fill));
        switch (item.kind) {
            case item_kind::polygon:
            case item_kind::oval:
            case item_kind::rectangle: {
                QPainterPath shape = item.path;
                if (item.kind == item_kind::oval) shape = QPainterPath(), shape.addEllipse(item.box);
                if (item.kind == item_kind::rectangle) shape = QPainterPath(), shape.addRect(item.box);
                painter.fillPath(shape, fill);
                if (!item.outline.empty()) painter.strokePath(shape.translated(0.5, 0.5), outline);
                break;
            }
            case item_kind::line: {
                if (item.points.size() < 2 || item.fill.empty()) break;
                painter.setPen(QPen(colour(item.fill), item.width, Qt::SolidLine, item.cap, Qt::RoundJoin));
                painter.setBrush(Qt::NoBrush);
                painter.drawPolyline(item.points.data(), static_cast<int>(item.points.size()));
                break;
            }
            case item_kind::text: {
                painter.setPen(colour(item.fill));
                painter.setFont(item.font);
                // A large box centred on the point; the text is neither wrapped nor shortened.
                const QRectF box(item.at.x() - 2000, item.at.y() - 500, 4000, 1000);
                painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, item.text);
                break;
            }
            case item_kind::image: {
                if (item.image.isNull()) break;
                QPointF top_left = item.at;
                if (item.anchor == image_anchor::center)
                    top_left -= QPointF(item.image.width() / 2.0, item.image.height() / 2.0);
                painter.drawImage(top_left, item.image);
                break;
            }
        }
    }
}

}  // namespace launcher::widgets
