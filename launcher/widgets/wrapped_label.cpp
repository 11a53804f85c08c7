#include "widgets/wrapped_label.hpp"

#include <algorithm>

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace launcher::widgets {

WrappedLabel::WrappedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

int WrappedLabel::wrap_at(int wrap_width) {
    setWordWrap(true);
    // Right-justified lines run over at their left end, centred ones at both.
    if (alignment() & Qt::AlignHCenter)
        setContentsMargins(SLACK / 2, 0, SLACK - SLACK / 2, 0);
    else
        setContentsMargins(SLACK, 0, 0, 0);
    setFixedWidth(wrap_width + SLACK);
    return heightForWidth(wrap_width + SLACK);
}

int WrappedLabel::paint_flags() const {
    const int direction = text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    return int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextWordWrap | Qt::TextDontClip | direction;
}

int WrappedLabel::heightForWidth(int width) const {
    if (!wordWrap()) return QLabel::heightForWidth(width);
    // Measured as painted: QLabel measures its lines without the forced direction, and an
    // all-Latin last line then comes out shorter than it paints.
    const QMargins margins = contentsMargins();
    const int frame = 2 * frameWidth();
    const int lines_width = std::max(1, width - margins.left() - margins.right() - frame);
    const int lines = text().isEmpty() ? 0 : fontMetrics().boundingRect(QRect(0, 0, lines_width, 1 << 20), paint_flags(), text()).height();
    return lines + margins.top() + margins.bottom() + frame;
}

void WrappedLabel::paintEvent(QPaintEvent* event) {
    if (!wordWrap()) {
        QLabel::paintEvent(event);
        return;
    }
    // As the label paints plain text, but a line may reach into the slack.
    QPainter painter(this);
    drawFrame(&painter);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, contentsRect(), paint_flags(), option.palette, isEnabled(), text(), foregroundRole());
}

}  // namespace launcher::widgets
