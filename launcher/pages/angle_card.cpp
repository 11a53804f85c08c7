// The titled card of the angle pages: a card filling the width with an inner frame and the
// header (icon, a blank, the title) at its top; the caller fills the inner frame.
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"
#include "pages/page_parts.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/card_frame.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {


QWidget* TorvanekBot::_ang_card(QWidget* parent, const QString& icon, const QString& title) {
    const auto& p = palette();
    auto* card = new widgets::Card(parent);
    QVBoxLayout* outer = page_parts::stack_of(parent);
    outer->addWidget(card);
    outer->addSpacing(10);

    auto* inner = new QWidget(card);
    inner->setAutoFillBackground(true);
    QPalette own = inner->palette();
    own.setColor(QPalette::Window, QColor(QString::fromStdString(p.BG_CARD)));
    inner->setPalette(own);
    auto* card_stack = new QVBoxLayout(card);
    card_stack->setContentsMargins(20, 14, 20, 14);
    card_stack->setSpacing(0);
    card_stack->addWidget(inner);

    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* header = new QLabel(rtl(icon + QStringLiteral(" ") + title), inner);
    header->setObjectName(QStringLiteral("ang_card_header"));
    header->setFont(to_qfont({"Segoe UI Semibold", 12}));
    QPalette header_colours = header->palette();
    header_colours.setColor(QPalette::WindowText, QColor(QString::fromStdString(p.ACCENT)));
    header_colours.setColor(QPalette::Window, QColor(QString::fromStdString(p.BG_CARD)));
    header->setPalette(header_colours);
    header->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    rows->addWidget(header, 0, Qt::AlignRight | Qt::AlignAbsolute);
    rows->addSpacing(8);
    return inner;
}

}  // namespace launcher
