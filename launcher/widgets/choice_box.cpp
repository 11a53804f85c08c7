#include "widgets/choice_box.hpp"

#include <QPainter>
#include <QPolygonF>
#include <QStyleOptionComboBox>

#include "constants/palette.hpp"

namespace launcher::widgets {

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent) {
    setAttribute(Qt::WA_Hover);  // repainted as the pointer comes and goes
}

void ChoiceBox::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRectF box = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    if (box.isEmpty()) return;
    const QPointF mid = box.center();
    const QPolygonF triangle{{mid.x() - 4, mid.y() - 2.5}, {mid.x() + 4, mid.y() - 2.5}, {mid.x(), mid.y() + 2.5}};
    const auto& p = launcher::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QString::fromStdString(underMouse() ? p.ACCENT : p.TEXT_SECONDARY)));
    painter.drawPolygon(triangle);
}

}  // namespace launcher::widgets
