/*
 * Builds the shared frames of the station list pages and reads text out of their forms and
 * records. A page first makes its scrolled column, then adds cards and the list frame to the body
 * it got back; each goes to the end of the body's stack, so the order of calls is the order on
 * screen. The widgets belong to their Qt parents, and the returned pointers are only for filling
 * them.
 */
#include "pages/station_parts.hpp"

#include <algorithm>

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

// Strings are returned as they are, without JSON quotes; other values go through value_text.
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

std::pair<QScrollArea*, QWidget*> scrolled_column(QWidget* page, const QString& canvas_name) {
    const auto& p = palette();
    auto* column = new QWidget(page);
    page_parts::fill(column, p.BG_MAIN);
    // Fixed left to right so the bar stays at the physical right in a right-to-left application.
    // The canvas would inherit this, so it is given the application's direction back below.
    column->setLayoutDirection(Qt::LeftToRight);
    auto* across = new QHBoxLayout(column);
    auto* bar = new widgets::DiscordScrollbar(column, nullptr, p.BG_MAIN);
    // The bar stands in the right margin: the cards keep the body's whole width.
    across->setContentsMargins(32, 0, std::max(0, 32 - bar->w), 24);
    across->setSpacing(0);
    auto* canvas = new QScrollArea(column);
    canvas->setObjectName(canvas_name);
    canvas->setLayoutDirection(QApplication::layoutDirection());
    canvas->setFrameShape(QFrame::NoFrame);
    canvas->setFocusPolicy(Qt::NoFocus);
    canvas->setWidgetResizable(true);  // the cards always span the whole width
    canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas->setStyleSheet(QStringLiteral("QScrollArea { background: %1; border: 0; }").arg(qtext(p.BG_MAIN)));
    // Made without a parent because setWidget takes ownership of it.
    auto* body = page_parts::frame(nullptr, p.BG_MAIN);
    canvas->setWidget(body);
    canvas->viewport()->setAutoFillBackground(false);
    widgets::attach_scrollbar(canvas, bar);
    across->addWidget(canvas, 1);
    across->addWidget(bar);
    page_parts::stack_of(page)->addWidget(column, 1);
    return {canvas, body};
}

QWidget* list_frame(QWidget* body, const QString& list_name) {
    auto* list = page_parts::frame(body, palette().BG_MAIN);
    list->setObjectName(list_name);
    // The list gets the spare height of the body; without this a few cards would be spread over
    // it.
    page_parts::stack_of(list)->setAlignment(Qt::AlignTop);
    page_parts::stack_of(body)->addWidget(list, 1);
    return list;
}

}  // namespace launcher::station_parts
