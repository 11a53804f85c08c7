#pragma once
// What is wrong with the alerts card as it shows now, for the tests that bring it back after
// it was away: each row it shows whole inside it and right under the one before, newest first,
// and the line under them counting the rest. Empty when it is sound.
#include <string>

#include <QLabel>
#include <QRegion>
#include <QWidget>

#include "widgets/card_frame.hpp"
#include "window/torvanekbot.hpp"

namespace launcher_test {

inline std::string alerts_card_fault(const launcher::TorvanekBot& b) {
    QWidget* content = b.alerts_body->parentWidget();
    auto* card = qobject_cast<launcher::widgets::Card*>(content->parentWidget());
    if (card == nullptr) return "no card around the alerts";
    const auto in = [](QWidget* w, QWidget* ancestor) { return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size()); };
    // What of the content the card lets be seen.
    const QRegion seen = (content->mask().isEmpty() ? QRegion(content->rect()) : content->mask()) &
                         QRegion(QRect(card->mapTo(content, QPoint(0, 0)), card->size()));
    const auto rows = b.alerts_body->findChildren<QWidget*>("alert_row");
    if (rows.isEmpty()) return "no alert rows";
    int shown = 0;
    int next_top = in(b.alerts_body, content).top();
    for (QWidget* row : rows) {
        const QRect r = in(row, content);
        if (row->isHidden() || !seen.intersects(r)) continue;
        const std::string which = "row " + std::to_string(rows.indexOf(row));
        if (shown != rows.indexOf(row)) return which + " shown under one that is not";
        if (!seen.contains(r)) return which + " cut";
        if (r.top() != next_top) return "a blank band above " + which;
        auto* text = row->findChild<QLabel*>("alert_text");
        if (text->height() < text->heightForWidth(text->width())) return which + " squeezed";
        next_top = r.bottom() + 1;
        ++shown;
    }
    if (shown == 0) return "the newest alert does not show";
    auto* more = card->findChild<QLabel*>("alerts_more");
    if (more == nullptr) return "no line for older alerts";
    const int hidden = static_cast<int>(b.alerts.size()) - shown;
    if (hidden == 0) return more->isHidden() ? "" : "a count of older alerts when all show: " + more->text().toStdString();
    if (more->isHidden()) return std::to_string(hidden) + " alerts not shown and no line says so";
    if (!more->text().startsWith(QStringLiteral("و ") + QString::number(hidden) + QStringLiteral(" ")))
        return std::to_string(hidden) + " alerts not shown, the line says " + more->text().toStdString();
    const QRect line = in(more, card);
    if (line.top() != in(content, card).top() + next_top) return "the line of older alerts not right under the rows";
    if (line.bottom() >= card->height()) return "the line of older alerts cut";
    return "";
}

}  // namespace launcher_test
