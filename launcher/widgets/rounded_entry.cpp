/*
 * Sets a QLineEdit inside a canvas-drawn rounded body and keeps its text equal to a shared text
 * variable in both directions. The constructor settles font, colours and height, wires the two
 * signals and draws once. After that _redraw replaces the body and places the line edit again at
 * each resize and at each focus change seen by the event filter.
 */
#include "widgets/rounded_entry.hpp"

#include <algorithm>
#include <map>

#include <QEvent>
#include <QFontMetrics>
#include <QProxyStyle>

#include "constants/class_constants.hpp"
#include "constants/palette.hpp"
#include "rendering/shapes.hpp"
#include "widgets/seams.hpp"

namespace launcher::widgets {
namespace {

// Shows exactly the mask character a field asks for, not the platform's bullet.
class mask_style : public QProxyStyle {
public:
    explicit mask_style(QChar mask) : mask_(mask) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return mask_.unicode();
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    QChar mask_;
};

// One style per mask character for the whole run: a widget's style must outlive it.
QStyle* style_for_mask(QChar mask) {
    // Keyed by the UTF-16 unit, so fields with the same mask share one style. The reference lets
    // the null slot made by a first lookup be filled in place.
    static std::map<char16_t, QStyle*> styles;
    QStyle*& style = styles[mask.unicode()];
    if (!style) style = new mask_style(mask);
    return style;
}

// AlignAbsolute keeps Qt from mirroring the sides in a right-to-left layout. Any string other than
// "left" and "center" means right.
Qt::Alignment alignment_of(const std::string& justify) {
    if (justify == "left") return Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
    if (justify == "center") return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
}

// The width counts characters, measured as that many zeros: 20 zeros at 8 pixels each give 160 +
// 20 = 180.
int natural_width(int width, const QFont& font) { return label_width(QString(width, QLatin1Char('0')), font) + 20; }

}  // namespace

// A font with an empty family counts as no font. A null variable is replaced by a new one, so
// textvariable_ is set from here on.
RoundedEntry::RoundedEntry(QWidget* parent, text_variable textvariable, int width, const std::string& justify,
                           const QString& show, std::optional<font_spec> font, const std::string& bg,
                           const std::string& fg, int height)
    : Canvas(parent, natural_width(width, to_qfont(font && !font->family.empty() ? *font : FONT_LABEL)),
             height ? height
                    : QFontMetrics(to_qfont(font && !font->family.empty() ? *font : FONT_LABEL)).lineSpacing() + 14),
      textvariable_(textvariable ? std::move(textvariable) : make_text_variable()) {
    const QFont qfont = to_qfont(font && !font->family.empty() ? *font : FONT_LABEL);
    entry_bg = bg.empty() ? launcher::palette().BG_FIELD : bg;
    text_colour = fg.empty() ? launcher::palette().TEXT_PRIMARY : fg;
    _natural_w = natural_.width();
    _h = natural_.height();
    setMinimumSize(0, _h);
    setMaximumHeight(_h);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _border_color = launcher::palette().BORDER;

    entry = new QLineEdit(this);
    entry->setFont(qfont);
    entry->setFrame(false);
    entry->setAlignment(alignment_of(justify));
    if (!show.isEmpty()) {
        entry->setStyle(style_for_mask(show.front()));
        entry->setEchoMode(QLineEdit::Password);
    }
    QPalette colours = entry->palette();
    for (auto role : {QPalette::Base, QPalette::Window}) colours.setColor(role, QColor(QString::fromStdString(entry_bg)));
    // The caret is drawn in the text colour.
    for (auto role : {QPalette::Text, QPalette::WindowText}) colours.setColor(role, QColor(QString::fromStdString(text_colour)));
    entry->setPalette(colours);
    // A style sheet anywhere above would otherwise paint the line edit in the stock colours.
    entry->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 0; }")
                             .arg(QString::fromStdString(entry_bg), QString::fromStdString(text_colour)));
    // Set before the signals are connected, so the initial text is not written back.
    entry->setText(textvariable_->get());
    // Each connection has the receiving side as its context, so it ends when either side is
    // destroyed and the raw pointer is not used after that.
    connect(entry, &QLineEdit::textChanged, textvariable_.get(), [variable = textvariable_.get()](const QString& text) {
        variable->set(text);
    });
    connect(textvariable_.get(), &TextVariable::changed, entry, [this](const QString& text) {
        // Ends the echo of a typed change, which comes back here with the same text; setText would
        // also move the caret to the end.
        if (entry->text() != text) entry->setText(text);
    });
    entry->installEventFilter(this);
    _redraw(launcher::palette().BORDER);
}

void RoundedEntry::_redraw(const std::optional<std::string>& border_color) {
    if (border_color) _border_color = *border_color;
    // The body is drawn at least at its natural width: with a natural 180 and an actual 120 it
    // still ends at 179.
    const int w = std::max(width(), _natural_w);
    if (_rect) erase(*_rect);
    canvas_item body;
    body.path = round_rect(1, 1, w - 1, _h - 1, class_constants::RoundedEntry::RADIUS);
    body.fill = entry_bg;
    body.outline = _border_color;
    body.width = 1;
    _rect = create(body);
    const int entry_h = entry->sizeHint().height();
    // Centred vertically: _h 34 and a hint of 20 give y = 17 - 10 = 7.
    entry->setGeometry(_pad, _h / 2 - entry_h / 2, std::max(w - 2 * _pad, 1), entry_h);
}

void RoundedEntry::resizeEvent(QResizeEvent* event) {
    Canvas::resizeEvent(event);
    // No colour is passed, so the stored one stays and a focused field keeps its accent outline.
    _redraw();
}

bool RoundedEntry::eventFilter(QObject* watched, QEvent* event) {
    if (watched == entry) {
        if (event->type() == QEvent::FocusIn) _redraw(launcher::palette().ACCENT);
        if (event->type() == QEvent::FocusOut) _redraw(launcher::palette().BORDER);
    }
    return Canvas::eventFilter(watched, event);
}

}  // namespace launcher::widgets
