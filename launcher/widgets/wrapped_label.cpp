#include "widgets/wrapped_label.hpp"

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
    const int direction = text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextWordWrap |
                      Qt::TextDontClip | direction;
    style()->drawItemText(&painter, contentsRect(), flags, option.palette, isEnabled(), text(), foregroundRole());
}

}  // namespace launcher::widgets
