/*
 * Builds a page's scrolled body and fills or empties its stacks of rows. scroll_area adds the view
 * and its separate bar to the page and hands back the body's stack, into which callers put their
 * widgets, through add_right for those that belong at the right edge. clear empties a frame but
 * leaves its layout in place, so the same frame can be filled again. Removed widgets are destroyed
 * later, from the event loop, which lets a row's own handler ask for the removal.
 */
#include "pages/list_parts.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPalette>
#include <QScrollArea>
#include <QVBoxLayout>

#include "constants/palette.hpp"
#include "widgets/scrollbar.hpp"

namespace launcher::list_parts {

namespace {
QString css(const std::string& colour) { return QString::fromStdString(colour); }

// Out of the frame at once, destroyed once the event that asked for it (a row's own click) is over.
void gone(QWidget* child) {
    child->hide();
    child->setParent(nullptr);
    child->deleteLater();
}
}  // namespace

QLabel* label(QWidget* parent, const QString& text, const std::string& colour, const QFont& font,
              const std::string& background) {
    auto* out = new QLabel(text, parent);
    out->setFont(font);
    out->setStyleSheet(QStringLiteral("color: %1; background: %2;").arg(css(colour), css(background)));
    out->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    // Plain text keeps Qt from reading a text with angle brackets as rich text and hiding parts of
    // it.
    out->setTextFormat(Qt::PlainText);
    return out;
}

scrolled_body scroll_area(QWidget* page, QVBoxLayout* page_rows) {
    const auto& p = palette();
    auto* outer = new QWidget(page);
    outer->setAutoFillBackground(true);
    QPalette colours = outer->palette();
    colours.setColor(QPalette::Window, QColor(css(p.BG_MAIN)));
    outer->setPalette(colours);
    auto* across = new QHBoxLayout(outer);
    across->setContentsMargins(32, 0, 32, 12);
    across->setSpacing(0);
    outer->setLayoutDirection(Qt::LeftToRight);  // the view at the left, the bar at its right
    auto* canvas = new QScrollArea(outer);
    canvas->setFrameShape(QFrame::NoFrame);
    canvas->setWidgetResizable(true);
    canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both built-in bars are off; scrolling is shown by the DiscordScrollbar attached below.
    canvas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas->setFocusPolicy(Qt::NoFocus);
    // Made without a parent: setWidget below hands its ownership to the scroll area.
    auto* body = new QWidget;
    // Set explicitly, since the body would otherwise inherit the left-to-right direction given to
    // outer.
    body->setLayoutDirection(Qt::RightToLeft);
    body->setObjectName(QStringLiteral("page_body"));
    // The #page_body selector limits the background to the body; a bare rule would reach the
    // widgets inside it too.
    body->setStyleSheet(QStringLiteral("QWidget#page_body { background: %1; }").arg(css(p.BG_MAIN)));
    auto* rows = new QVBoxLayout(body);
    rows->setSizeConstraint(QLayout::SetMinimumSize);  // never squeezed into the view: it scrolls
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    canvas->setWidget(body);
    canvas->viewport()->setAutoFillBackground(true);
    canvas->viewport()->setPalette(colours);
    auto* bar = new widgets::DiscordScrollbar(outer, nullptr, p.BG_MAIN);
    widgets::attach_scrollbar(canvas, bar);
    across->addWidget(canvas, 1);
    across->addWidget(bar);
    page_rows->addWidget(outer, 1);
    return {canvas, body, rows};
}

// With max_width 0 or less the widget keeps its own width at the physical right. Otherwise it goes
// into a nested row layout, which clear has to allow for.
void add_right(QVBoxLayout* rows, QWidget* widget, int max_width) {
    if (max_width <= 0) {
        rows->addWidget(widget, 0, Qt::AlignRight | Qt::AlignAbsolute);
        return;
    }
    // A wrapped label: as wide as the row allows up to max_width, its height following its lines.
    widget->setMaximumWidth(max_width);
    auto* across = new QHBoxLayout;
    across->setContentsMargins(0, 0, 0, 0);
    across->addWidget(widget, 1);
    across->addStretch(0);
    rows->addLayout(across);
}

void clear(QWidget* frame) {
    if (auto* rows = frame->layout()) {
        while (QLayoutItem* item = rows->takeAt(0)) {
            // An item without a widget is a spacer or a nested layout, and deleting the item is
            // enough for it.
            if (QWidget* child = item->widget()) gone(child);
            delete item;
        }
    }
    // Catches what the loop above missed: widgets in nested layouts, such as add_right's wrapped
    // labels, are still direct children of the frame, as are those never put in a layout. Widgets
    // already passed to gone have no parent any more, so none is handled twice.
    for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) gone(child);
}

}  // namespace launcher::list_parts
