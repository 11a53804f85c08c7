/*
 * Supplies the stacks, coloured frames, labels and clickable widgets that pages are assembled
 * from, and words file errors for display. stack_of underlies the layout helpers: it finds or
 * makes a frame's vertical stack, and clear_frame empties that stack without removing it. Colours
 * take two routes, the palette for frames and a style sheet for labels. Error texts meet in
 * failure, which separates store errors, worded by store_problem_text, from other exceptions, and
 * isolates left-to-right pieces inside the right-to-left sentence.
 */
#include "pages/page_parts.hpp"

#include <QFontMetrics>
#include <QMouseEvent>

#include <algorithm>

#include "pages/settings_store.hpp"
#include "platform/error_text.hpp"
#include "utilities/json_store.hpp"
#include "utilities/path_text.hpp"
#include "utilities/guard.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/wrapped_label.hpp"

namespace launcher::page_parts {

// Repeated calls return the same stack, and margins set on it in between survive. The frame must
// not hold a layout of another kind: a widget has one layout, and Qt would not install a second.
QVBoxLayout* stack_of(QWidget* frame) {
    if (auto* stack = qobject_cast<QVBoxLayout*>(frame->layout())) return stack;
    auto* stack = new QVBoxLayout(frame);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    return stack;
}

// Widgets are deleted at once, not through deleteLater, so this must not run from the handler of a
// widget inside the layout.
void empty_layout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            delete widget;
            delete item;
        } else if (QLayout* inner = item->layout()) {
            // A nested layout is emptied before it is deleted, because deleting a layout does not
            // delete the widgets it arranges.
            empty_layout(inner);
            delete inner;  // a nested layout is its own item
        } else {
            delete item;
        }
    }
}

void clear_frame(QWidget* frame) {
    if (QLayout* layout = frame->layout()) empty_layout(layout);
}

void fill(QWidget* widget, const std::string& bg) {
    // Through the palette, not a style sheet: a sheet would reach every child widget.
    QPalette colours = widget->palette();
    // The mask is cleared before setColor, which marks the window colour again; in the reverse
    // order that mark would be lost as well.
    colours.setResolveMask(0);  // only the window colour is this widget's own
    colours.setColor(QPalette::Window, QColor(QString::fromStdString(bg)));
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

QFrame* outlined_frame(QWidget* parent, const QString& name, const std::string& bg, const std::string& outline) {
    auto* out = new QFrame(parent);
    out->setObjectName(name);
    // The outline through the palette: a style sheet here would restyle the entry inside.
    fill(out, bg);
    out->setFrameStyle(QFrame::Box | QFrame::Plain);
    out->setLineWidth(1);
    // This has to follow fill, whose clearing of the mask would drop the outline's colour. A plain
    // QFrame box is drawn in WindowText.
    QPalette colours = out->palette();
    colours.setColor(QPalette::WindowText, QColor(QString::fromStdString(outline)));
    out->setPalette(colours);
    return out;
}

QWidget* frame(QWidget* parent, const std::string& bg, int left, int top, int right, int bottom) {
    auto* f = new QWidget(parent);
    fill(f, bg);
    stack_of(f)->setContentsMargins(left, top, right, bottom);
    return f;
}

void set_label_colour(QLabel* l, const std::string& fg, const std::string& bg) {
    // The colour is also kept as a property, so it can be read back without parsing the style
    // sheet.
    l->setProperty("fg", QString::fromStdString(fg));
    l->setStyleSheet(QStringLiteral("color: %1; background: %2;").arg(QString::fromStdString(fg), QString::fromStdString(bg)));
}

QLabel* label_with_font(QWidget* parent, const QString& text, const std::string& fg, const std::string& bg,
                        const QFont& font) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    set_label_colour(l, fg, bg);
    l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return l;
}

QLabel* label(QWidget* parent, const QString& text, const std::string& fg, const std::string& bg,
              const font_spec& font) {
    return label_with_font(parent, text, fg, bg, to_qfont(font));
}

// A text that fits is fixed at its own width, and a longer one is wrapped at wrap_width. For a
// width of 740, a text measuring 300 px gives natural 304 and a label 304 px wide; one measuring
// 900 gives 904 and goes to wrap_at(740), whose result becomes the minimum height.
QLabel* wrapped_label(QWidget* parent, const QString& text, const std::string& fg, const std::string& bg,
                      const font_spec& font, int wrap_width) {
    auto* l = new widgets::WrappedLabel(text, parent);
    l->setFont(to_qfont(font));
    set_label_colour(l, fg, bg);
    l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    // A layout that anchors the label does not ask it for its height at a width: fix both.
    const int natural = QFontMetrics(l->font()).horizontalAdvance(text) + 4;
    if (natural <= wrap_width) {
        l->setWordWrap(true);
        l->setFixedWidth(natural);
        l->setMinimumHeight(l->heightForWidth(natural));
    } else {
        l->setMinimumHeight(l->wrap_at(wrap_width));
    }
    return l;
}

QFont bold(const font_spec& font) {
    QFont f = to_qfont(font);
    f.setBold(true);
    return f;
}

