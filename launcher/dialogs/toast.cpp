#include "dialogs/toast.hpp"

#include <algorithm>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStringList>
#include <QVBoxLayout>

#include "constants/class_constants.hpp"
#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/wrapped_label.hpp"

namespace launcher::dialogs {
namespace {

constexpr int MESSAGE_WRAP = 260;

QWidget* filled(QWidget* widget, const std::string& colour) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, QColor(QString::fromStdString(colour)));
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
    return widget;
}

widgets::WrappedLabel* toast_label(QWidget* parent, const QString& text, const std::string& colour, const QFont& font) {
    auto* label = new widgets::WrappedLabel(text, parent);
    label->setFont(font);
    filled(label, launcher::palette().BG_CARD);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, QColor(QString::fromStdString(colour)));
    label->setPalette(colours);
    return label;
}

// A path has no break of its own (a "\" holds on to the name after it): a zero-width space after
// each of its separators lets a long one wrap there, in order on every line. Every path gets them,
// whatever it measures here: the label's own font may be wider than the one measured.
QString breakable_paths(const QString& text) {
    QStringList words = text.split(' ');
    for (QString& word : words) {
        // A path has several separators; a name such as "DDC/CI" keeps its one.
        if (word.count('/') + word.count('\\') < 2) continue;
        QString broken;
        for (qsizetype i = 0; i < word.size(); ++i) {
            broken += word[i];
            const bool separator = word[i] == '/' || word[i] == '\\';
            if (separator && i + 1 < word.size() && word[i + 1] != '/' && word[i + 1] != '\\') broken += QChar(0x200B);
        }
        word = broken;
    }
    return words.join(' ');
}

}  // namespace

toast_slot toast_position(const QRect& parent, int w, int h, int stack_index) {
    return {parent.x() + parent.width() - w - 24, parent.y() + parent.height() - h - 24 - stack_index * (h + 10)};
}

Toast::Toast(QWidget* parent, const QString& message, const std::string& kind, int duration, int stack_index)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      parent_window(parent),
      close_timer_(this, "toast close") {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowOpacity(0.97);  // where the window system refuses, the toast stays opaque
    const palette_colours& p = launcher::palette();
    const auto& styles = class_constants::class_colours().Toast.STYLES;
    const auto* style = &styles[3];
    for (const auto& s : styles)
        if (s.kind == kind) style = &s;
    icon = QString::fromUtf8(style->icon.data(), static_cast<qsizetype>(style->icon.size()));
    colour = style->colour;

    // outer: the card colour inside a 1 px border.
    filled(this, p.BORDER);
    auto* outer_layout = new QHBoxLayout(this);
    outer_layout->setContentsMargins(1, 1, 1, 1);
    QWidget* outer = filled(new QWidget(this), p.BG_CARD);
    outer_layout->addWidget(outer);
    auto* across = new QHBoxLayout(outer);  // right to left: the bar first
    across->setContentsMargins(0, 0, 0, 0);
    across->setSpacing(0);
    QWidget* bar = filled(new QWidget(outer), colour);
    bar->setFixedWidth(4);
    across->addWidget(bar);
    QWidget* inner = filled(new QWidget(outer), p.BG_CARD);
    across->addWidget(inner, 1);
    auto* content = new QHBoxLayout(inner);
    content->setContentsMargins(14, 12, 10, 12);  // left, top, right, bottom
    content->setSpacing(10);
    QLabel* mark = toast_label(inner, icon, colour, to_qfont({"Segoe UI Semibold", 14}));
    content->addWidget(mark, 0, Qt::AlignTop);
    // The block of text centred in its space, each line right-justified.
    const QFontMetrics metrics(to_qfont(FONT_LABEL));
    auto* text = toast_label(inner, breakable_paths(keep_brackets_together(message)),
                             p.TEXT_PRIMARY, to_qfont(FONT_LABEL));
    text->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    int widest = 0;
    for (const QString& line : message.split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
    if (widest > MESSAGE_WRAP) text->setMinimumHeight(text->wrap_at(MESSAGE_WRAP));
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(text, 0, Qt::AlignVCenter);
    centred->addStretch(1);
    content->addLayout(centred, 1);

    layout()->activate();
    _place(stack_index);
    close_timer_.start(duration, [this] { _close(); });
    show();
}

void Toast::_place(int stack_index) {
    QRect area = TOAST_FALLBACK_PARENT;
    if (parent_window) area = parent_window->window()->geometry();
    const QSize wanted = sizeHint();
    const int w = std::max(wanted.width(), 300), h = wanted.height();
    const toast_slot at = toast_position(area, w, h, stack_index);
    setGeometry(at.x, at.y, w, h);
}

void Toast::_close() {
    hide();
    deleteLater();
}

void Toast::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) _close();
}

}  // namespace launcher::dialogs
