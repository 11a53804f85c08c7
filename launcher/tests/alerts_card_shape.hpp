#pragma once
// What is wrong with the alerts card as it shows now: each row it shows whole inside it and
// right under the one before, newest first, and the line under them counting the rest. Empty
// when it is sound.
#include <string>

#include <QLabel>
#include <QImage>
#include <QRegion>
#include <QString>
#include <QWidget>

#include "platform/screen.hpp"
#include "widgets/card_frame.hpp"
#include "window/torvanekbot.hpp"

namespace launcher_test {

// An engine line whose alert wraps over several lines, and a record whose traceback carries it on.
inline QString long_alert_line() {
    return QStringLiteral(
        "12:00:01 - ERROR - execute_task - task snail1 raised an exception, skipping this round: no captured "
        "template/coordinates for 'inventory' at 1920x1080 - open the control panel's \"Template Capture Tool\" "
        "page and capture it first\n");
}
inline QString traceback_alert_record() {
    return QStringLiteral(
        "12:00:03 - ERROR - execute_task - task DUDEZRENDER raised an exception, skipping this round:\n"
        "  raised inside DUDEZRENDER.execute()\nsource::utility::template_::region_not_captured_error: no captured "
        "template/coordinates for 'inventory' at 1922x1107 - open the control panel's \"Template Capture Tool\" page "
        "and capture it first");
}

inline std::string alerts_card_fault(const launcher::TorvanekBot& b) {
    QWidget* content = b.alerts_body->parentWidget();
    auto* card = qobject_cast<launcher::widgets::Card*>(content->parentWidget());
    if (card == nullptr) return "no card around the alerts";
    const auto in = [](QWidget* w, QWidget* ancestor) { return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size()); };
    // What of the content the card lets be seen: its own rect, and a mask if one is set.
    QRegion seen(card->rect());
    if (!content->mask().isEmpty()) seen &= content->mask().translated(content->mapTo(card, QPoint(0, 0)));
    const auto rows = b.alerts_body->findChildren<QWidget*>("alert_row");
    if (rows.isEmpty()) return "no alert rows";
    int shown = 0;
    int next_top = in(b.alerts_body, card).top();
    for (QWidget* row : rows) {
        const QRect r = in(row, card);
        if (row->isHidden() || !seen.intersects(r)) continue;
        const std::string which = "row " + std::to_string(rows.indexOf(row));
        if (shown != rows.indexOf(row)) return which + " shown under one that is not";
        if (!seen.contains(r)) return which + " cut";
        if (r.top() != next_top) return "a blank band above " + which;
        auto* text = row->findChild<QLabel*>("alert_text");
        if (text->height() < text->heightForWidth(text->width())) return which + " squeezed";
        for (auto* label : row->findChildren<QLabel*>())
            if (!r.contains(in(label, card))) return which + ": a label out of its row";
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
    if (line.top() != next_top) return "the line of older alerts not right under the rows";
    if (line.bottom() >= card->height()) return "the line of older alerts cut";
    if (line.height() < more->sizeHint().height()) return "the line of older alerts squeezed";
    return "";
}

// How much of the alerts card's part in view the screen shows otherwise than the card draws
// it now (0 to 1): a part the system did not redraw after the card changed keeps old pixels.
inline double alerts_card_stale_share(const launcher::TorvanekBot& b) {
    QWidget* card = b.alerts_body->parentWidget()->parentWidget();
    const QRect part = card->visibleRegion().boundingRect();
    if (part.isEmpty()) return 1;
    const QImage drawn = card->grab(part).toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = card->mapToGlobal(part.topLeft());
    const platform::image screen = platform::capture_region(at.x(), at.y(), part.width(), part.height());
    if (screen.width != drawn.width() || screen.height != drawn.height()) return 1;
    long differing = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const std::uint8_t* bgra = screen.pixel(x, y);
            if (qRgb(bgra[2], bgra[1], bgra[0]) != (drawn.pixel(x, y) | 0xff000000u)) ++differing;
        }
    return static_cast<double>(differing) / (static_cast<double>(drawn.width()) * drawn.height());
}

}  // namespace launcher_test