ClickLabel::ClickLabel(QWidget* parent, const QString& text) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
}

// The event is neither ignored nor passed to QLabel, so a press ends here: a ClickLabel inside a
// ClickFrame does not also trigger the frame. Other buttons, or an empty on_click, do nothing.
void ClickLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && on_click) guarded("a click on a label", on_click);
}

// One callback serves both directions, true on entering and false in leaveEvent; the lambda binds
// that argument.
void ClickLabel::enterEvent(QEnterEvent*) {
    if (on_hover) guarded("the pointer over a label", [this] { on_hover(true); });
}

void ClickLabel::leaveEvent(QEvent*) {
    if (on_hover) guarded("the pointer leaving a label", [this] { on_hover(false); });
}

ClickFrame::ClickFrame(QWidget* parent) : QFrame(parent) { setCursor(Qt::PointingHandCursor); }

// A plain QLabel ignores presses, so Qt passes them up to this frame. A child that accepts the
// press keeps it.
void ClickFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && on_click) guarded("a click on a tile", on_click);
}

namespace {

// The store's message (a path and its reason) reads left to right: isolated, so the path's
// leading "/" stays at its start, with a closing stop left outside at the sentence's end.
QString isolated_store_message(const std::string& message) {
    QString shown = QString::fromStdString(settings_rules::shown_store_message(message));
    QString stop;
    // Each closing stop is moved out of the isolated run: "/a/b: bad.." becomes the run "/a/b:
    // bad" followed by "..". An empty text ends the loop at once.
    while (shown.endsWith('.')) {
        shown.chop(1);
        stop += '.';
    }
    return ltr_run(shown) + stop;
}

}  // namespace

// Each known problem gets its own wording; write_failed and other leave the switch and fall back
// to the error's stored reason.
QString store_problem_text(const json_store_error& error) {
    // Numbers are isolated left to right so that their digits and the punctuation beside them keep
    // their places in the Arabic sentence.
    const auto number = [](std::size_t n) { return ltr_run(QString::number(n)); };
    const auto place = [&] {
        return QStringLiteral("عند السطر ") + number(error.line()) + QStringLiteral("، العمود ") + number(error.column());
    };
    switch (error.problem()) {
        case store_problem::shape:
            return QStringLiteral("محتواه مو بالشكل اللي يتوقعه البرنامج");
        case store_problem::folder:
            return QStringLiteral("هذا مجلد مو ملف");
        case store_problem::open_failed:
            return QStringLiteral("ما انفتح للقراءة") +
                   (error.system_reason().empty() ? QString()
                                                  : QStringLiteral(" (") + ltr_run(QString::fromStdString(error.system_reason())) +
                                                        QStringLiteral(")"));
        case store_problem::read_failed:
            return QStringLiteral("انقطعت قراءته");
        case store_problem::not_utf8:
            return QStringLiteral("محتواه مو نص ") + ltr_run(QStringLiteral("UTF-8")) + QStringLiteral(" سليم") +
                   (error.bad_byte() ? QStringLiteral(" عند البايت ") + number(*error.bad_byte()) : QString());
        case store_problem::byte_order_mark:
            return QStringLiteral("يبدأ بعلامة ترتيب البايتات (") + ltr_run(QStringLiteral("BOM")) +
                   QStringLiteral(") اللي ما يقبلها ") + ltr_run(QStringLiteral("JSON"));
        case store_problem::too_deep:
            return QStringLiteral("القوائم فيه متداخلة أعمق من ") + number(common::MAX_JSON_DEPTH) + QStringLiteral(" مستوى");
        case store_problem::not_json:
            if (error.line() == 0) return QStringLiteral("فيه خطأ بصيغة ") + ltr_run(QStringLiteral("JSON"));
            return QStringLiteral("فيه خطأ بصيغة ") + ltr_run(QStringLiteral("JSON")) + QStringLiteral(" ") + place();
        case store_problem::cut_short:
            return QStringLiteral("الملف ناقص، ينقطع ") + place();
        case store_problem::write_failed:
        case store_problem::other:
            break;
    }
    return isolated_store_message(error.reason());
}

namespace {

// A store error reads as lead, path, dash and worded reason. The cast needs the exception by
// reference with its dynamic type intact; any other exception gives only its own message after the
// lead.
QString failure(const QString& lead, const std::exception& error) {
    if (const auto* store = dynamic_cast<const json_store_error*>(&error))
        return lead + ltr_run(qt_text(store->path())) + QStringLiteral(" - ") + store_problem_text(*store);
    return lead + isolated_store_message(platform::exception_text(error));
}

}  // namespace

// For callers that hold only the message: with no exception to inspect, the text is isolated as it
// stands and no problem kind is worded.
QString read_failure(const std::string& message) {
    return QStringLiteral("ما قدرت أقرأ الملف: ") + isolated_store_message(message);
}

QString read_failure(const std::exception& error) { return failure(QStringLiteral("ما قدرت أقرأ الملف: "), error); }

QString write_failure(const std::exception& error) { return failure(QStringLiteral("ما قدرت أحفظ الملف: "), error); }

}  // namespace launcher::page_parts
