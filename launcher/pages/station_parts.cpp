#include "pages/station_parts.hpp"

#include <QApplication>

#include "constants/palette.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/scrollbar.hpp"

#include "pages/page_parts.hpp"
#include "pages/station_rules.hpp"

namespace launcher::station_parts {

using common::json;

QString answer_of(const dialogs::edit_answer& answer, const std::string& key) {
    for (const auto& [k, value] : answer) {
        if (k == key) return value;
    }
    return {};
}

std::string record_text(const json& record, const char* key) {
    if (!record.is_object()) return {};
    const auto found = record.find(key);
    if (found == record.end()) return {};
    return found->is_string() ? found->get<std::string>() : station_rules::value_text(*found);
}

std::pair<QWidget*, QHBoxLayout*> line_frame(QWidget* parent, const std::string& bg, int left, int top, int right,
                                             int bottom, int spacing) {
    auto* row = new QWidget(parent);
    page_parts::fill(row, bg);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(left, top, right, bottom);
    line->setSpacing(spacing);
    return {row, line};
}

QWidget* card_inner(QWidget* body) {
    auto* card = new widgets::Card(body);
    auto* stack = page_parts::stack_of(body);
    stack->addWidget(card);
    stack->addSpacing(14);
    auto* inner = page_parts::frame(card, palette().BG_CARD, 20, 12, 20, 12);
    page_parts::stack_of(card)->addWidget(inner);
    return inner;
}

std::pair<QScrollArea*, QWidget*> list_area(QWidget* body, const QString& canvas_name, const QString& list_name,
                                            const QString& sheet) {
    const auto& p = palette();
    auto* outer = new QWidget(body);
    page_parts::fill(outer, p.BG_MAIN);
    outer->setLayoutDirection(Qt::LeftToRight);
    auto* across = new QHBoxLayout(outer);
    across->setContentsMargins(0, 0, 0, 0);
    across->setSpacing(0);
    auto* canvas = new QScrollArea(outer);
    canvas->setObjectName(canvas_name);
    canvas->setLayoutDirection(QApplication::layoutDirection());
    canvas->setFrameShape(QFrame::NoFrame);
    canvas->setWidgetResizable(true);  // the cards always span the whole width
    canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas->setStyleSheet(QStringLiteral("QScrollArea { background: %1; border: 0; }").arg(qtext(p.BG_MAIN)) + sheet);
    auto* list_frame = page_parts::frame(nullptr, p.BG_MAIN);
    list_frame->setObjectName(list_name);
    page_parts::stack_of(list_frame)->setAlignment(Qt::AlignTop);
    canvas->setWidget(list_frame);
    canvas->viewport()->setAutoFillBackground(false);
    auto* bar = new widgets::DiscordScrollbar(outer, nullptr, p.BG_MAIN);
    widgets::attach_scrollbar(canvas, bar);
    across->addWidget(canvas, 1);
    across->addWidget(bar);
    page_parts::stack_of(body)->addWidget(outer, 1);
    return {canvas, list_frame};
}

}  // namespace launcher::station_parts
