#include "widgets/card_frame.hpp"

#include <QChildEvent>
#include <QEvent>
#include <QLabel>
#include <QPixmap>

#include "constants/class_constants.hpp"
#include "constants/palette.hpp"
#include "rendering/corners_and_pills.hpp"

namespace launcher::widgets {
namespace {

constexpr int R = class_constants::Card::RADIUS;

void paint_background(QWidget* widget, const std::string& colour) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, QColor(QString::fromStdString(colour)));
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

}  // namespace

Card::Card(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    const palette_colours& p = launcher::palette();
    paint_background(this, p.BG_CARD);
    const auto tiles = _get_card_corners(R, p.BG_MAIN, p.BORDER);
    if (!tiles) return;
    for (size_t i = 0; i < 4; ++i) {
        auto* corner = new QLabel(this);
        corner->setPixmap(QPixmap::fromImage((*tiles)[i]));
        corner->setFixedSize(R, R);
        corner->setContentsMargins(0, 0, 0, 0);
        paint_background(corner, p.BG_CARD);
        corner->setAttribute(Qt::WA_TransparentForMouseEvents);
        corners_[i] = corner;
    }
    for (size_t i = 0; i < 4; ++i) {
        auto* strip = new QFrame(this);
        paint_background(strip, p.BORDER);
        strip->setAttribute(Qt::WA_TransparentForMouseEvents);
        strips_[i] = strip;
    }
    place_overlays();
}

void Card::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    place_overlays();
}

// Content made after the overlays stacks above them: every child that joins is polished
// before it shows, and the overlays go back on top then.
void Card::childEvent(QChildEvent* event) {
    QFrame::childEvent(event);
    if (event->type() == QEvent::ChildPolished && rounded()) raise_overlays();
}

void Card::raise_overlays() {
    for (auto* corner : corners_) corner->raise();
    for (auto* strip : strips_) strip->raise();
}

// Placed by hand, so they never count toward the card's own size.
void Card::place_overlays() {
    if (!rounded()) return;
    const int W = width(), H = height();
    corners_[0]->move(0, 0);
    corners_[1]->move(W - R, 0);
    corners_[2]->move(0, H - R);
    corners_[3]->move(W - R, H - R);
    strips_[0]->setGeometry(R, 0, std::max(0, W - 2 * R), 1);
    strips_[1]->setGeometry(R, H - 1, std::max(0, W - 2 * R), 1);
    strips_[2]->setGeometry(0, R, 1, std::max(0, H - 2 * R));
    strips_[3]->setGeometry(W - 1, R, 1, std::max(0, H - 2 * R));
    raise_overlays();
}

}  // namespace launcher::widgets
