/*
 * Builds the whole window inside the constructor: the header, a body holding the scrolling list
 * and its scrollbar, and the closing button are stacked in one vertical layout, then the size is
 * fixed and the inherited open_framed() shows the result. The helpers above the class code give
 * plain widgets the page background and make the labels and badges. The rows are built on a
 * separate list widget, which enters the scroll area once they are complete. The steps are read
 * only during construction.
 */
#include "dialogs/guide_dialog.hpp"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"
#include "widgets/canvas.hpp"
#include "widgets/rounded_button.hpp"
#include "widgets/scrollbar.hpp"
#include "widgets/wrapped_label.hpp"

namespace launcher::dialogs {
namespace {

constexpr int SIDE = 560;
// In pixels, measured on the unwrapped text; a description at or below it keeps its natural
// height.
constexpr int DESCRIPTION_WRAP = 410;

// A plain QWidget does not paint its own background, so the palette colour needs auto-fill to
// show. The same pointer comes back, which lets a call wrap a new expression.
QWidget* page_coloured(QWidget* widget) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, QColor(QString::fromStdString(launcher::palette().BG_MAIN)));
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
    return widget;
}

// The palette is read again after page_coloured(), so the text colour is added to the page
// background instead of replacing it. AlignAbsolute keeps the text on the right: without it Qt
// mirrors AlignRight to the left in a right-to-left widget.
widgets::WrappedLabel* page_label(QWidget* parent, const QString& text, const std::string& colour, const QFont& font) {
    auto* label = new widgets::WrappedLabel(text, parent);
    label->setFont(font);
    page_coloured(label);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, QColor(QString::fromStdString(colour)));
    label->setPalette(colours);
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    return label;
}

widgets::Canvas* number_badge(QWidget* parent, int number) {
    auto* badge = new widgets::Canvas(parent, 22, 22);
    badge->setFixedSize(22, 22);
    widgets::canvas_item circle;
    circle.kind = widgets::item_kind::oval;
    // From 1 to 21 on both axes: a 20 px circle centred on (11, 11), the point the number uses,
    // with 1 px free on each side.
    circle.box = QRectF(QPointF(1, 1), QPointF(21, 21));
    circle.fill = launcher::palette().ACCENT;
    badge->create(circle);
    widgets::canvas_item digits;
    digits.kind = widgets::item_kind::text;
    digits.at = QPointF(11, 11);
    digits.text = QString::number(number);
    digits.fill = "white";
    digits.font = to_qfont({"Segoe UI Semibold", 10});
    badge->create(digits);
    return badge;
}

}  // namespace

GuideDialog::GuideDialog(QWidget* parent, const QString& title, const QString& header,
                         const std::vector<std::pair<QString, QString>>& steps)
    : FramedDialog(parent, title) {
    const palette_colours& p = launcher::palette();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Keeps the layout from imposing its own minimum on the window; setFixedSize() below decides
    // alone.
    outer->setSizeConstraint(QLayout::SetNoConstraint);

    auto* heading_line = new QHBoxLayout;
    heading_line->setContentsMargins(24, 20, 24, 10);
    heading_line->addWidget(page_label(this, header, p.ACCENT, to_qfont({"Segoe UI Semibold", 14})));
    outer->addLayout(heading_line);

    QWidget* body = page_coloured(new QWidget(this));
    auto* across = new QHBoxLayout(body);  // left to right: the scrollbar at the right edge
    across->setContentsMargins(24, 0, 0, 0);
    across->setSpacing(6);
    body->setLayoutDirection(Qt::LeftToRight);
    canvas = new QScrollArea(body);
    canvas->setFrameShape(QFrame::NoFrame);
    canvas->setWidgetResizable(true);  // the list always spans the visible width
    // It only scrolls up and down: the steps wrap inside the width.
    canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page_coloured(canvas->viewport());
    scrollbar = new widgets::DiscordScrollbar(body, nullptr, p.BG_MAIN);
    across->addWidget(canvas, 1);
    across->addWidget(scrollbar);
    // The only stretched item, so the list takes the height that the header and the button leave.
    outer->addWidget(body, 1);

    // Created without a parent because setWidget() below takes ownership of it.
    wrap = page_coloured(new QWidget);
    // Child widgets take their parent's direction unless they set one, so this shields the rows
    // from the left-to-right body.
    wrap->setLayoutDirection(Qt::RightToLeft);
    auto* rows = new QVBoxLayout(wrap);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    int number = 1;
    for (const auto& [step_title, description] : steps) {
        QWidget* row = page_coloured(new QWidget(wrap));
        auto* lines = new QVBoxLayout(row);
        lines->setContentsMargins(0, 7, 0, 7);
        lines->setSpacing(3);
        QWidget* top = page_coloured(new QWidget(row));
        auto* head = new QHBoxLayout(top);
        head->setContentsMargins(0, 0, 0, 0);
        head->setSpacing(8);
        head->addWidget(page_label(top, step_title, p.TEXT_PRIMARY, to_qfont({"Segoe UI Semibold", 12})));
        head->addWidget(number_badge(top, number++));
        head->addStretch(1);
        lines->addWidget(top);
        auto* text = page_label(row, description, p.TEXT_SECONDARY, to_qfont(FONT_LABEL));
        // The width is taken as if the text stood on one line: 400 px is left alone, while 900 px
        // gets the fixed height that wrap_at() returns for 410.
        if (QFontMetrics(text->font()).horizontalAdvance(description) > DESCRIPTION_WRAP)
            text->setFixedHeight(text->wrap_at(DESCRIPTION_WRAP));
        auto* indent = new QHBoxLayout;
        // The row is right to left, so the first item is the rightmost: 30 px in from the
        // right, under the title. A box layout's margins are not mirrored.
        indent->setContentsMargins(0, 0, 30, 0);
        indent->addWidget(text);
        indent->addStretch(1);
        lines->addLayout(indent);
        rows->addWidget(row);
    }
    // Takes the spare height when there are few steps, so the rows stay together at the top.
    rows->addStretch(1);
    canvas->setWidget(wrap);
    widgets::attach_scrollbar(canvas, scrollbar);
    widgets::bind_mousewheel_scroll(canvas, wrap);

    close_button = new widgets::RoundedButton(this, QStringLiteral("فهمت"), [this] { destroy_dialog(); }, p.ACCENT,
                                              p.ACCENT_HOVER, "white", 120, 36, {"Segoe UI Semibold", 11}, 8,
                                              p.GRADIENT_END, p.GRADIENT_END_HOVER);
    outer->addSpacing(14);
    outer->addWidget(close_button, 0, Qt::AlignHCenter);
    outer->addSpacing(20);
    // Settled before open_framed(), which puts the window on screen.
    setFixedSize(SIDE, SIDE);
    open_framed();
}

}  // namespace launcher::dialogs
