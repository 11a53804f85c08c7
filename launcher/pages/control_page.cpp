#include "pages/control_page.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include "common/text.hpp"
#include "constants/default_tables.hpp"
#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"
#include "platform/clock.hpp"
#include "rendering/colour.hpp"
#include "rendering/imaging.hpp"
#include "utilities/json_store.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/ghost_button.hpp"
#include "widgets/heartbeat_monitor.hpp"
#include "widgets/mini_toggle.hpp"
#include "widgets/rounded_entry.hpp"
#include "widgets/scrollbar.hpp"
#include "widgets/toggle_switch.hpp"
#include "widgets/wrapped_label.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {
namespace {

QColor qcolour(const std::string& hex) { return QColor(QString::fromStdString(hex)); }

QFont font(const char* family, int size, bool bold = false) {
    QFont f = to_qfont(font_spec{family, size});
    f.setBold(bold);
    return f;
}

QFont section_font() { return font("Segoe UI", 10, true); }

constexpr Qt::Alignment physical_right = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;

// Children docked against the left or right edge, in creation order; hidden ones take no room.
class side_layout : public QLayout {
public:
    struct entry {
        QLayoutItem* item;
        bool right;
        int pad_left, pad_right;
    };

    explicit side_layout(QWidget* parent) : QLayout(parent) {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(0);
    }
    ~side_layout() override {
        for (auto& e : entries_) delete e.item;
    }

    void add(QWidget* widget, bool right, int pad_left, int pad_right) {
        addChildWidget(widget);
        entries_.push_back({new QWidgetItem(widget), right, pad_left, pad_right});
        invalidate();
    }
    void addItem(QLayoutItem* item) override { entries_.push_back({item, true, 0, 0}); }
    int count() const override { return static_cast<int>(entries_.size()); }
    QLayoutItem* itemAt(int index) const override {
        return index >= 0 && index < count() ? entries_[static_cast<size_t>(index)].item : nullptr;
    }
    QLayoutItem* takeAt(int index) override {
        if (index < 0 || index >= count()) return nullptr;
        QLayoutItem* item = entries_[static_cast<size_t>(index)].item;
        entries_.erase(entries_.begin() + index);
        return item;
    }
    QSize sizeHint() const override {
        int w = 0, h = 0;
        for (const auto& e : entries_) {
            if (e.item->isEmpty()) continue;
            const QSize s = e.item->sizeHint();
            w += s.width() + e.pad_left + e.pad_right;
            h = std::max(h, s.height());
        }
        return {w, h};
    }
    // The row may be squeezed: what does not fit is cut at the far end.
    QSize minimumSize() const override { return {0, sizeHint().height()}; }
    void setGeometry(const QRect& r) override {
        QLayout::setGeometry(r);
        int left = r.left(), right = r.right() + 1;
        for (const auto& e : entries_) {
            if (e.item->isEmpty()) continue;
            const QSize s = e.item->sizeHint();
            const int h = std::min(s.height(), r.height());
            const int y = r.top() + (r.height() - h) / 2;
            int x;
            if (e.right) {
                x = right - e.pad_right - s.width();
                right = x - e.pad_left;
            } else {
                x = left + e.pad_left;
                left = x + s.width() + e.pad_right;
            }
            e.item->setGeometry(QRect(x, y, s.width(), h));
        }
    }

private:
    std::vector<entry> entries_;
};

// Calls back with the watched widget's visibility each time it is shown or hidden.
class visibility_hook : public QObject {
public:
    visibility_hook(QObject* parent, std::function<void(bool)> on_change)
        : QObject(parent), on_change_(std::move(on_change)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) on_change_(true);
        if (event->type() == QEvent::Hide) on_change_(false);
        return false;
    }

private:
    std::function<void(bool)> on_change_;
};

// A card that keeps its content at the content's own height from the top: squeezed, the
// content runs past the card's bottom instead of being crushed. The rows of rows_body that
// would not show whole there are hidden, keeping their room so that the card still asks for
// all of them, and counted in the footer with those never listed; the footer stands right under
// the last row shown. What shows is decided again from the card's height and width each time
// it is resized, shown or its content laid out: nothing decided while it was hidden or at a
// passing height is kept.
class clipping_card : public widgets::Card {
public:
    explicit clipping_card(QWidget* parent) : Card(parent), content(new QWidget(this)) {
        content->installEventFilter(this);
    }
    QPointer<QWidget> rows_body;
    int rows_bottom_pad = 0;  // kept free below the last row shown
    QSize sizeHint() const override { return {content->sizeHint().width(), content_height() + listed_footer()}; }
    // Shorter than its content when the column is short, but never less than readable, with
    // room for the footer once there is more than one row to tell of.
    QSize minimumSizeHint() const override {
        if (!readable) return {0, 0};
        const bool several = unlisted_ > 0 || (rows_body && rows_body->layout() && rows_body->layout()->count() > 1);
        return {0, std::min(sizeHint().height(), readable() + (several ? footer_height() : 0))};
    }

    QWidget* content;
    std::function<int()> readable;
    QLabel* footer = nullptr;               // a child of the card, placed by it
    std::function<QString(int)> footer_text;  // for the number of rows not shown

    // Rows of the list that were never made, counted in the footer with those not shown.
    void set_unlisted(int count) {
        if (count == unlisted_) return;
        unlisted_ = count;
        updateGeometry();
        fit_rows();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        Card::resizeEvent(event);
        fit_rows();
    }
    void showEvent(QShowEvent* event) override {
        Card::showEvent(event);
        fit_rows();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == content && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            fit_rows();
        }
        return false;
    }

private:
    int content_height() const {
        return content->hasHeightForWidth() && width() > 0 ? content->heightForWidth(width()) : content->sizeHint().height();
    }
    int footer_height() const { return footer ? footer->sizeHint().height() : 0; }
    // The footer's room when rows were never made: the card asks for it beside its content.
    int listed_footer() const { return unlisted_ > 0 ? footer_height() : 0; }
    void place() {
        const int before = content->height();
        content->setGeometry(0, 0, width(), content_height());
        // A new width can change the wrapped height the column gives the card.
        if (content->height() != before) updateGeometry();
    }
    // The rows in their layout's order where the layouts put them at this width, asked of the
    // layouts now: those of a hidden card wait for its show, and the rows may still stand where
    // another width put them.
    std::vector<std::pair<QWidget*, QRect>> laid_out_rows() {
        QLayout* list = rows_body->layout();
        QLayout* column = content->layout();
        std::vector<std::pair<QWidget*, QRect>> rows;
        for (int i = 0; list && i < list->count(); ++i) {
            QWidget* row = list->itemAt(i)->widget();
            if (row == nullptr) continue;
            // Each row keeps its room hidden; one its layout has not shown yet has it already.
            if (QSizePolicy policy = row->sizePolicy(); !policy.retainSizeWhenHidden()) {
                policy.setRetainSizeWhenHidden(true);
                row->setSizePolicy(policy);
            }
            rows.emplace_back(row, QRect());
        }
        // Inner first: the list's new rows reach the content's height once both layouts are
        // activated, which drops their nested layouts' cached heights.
        for (QLayout* l : {list, column})
            if (l) l->activate();
        place();
        if (column) column->setGeometry(content->rect());
        if (list) list->setGeometry(rows_body->rect());
        for (auto& [row, at] : rows) at = QRect(row->mapTo(this, QPoint(0, 0)), row->size());
        return rows;
    }
    // How many rows show whole with reserve left free above the bottom pad. The newest always
    // shows: a card a little short of it shows it without its pad, and one far too short as
    // much of it as there is room for, never an empty card.
    std::size_t fitting(const std::vector<std::pair<QWidget*, QRect>>& rows, int reserve) const {
        std::size_t n = std::min<std::size_t>(rows.size(), 1);
        while (n < rows.size() && rows[n].second.bottom() < height() - rows_bottom_pad - reserve) ++n;
        return n;
    }
    void fit_rows() {
        if (fitting_ || rows_body.isNull() || !content->isAncestorOf(rows_body)) return;
        fitting_ = true;
        const auto rows = laid_out_rows();
        std::size_t shown = fitting(rows, unlisted_ > 0 ? footer_height() : 0);
        // The footer takes the place of the rows it tells of.
        if (shown < rows.size() && unlisted_ == 0) shown = fitting(rows, footer_height());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            QWidget* row = rows[i].first;
            // Set every time: a row never shown or hidden yet would come up with its parent.
            if (row->isHidden() == (i < shown) || !row->testAttribute(Qt::WA_WState_ExplicitShowHide))
                row->setVisible(i < shown);
        }
        fitting_ = false;
        if (footer == nullptr) return;
        const int hidden = unlisted_ + static_cast<int>(rows.size() - shown);
        if (hidden == 0 || !footer_text) {
            footer->hide();
            return;
        }
        footer->setText(footer_text(hidden));
        const QRect body(rows_body->mapTo(this, QPoint(0, 0)), rows_body->size());
        const int top = shown < rows.size() ? rows[shown].second.top() : body.bottom() + 1;
        footer->setGeometry(body.left(), top, body.width(), footer_height());
        footer->raise();
        footer->show();
    }
    bool fitting_ = false;
    int unlisted_ = 0;
};

// How far apart the lines of a text in this font are painted, Arabic included: the Arabic
// fallback's lines stand further apart than those of a Latin font alone.
int painted_line_height(const QFont& f) {
    QTextDocument sample;
    sample.setDocumentMargin(0);
    sample.setDefaultFont(f);
    sample.setPlainText(QStringLiteral("Ag سجل التشغيل\nAg سجل التشغيل"));
    const int lines = static_cast<int>(std::ceil(sample.size().height() / 2));
    return std::max(QFontMetrics(f).lineSpacing(), lines);
}

QString text_form(const common::json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_boolean()) return QString::fromStdString(common::bool_text(value.get<bool>()));
    if (value.is_number_float()) return QString::fromStdString(common::float_text(value.get<double>()));
    if (value.is_null()) return QStringLiteral("None");
    return QString::fromStdString(value.dump());
}

// A tile's card in its grid cell, with the gap on its left for every column but the first.
widgets::Card* place_tile(QWidget* parent, int col) {
    auto* grid = qobject_cast<QGridLayout*>(parent->layout());
    if (grid == nullptr) {
        grid = new QGridLayout(parent);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
    }
    auto* cell = colour_frame(parent, widgets::background_of(parent));
    auto* cell_layout = new QVBoxLayout(cell);
    cell_layout->setContentsMargins(col == 0 ? 0 : 6, 0, 0, 0);
    auto* tile = new widgets::Card(cell);
    tile->setLayoutDirection(Qt::RightToLeft);
    cell_layout->addWidget(tile);
    grid->addWidget(cell, 0, col);
    return tile;
}

// inner and top of a tile: the icon at the right, the caption to its left.
QVBoxLayout* tile_top(widgets::Card* tile, const QString& icon, const QString& caption) {
    const auto& p = palette();
    auto* tile_col = new QVBoxLayout(tile);
    tile_col->setContentsMargins(0, 0, 0, 0);
    auto* inner = colour_frame(tile, p.BG_CARD);
    stack_top(tile_col, inner, 16, 16, 12, 12);
    auto* inner_col = new QVBoxLayout(inner);
    inner_col->setContentsMargins(0, 0, 0, 0);
    inner_col->setSpacing(0);
    auto* top = new SideRow(inner, p.BG_CARD);
    top->dock(plain_label(top, icon, p.ACCENT, font("Segoe UI", 12)), "right");
    top->dock(plain_label(top, caption, p.TEXT_MUTED, font("Segoe UI", 9, true)), "right", 0, 6);
    inner_col->addWidget(top);
    return inner_col;
}

// A wrapped line whose size hint is its lines at the width it has: the layouts above take the
// height for their hinted width, which for a wrapped label is a narrow guess of several lines.
class wrapped_note : public widgets::WrappedLabel {
public:
    using WrappedLabel::WrappedLabel;
    QSize sizeHint() const override {
        QSize hint = WrappedLabel::sizeHint();
        if (width() > 0) hint = {width(), heightForWidth(width())};
        return hint;
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        WrappedLabel::resizeEvent(event);
        if (event->oldSize().width() != width()) updateGeometry();
    }
};

}  // namespace

// ---- the page's building blocks ---------------------------------------------------------------

SideRow::SideRow(QWidget* parent, const std::string& bg) : QWidget(parent) {
    QPalette own = palette();
    own.setColor(QPalette::Window, qcolour(bg));
    setPalette(own);
    setAutoFillBackground(true);
    new side_layout(this);
}

void SideRow::dock(QWidget* child, const std::string& side, int pad_left, int pad_right) {
    if (side != "right" && side != "left") throw std::invalid_argument("a row docks right or left, not " + side);
    static_cast<side_layout*>(layout())->add(child, side == "right", pad_left, pad_right);
}

void stack_top(QVBoxLayout* column, QWidget* child, int pad_left, int pad_right, int pad_above, int pad_below) {
    if (pad_above > 0) column->addSpacing(pad_above);
    auto* strip = new QHBoxLayout();
    strip->setContentsMargins(pad_left, 0, pad_right, 0);
    strip->addWidget(child);
    column->addLayout(strip);
    if (pad_below > 0) column->addSpacing(pad_below);
}

QWidget* colour_frame(QWidget* parent, const std::string& colour) {
    auto* frame = new QWidget(parent);
    QPalette own = frame->palette();
    own.setColor(QPalette::Window, qcolour(colour));
    frame->setPalette(own);
    frame->setAutoFillBackground(true);
    return frame;
}

void set_label_colour(QLabel* label, const std::string& colour) {
    QPalette own = label->palette();
    own.setColor(QPalette::WindowText, qcolour(colour));
    label->setPalette(own);
}

std::string label_colour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText).name().toStdString();
}

QLabel* plain_label(QWidget* parent, const QString& text, const std::string& colour, const QFont& f) {
    auto* label = new QLabel(text, parent);
    label->setFont(f);
    set_label_colour(label, colour);
    label->setAlignment(physical_right);
    return label;
}

QLabel* bound_label(QWidget* parent, const widgets::text_variable& var, const std::string& colour, const QFont& f) {
    auto* label = plain_label(parent, var->get(), colour, f);
    QObject::connect(var.get(), &widgets::TextVariable::changed, label, &QLabel::setText);
    return label;
}

LogText::LogText(QWidget* parent) : QTextEdit(parent) {
    setViewportMargins(12, 10, 12, 10);
}

void LogText::tag_configure(const std::string& name, std::optional<std::string> colour,
                            std::optional<std::string> justify) {
    for (auto& t : tags_) {
        if (t.name == name) {
            t.colour = std::move(colour);
            t.justify = std::move(justify);
            return;
        }
    }
    tags_.push_back({name, std::move(colour), std::move(justify)});
}

void LogText::insert_end(const QString& text, const std::vector<std::string>& tag_names) {
    QTextCharFormat chars;
    std::optional<std::string> justify;
    for (const auto& t : tags_) {  // in creation order, so a later tag wins
        if (std::find(tag_names.begin(), tag_names.end(), t.name) == tag_names.end()) continue;
        if (t.colour) chars.setForeground(qcolour(*t.colour));
        if (t.justify) justify = t.justify;
    }
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const auto shape_block = [&] {
        QTextBlockFormat block = cursor.blockFormat();
        // Each line reads by its own first letter, but for a right-justified one: right to left.
        block.setLayoutDirection(justify == "right" ? Qt::RightToLeft : Qt::LayoutDirectionAuto);
        if (justify == "right") block.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        else if (justify == "left") block.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        else if (justify == "center") block.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(block);
    };
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) cursor.insertBlock();
        // A line that starts a block, or an empty text, still takes the tags' justification.
        if (i > 0 || cursor.atBlockStart() || !lines[i].isEmpty()) shape_block();
        // A right-to-left line keeps its Latin stretches in their own order.
        if (!lines[i].isEmpty()) cursor.insertText(justify == "right" ? rtl_line(lines[i]) : lines[i], chars);
    }
}

QMimeData* LogText::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    data->setText(without_direction_marks(textCursor().selection().toPlainText()));
    return data;
}

LogCanvas::LogCanvas(QWidget* parent, const std::string& bg) : QWidget(parent) {
    QPalette own = palette();
    own.setColor(QPalette::Window, qcolour(bg));
    setPalette(own);
    setAutoFillBackground(true);
}

void LogCanvas::paintEvent(QPaintEvent*) {
    if (!picture) return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), *picture);
}

void LogCanvas::resizeEvent(QResizeEvent*) {
    // The children placed at the middle stay there.
    for (auto* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->property("centred").toBool()) continue;
        child->adjustSize();
        child->move((width() - child->width()) / 2, (height() - child->height()) / 2);
    }
    if (on_configure) on_configure();
}

namespace {

// The whole field at four times the size, reduced.
QImage log_background_whole(int w, int h, const std::string& card, const std::string& field) {
    constexpr int scale = 4;
    const int big_w = w * scale, big_h = h * scale;
    const QImage under = imaging::rgba_image(big_w, big_h, parse_colour(card));
    const QImage over = imaging::rgba_image(big_w, big_h, parse_colour(field));
    QImage mask = imaging::grey_mask(big_w, big_h);
    imaging::fill_rounded_box(mask, 0, 0, big_w - 1, big_h - 1, LOG_RADIUS * scale);
    return imaging::resize_lanczos(imaging::blend_through(under, over, mask), w, h);
}

}  // namespace

QImage log_background(int w, int h, const std::string& card, const std::string& field) {
    // Only the four corners differ from the plain field, and the resampler reaches 3 px: the
    // corners of a small field of the same radius, pasted into a plain one, are the same pixels
    // at a fraction of the cost.
    constexpr int tile = LOG_RADIUS + 8;
    if (w < 2 * tile || h < 2 * tile) return log_background_whole(w, h, card, field);
    const QImage corners = log_background_whole(2 * tile, 2 * tile, card, field);
    QImage out = imaging::rgba_image(w, h, parse_colour(field));
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), corners, QRect(0, 0, tile, tile));
    painter.drawImage(QPoint(w - tile, 0), corners, QRect(tile, 0, tile, tile));
    painter.drawImage(QPoint(0, h - tile), corners, QRect(0, tile, tile, tile));
    painter.drawImage(QPoint(w - tile, h - tile), corners, QRect(tile, tile, tile, tile));
    painter.end();
    return out;
}

// ---- the builders ---------------------------------------------------------------------------

QLabel* TorvanekBot::_stat_tile(QWidget* parent, int col, const QString& icon, const QString& label,
                                const widgets::text_variable& var) {
    auto* tile = place_tile(parent, col);
    QVBoxLayout* inner = tile_top(tile, icon, label);
    auto* value_lbl = bound_label(tile, var, palette().TEXT_PRIMARY, font("Segoe UI Semibold", 14));
    value_lbl->setAutoFillBackground(false);
    inner->addSpacing(6);
    inner->addWidget(value_lbl);
    return value_lbl;
}

widgets::Card* TorvanekBot::_stat_tile_dual(QWidget* parent, int col, const QString& icon, const QString& title,
                                            const std::vector<widgets::text_variable>& vars_) {
    auto* tile = place_tile(parent, col);
    QVBoxLayout* inner = tile_top(tile, icon, title);
    auto* values_row = new SideRow(tile, palette().BG_CARD);
    for (const auto& var : vars_)
        values_row->dock(bound_label(values_row, var, palette().TEXT_PRIMARY, font("Segoe UI Semibold", 12)), "right",
                         10, 0);
    inner->addSpacing(6);
    inner->addWidget(values_row);
    return tile;
}

widgets::text_variable TorvanekBot::_build_field_group(QWidget* parent, const QString& icon, const QString& tip,
                                                       const std::string& var_key, const common::json& value,
                                                       int width, std::pair<int, int> side_pad, bool register_,
                                                       const std::string& side) {
    const auto& p = palette();
    auto* row = dynamic_cast<SideRow*>(parent);
    if (row == nullptr) throw std::invalid_argument("a field group docks into a side row");
    auto* group = new SideRow(parent, p.BG_CARD);
    row->dock(group, side, side_pad.first, side_pad.second);
    auto* icon_lbl = plain_label(group, icon, p.ACCENT, font("Segoe UI", 13));
    group->dock(icon_lbl, "right", 6, 6);
    auto var = widgets::make_text_variable(text_form(value));
    auto* entry = new widgets::RoundedEntry(group, var, width, "center");
    // Taken by a click only: the window's first focus must not land in a field that saves each keystroke.
    entry->entry->setFocusPolicy(Qt::ClickFocus);
    group->dock(entry, "right");
    if (register_) setting_vars[var_key] = var.get();
    _add_tooltip(icon_lbl, tip);
    _add_tooltip(entry, tip);
    return var;
}

void TorvanekBot::_on_start_switch(bool value) {
    // The second press of a double click would undo the first: it only puts the switch back.
    const double now = platform::monotonic();
    const double interval = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    const bool doubled = _last_start_press && now - *_last_start_press < interval;
    _last_start_press = now;
    if (doubled) {
        start_toggle->set(engine_running());
        return;
    }
    if (start_toggle_command) start_toggle_command(value);
}

QWidget* TorvanekBot::_build_control_page() {
    const auto& p = palette();
    if (!start_toggle_command) start_toggle_command = [this](bool value) { _on_start_toggle(value); };
    if (!server_number_command)
        server_number_command = [this](const widgets::text_variable& var) { _autosave_server_number(var); };

    // 1. The page and its body.
    auto* page = colour_frame(content, p.BG_MAIN);
    page->hide();
    // The column scrolls once the window is too short for every shown card at its readable
    // height. The bar stands in the right margin, so the cards keep their width.
    auto* page_row = new QHBoxLayout(page);
    page->setLayoutDirection(Qt::LeftToRight);
    auto* bar = new widgets::DiscordScrollbar(page, nullptr, p.BG_MAIN);
    page_row->setContentsMargins(32, 20, std::max(0, 32 - bar->w), 24);
    page_row->setSpacing(0);
    control_scroll = new QScrollArea(page);
    control_scroll->setLayoutDirection(Qt::RightToLeft);
    control_scroll->setFrameShape(QFrame::NoFrame);
    control_scroll->setFocusPolicy(Qt::NoFocus);  // the first focus stays off the page, as before
    control_scroll->setWidgetResizable(true);
    control_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    control_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the drawn bar instead
    auto* body = colour_frame(nullptr, p.BG_MAIN);
    control_scroll->setWidget(body);
    control_scroll->viewport()->setAutoFillBackground(false);
    widgets::attach_scrollbar(control_scroll, bar);
    page_row->addWidget(control_scroll, 1);
    page_row->addWidget(bar);
    auto* body_col = new QVBoxLayout(body);
    body_col->setContentsMargins(0, 0, 0, 0);
    body_col->setSpacing(0);
    const auto fixed_height = [](QWidget* w) { w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); };

    // 2. The status card.
    const bool running_now = engine_running();
    auto* status_card = new widgets::Card(body);
    fixed_height(status_card);
    stack_top(body_col, status_card, 0, 0, 0, 16);
    auto* card_col = new QVBoxLayout(status_card);
    card_col->setContentsMargins(0, 0, 0, 0);
    card_col->setSpacing(0);
    auto* sc_inner = new SideRow(status_card, p.BG_CARD);
    stack_top(card_col, sc_inner, 22, 22, 18, 18);

    auto* right = new SideRow(sc_inner, p.BG_CARD);
    sc_inner->dock(right, "left");
    status_dot = plain_label(right, QStringLiteral("●"), p.DANGER, font("Segoe UI", 17));
    right->dock(status_dot, "right");
    auto* status_text_frame = new SideRow(right, p.BG_CARD);
    right->dock(status_text_frame, "right", 0, 10);
    status_var->set(QStringLiteral("متوقف"));
    status_text_frame->dock(bound_label(status_text_frame, status_var, p.TEXT_PRIMARY, font("Segoe UI Semibold", 14)),
                            "right");
    heartbeat = new widgets::HeartbeatMonitor(right, 150, 36);
    right->dock(heartbeat, "right", 0, 14);

    auto* btns = new SideRow(sc_inner, p.BG_CARD);
    sc_inner->dock(btns, "right");
    start_toggle = new widgets::MiniToggle(btns, running_now, [this](bool value) { _on_start_switch(value); });
    btns->dock(start_toggle, "right", 4, 4);
    auto* f5 = new QLabel(QStringLiteral("F5"), btns);
    f5->setFont(font("Segoe UI", 9, true));
    f5->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; padding: 2px 6px; }")
                          .arg(QString::fromStdString(p.TEXT_MUTED), QString::fromStdString(p.BG_CARD),
                               QString::fromStdString(p.BORDER)));
    btns->dock(f5, "right", 8, 0);
    compact_btn = widgets::ghost_button(btns, QStringLiteral("تصغير على اللعبة"), [this] { enter_compact_mode(); }, 16);
    btns->dock(compact_btn, "right", 14, 0);
    compact_btn->setVisible(running_now);
    _add_tooltip(compact_btn, QStringLiteral("يرجع البطاقة الصغيرة فوق اللعبة والبوت شغّال (Ctrl+Shift+M)"));

    auto* divider = colour_frame(status_card, p.BORDER);
    divider->setFixedHeight(1);
    stack_top(card_col, divider, 18, 18, 0, 0);

    // 3. The settings row.
    auto* settings_row = new SideRow(status_card, p.BG_CARD);
    stack_top(card_col, settings_row, 22, 22, 12, 16);
    const common::json server_number =
        settings.is_object() && settings.contains("server_number") ? settings["server_number"]
                                                                   : DEFAULT_SETTINGS().at("server_number");
    server_number_var = _build_field_group(settings_row, QStringLiteral("🖧"), QStringLiteral("رقم السيرفر"),
                                           "server_number", server_number, 12, {0, 0}, false, "left");
    // Connected after the first text, so building the page writes nothing.
    QObject::connect(server_number_var.get(), &widgets::TextVariable::changed, page,
                     [this](const QString&) { server_number_command(server_number_var); });

    auto* sp_group = new SideRow(settings_row, p.BG_CARD);
    settings_row->dock(sp_group, "right", 14, 0);
    sp_group->dock(plain_label(sp_group, QStringLiteral("لاعب فردي"), p.TEXT_MUTED, section_font()), "right", 6, 0);
    const bool singleplayer_value =
        truthy(settings.is_object() && settings.contains("singleplayer") ? settings["singleplayer"]
                                                                         : DEFAULT_SETTINGS().at("singleplayer"));
    singleplayer_toggle =
        new widgets::ToggleSwitch(sp_group, singleplayer_value, [this](bool value) { _on_singleplayer_toggle(value); });
    sp_group->dock(singleplayer_toggle, "right");
    setting_vars["singleplayer"] = singleplayer_toggle;

    copy_btn = widgets::ghost_button(settings_row, QStringLiteral("⧉ نسخ الزوايا للأوفيشال"),
                                     [this] { copy_singleplayer_angles_to_official(); }, 22);
    settings_row->dock(copy_btn, "right", 10, 0);
    _add_tooltip(copy_btn, QStringLiteral("ينسخ كل زوايا اللاعب الفردي المحفوظة فوق أي زوايا أوفيشال موجودة"));

    auto* pin_group = new SideRow(settings_row, p.BG_CARD);
    settings_row->dock(pin_group, "right", 24, 0);
    _add_tooltip(pin_group, QStringLiteral("يخلي التطبيق ظاهر فوق اللعبة وكل النوافذ الثانية"));
    pin_group->dock(plain_label(pin_group, QStringLiteral("📌 التطبيق فوق كل النوافذ"), p.TEXT_MUTED, section_font()),
                    "right", 6, 0);
    pin_toggle = new widgets::ToggleSwitch(pin_group, always_on_top_flag(),
                                           [this](bool value) { _set_always_on_top(common::json(value)); });
    pin_group->dock(pin_toggle, "right");

    auto* bright_group = new SideRow(settings_row, p.BG_CARD);
    settings_row->dock(bright_group, "left", 24, 0);
    _add_tooltip(bright_group,
                 QStringLiteral("سطوع الشاشة نفسها، 10% كل ضغطة (الشاشات الخارجية تحتاج DDC/CI من قائمة الشاشة)"));
    bright_group->dock(widgets::ghost_button(bright_group, QStringLiteral("\uFF0B"), [this] { _do_adjust_brightness(10); }, 3),
                       "left");
    bright_group->dock(
        widgets::ghost_button(bright_group, QStringLiteral("\uFF0D"), [this] { _do_adjust_brightness(-10); }, 3), "left",
        6, 0);
    bright_group->dock(plain_label(bright_group, QStringLiteral("🔆 سطوع الشاشة"), p.TEXT_MUTED, section_font()),
                       "left", 10, 0);

    // 4. The statistics row; column 0 is the leftmost.
    auto* stats_row = colour_frame(body, p.BG_MAIN);
    stats_row->setLayoutDirection(Qt::LeftToRight);
    fixed_height(stats_row);
    stack_top(body_col, stats_row, 0, 0, 0, 16);
    stat_uptime_var->set(QStringLiteral("\u2014"));
    stat_errors_var->set(QChar(0x200F) + QStringLiteral("0 / 0"));  // read right to left, as its heading
    stat_suicide_var->set(QString::number(suicide_count) + QStringLiteral(" انتحار"));
    stat_rounds_var->set(QString::number(round_count) + QStringLiteral(" جولة"));
    stat_action_var->set(QStringLiteral("\u2014"));
    _stat_tile(stats_row, 0, QStringLiteral("⏱"), QStringLiteral("مدة التشغيل"), stat_uptime_var);
    stat_errors_label =
        _stat_tile(stats_row, 1, QStringLiteral("⚠"), QStringLiteral("أخطاء / تحذيرات"), stat_errors_var);
    recovery_tile =
        _stat_tile_dual(stats_row, 2, QStringLiteral("🔁"), QStringLiteral("التعافي"), {stat_suicide_var, stat_rounds_var});
    _add_tooltip(recovery_tile, QStringLiteral("عدد مرات انتحار البوت وإعادة الإحياء للتعافي، وعدد الجولات الكاملة اللي "
                                               "أنهاها - أرقام هذي الجلسة - تتصفر كل ما شغّلت أو وقفت البوت"));
    _stat_tile(stats_row, 3, QStringLiteral("▸"), QStringLiteral("آخر عملية"), stat_action_var);
    auto* grid = static_cast<QGridLayout*>(stats_row->layout());
    for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);

    // 5. The tasks card.
    auto* tasks_card = new widgets::Card(body);
    fixed_height(tasks_card);
    stack_top(body_col, tasks_card, 0, 0, 0, 16);
    auto* tasks_col = new QVBoxLayout(tasks_card);
    tasks_col->setContentsMargins(0, 0, 0, 0);
    tasks_col->setSpacing(0);
    stack_top(tasks_col, plain_label(tasks_card, QStringLiteral("المهام"), p.TEXT_MUTED, section_font()), 18, 18, 14, 6);
    tasks_body = colour_frame(tasks_card, p.BG_CARD);
    stack_top(tasks_col, tasks_body, 18, 18, 0, 14);
    auto* tasks_body_col = new QVBoxLayout(tasks_body);
    tasks_body_col->setContentsMargins(0, 0, 0, 0);
    tasks_body_col->setSpacing(0);
    tasks_placeholder = plain_label(tasks_body, QStringLiteral("ما فيه مهام بعد - شغّل البوت يبدأ يعرضها هنا"),
                                    p.TEXT_MUTED, to_qfont(FONT_LABEL));
    tasks_placeholder->setAlignment(Qt::AlignCenter);
    stack_top(tasks_body_col, tasks_placeholder, 0, 0, 10, 10);

    // 7. The alerts card (made here, after the tasks card, in the column's order); it gives up
    // height first when the window is short.
    auto* alerts_card = new clipping_card(body);
    alerts_card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    stack_top(body_col, alerts_card, 0, 0, 0, 10);
    auto* alerts_col = new QVBoxLayout(alerts_card->content);
    alerts_col->setContentsMargins(0, 0, 0, 0);
    alerts_col->setSpacing(0);
    auto* alerts_header = new SideRow(alerts_card->content, p.BG_CARD);
    stack_top(alerts_col, alerts_header, 18, 18, 14, 6);
    alerts_header->dock(plain_label(alerts_header, QStringLiteral("⚠ التنبيهات"), p.TEXT_MUTED, section_font()), "right");
    alerts_header->dock(widgets::ghost_button(alerts_header, QStringLiteral("مسح"), [this] { clear_alerts(); }, 8), "left");
    alerts_body = colour_frame(alerts_card->content, p.BG_CARD);
    stack_top(alerts_col, alerts_body, 18, 18, 0, 14);
    auto* alerts_body_col = new QVBoxLayout(alerts_body);
    alerts_body_col->setContentsMargins(0, 0, 0, 0);
    alerts_body_col->setSpacing(0);
    // Readable: the header and three lines of alerts.
    alerts_card->rows_body = alerts_body;
    alerts_card->rows_bottom_pad = 14;
    // Readable: the header and the newest alert whole, or three lines.
    // The body itself, not through the window object: the widgets may outlive it.
    alerts_card->readable = [body = alerts_body, alerts_header, lines = 3 * painted_line_height(to_qfont(FONT_LABEL))] {
        int newest = 0;
        if (QLayoutItem* first = body->layout()->itemAt(0); first && first->widget()) {
            QWidget* row = first->widget();
            newest = row->hasHeightForWidth() ? row->heightForWidth(body->width()) : row->sizeHint().height();
        }
        return 14 + alerts_header->sizeHint().height() + 6 + std::max(lines, newest) + 14;
    };
    alerts_card->footer = plain_label(alerts_card, QString(), p.TEXT_MUTED, font("Segoe UI", 9));
    alerts_card->footer->setObjectName(QStringLiteral("alerts_more"));
    alerts_card->footer->setContentsMargins(0, 4, 0, 0);
    alerts_card->footer->hide();
    alerts_card->footer_text = [](int count) {
        return QStringLiteral("و ") + QString::number(count) +
               QStringLiteral(" تنبيه أقدم (اضغط \"عرض السجل التقني\" لعرض الكل)");
    };
    _alerts_unlisted = [card = QPointer<clipping_card>(alerts_card)](int count) {
        if (card) card->set_unlisted(count);
    };

    // 8. The technical log card: filled here, hidden until the toggle shows it; it takes all
    // the height the column has left.
    log_visible = false;
    _log_card = new widgets::Card(body);
    _log_card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    _log_card->hide();
    body_col->addWidget(_log_card, 1);
    // While the card is hidden this keeps the bottom rows at the bottom; shown, the card takes it all.
    auto* filler = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    body_col->addSpacerItem(filler);
    _log_card->installEventFilter(new visibility_hook(_log_card, [filler, body_col](bool shown) {
        filler->changeSize(0, 0, QSizePolicy::Minimum, shown ? QSizePolicy::Fixed : QSizePolicy::Expanding);
        body_col->invalidate();
    }));
    auto* log_col = new QVBoxLayout(_log_card);
    log_col->setContentsMargins(0, 0, 0, 0);
    log_col->setSpacing(0);
    auto* log_header = new SideRow(_log_card, p.BG_CARD);
    stack_top(log_col, log_header, 18, 18, 14, 6);
    log_header->dock(plain_label(log_header, QStringLiteral("سجل التشغيل المباشر"), p.TEXT_MUTED, section_font()),
                     "right");
    log_header->dock(widgets::ghost_button(log_header, QStringLiteral("مسح السجل"), [this] { clear_log(); }, 10), "left");
    auto* log_body = colour_frame(_log_card, p.BG_CARD);
    log_body->setLayoutDirection(Qt::LeftToRight);  // the canvas at the left, the bar at the right edge
    auto* log_body_row = new QHBoxLayout(log_body);
    log_body_row->setContentsMargins(0, 0, 0, 0);
    log_body_row->setSpacing(0);
    auto* log_body_strip = new QHBoxLayout();
    log_body_strip->setContentsMargins(18, 0, 18, 18);
    log_body_strip->addWidget(log_body);
    log_col->addLayout(log_body_strip, 1);

    _log_canvas = new LogCanvas(log_body, p.BG_CARD);
    _log_canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    log_body_row->addWidget(_log_canvas, 1);
    log_text = new LogText(_log_canvas);
    log_text->setLayoutDirection(Qt::RightToLeft);
    log_text->setFrameShape(QFrame::NoFrame);
    log_text->setAutoFillBackground(true);
    {
        QPalette own = log_text->palette();
        own.setColor(QPalette::Base, qcolour(p.BG_FIELD));
        own.setColor(QPalette::Window, qcolour(p.BG_FIELD));
        own.setColor(QPalette::Text, qcolour(p.TEXT_PRIMARY));
        log_text->setPalette(own);
        log_text->viewport()->setPalette(own);
    }
    log_text->setLineWrapMode(QTextEdit::WidgetWidth);
    log_text->setWordWrapMode(QTextOption::WordWrap);
    log_text->setFont(to_qfont(FONT_MONO));
    log_text->setAcceptRichText(false);
    log_text->tag_configure("ERROR", p.DANGER);
    log_text->tag_configure("WARNING", std::string("#f0b132"));
    log_text->tag_configure("DEBUG", p.TEXT_MUTED);
    log_text->tag_configure("INFO", std::string("#5dc9f1"));
    log_text->tag_configure("SYSTEM", p.ACCENT);
    log_text->tag_configure("RTL", std::nullopt, std::string("right"));
    log_text->move(LOG_RADIUS, LOG_RADIUS);
    _log_canvas->on_configure = [this] { _redraw_log_canvas(); };

    auto* scrollbar = new widgets::DiscordScrollbar(log_body, nullptr, p.BG_CARD);
    log_body_row->addWidget(scrollbar);
    widgets::attach_scrollbar(log_text, scrollbar);

    log_placeholder = new QLabel(QStringLiteral("🖥\nما فيه نشاط بعد\nاضغط \"تشغيل البوت\" يبدأ السجل هنا"), _log_canvas);
    log_placeholder->setLayoutDirection(Qt::RightToLeft);
    log_placeholder->setFont(to_qfont(FONT_LABEL));
    log_placeholder->setAlignment(Qt::AlignCenter);
    log_placeholder->setAutoFillBackground(true);
    {
        QPalette own = log_placeholder->palette();
        own.setColor(QPalette::Window, qcolour(p.BG_FIELD));
        own.setColor(QPalette::WindowText, qcolour(p.TEXT_MUTED));
        log_placeholder->setPalette(own);
    }
    log_placeholder->setProperty("centred", true);
    log_placeholder->raise();
    // Readable: the header and six lines of the log inside the rounded field, the text's own
    // margins included.
    const int text_margins = 2 * static_cast<int>(std::ceil(log_text->document()->documentMargin()));
    _log_card->setMinimumHeight(14 + log_header->sizeHint().height() + 6 + 2 * LOG_RADIUS + 10 + 10 + text_margins +
                                6 * painted_line_height(log_text->font()) + 18);

    // The toggle row, directly above the resolutions card.
    auto* log_toggle_row = new SideRow(body, p.BG_MAIN);
    fixed_height(log_toggle_row);
    stack_top(body_col, log_toggle_row, 0, 0, 10, 0);
    log_toggle_btn = widgets::ghost_button(log_toggle_row, QStringLiteral("🛠 عرض السجل التقني (للدعم الفني)"),
                                           [this] { _toggle_technical_log(); }, 32);
    log_toggle_row->dock(log_toggle_btn, "right");
    shots_btn = widgets::ghost_button(log_toggle_row, QStringLiteral("📷 صور الأخطاء"), [this] { open_error_screenshots(); },
                                      16);
    log_toggle_row->dock(shots_btn, "right", 0, 8);
    _add_tooltip(shots_btn, QStringLiteral("صورة للشاشة تنحفظ تلقائيًا مع كل خطأ أو انتحار (آخر 100)"));

    // 6. The supported-resolutions card, at the very bottom.
    auto* res_card = new widgets::Card(body);
    fixed_height(res_card);
    stack_top(body_col, res_card, 0, 0, 16, 0);
    auto* res_col = new QVBoxLayout(res_card);
    res_col->setContentsMargins(0, 0, 0, 0);
    res_col->setSpacing(0);
    auto* res_inner = colour_frame(res_card, p.BG_CARD);
    stack_top(res_col, res_inner, 18, 18, 12, 12);
    auto* res_inner_col = new QVBoxLayout(res_inner);
    res_inner_col->setContentsMargins(0, 0, 0, 0);
    res_inner_col->setSpacing(0);
    res_inner_col->addWidget(
        plain_label(res_inner, QStringLiteral("البوت يدعم الدقات التالية فقط"), p.TEXT_MUTED, section_font()));
    auto* res_list_frame = new SideRow(res_inner, p.BG_CARD);
    res_inner_col->addSpacing(4);
    res_inner_col->addWidget(res_list_frame, 0, Qt::AlignRight | Qt::AlignAbsolute);
    resolution_labels.clear();
    for (const QString& res_str : _supported_resolutions_list()) {
        auto* lbl = plain_label(res_list_frame, ltr_run(res_str), p.DANGER, to_qfont(FONT_LABEL));
        res_list_frame->dock(lbl, "right", 10, 0);
        resolution_labels.emplace_back(res_str, lbl);
    }
    // Which listed sizes still lack their templates; hidden while none does.
    resolution_note = new wrapped_note(QString(), res_inner);
    resolution_note->setFont(to_qfont(FONT_LABEL));
    set_label_colour(resolution_note, p.TEXT_MUTED);
    resolution_note->setAlignment(physical_right);
    resolution_note->setWordWrap(true);
    // Right-justified right-to-left lines may run a few pixels past their left edge.
    resolution_note->setContentsMargins(widgets::WrappedLabel::SLACK, 6, 0, 0);
    res_inner_col->addWidget(resolution_note);
    _tick_resolution_status();

    alerts.clear();
    _refresh_alerts_view();
    return page;
}

void TorvanekBot::_redraw_log_canvas() {
    const int w = _log_canvas->width(), h = _log_canvas->height();
    if (w < 2 * LOG_RADIUS + 1 || h < 2 * LOG_RADIUS + 1) return;
    if (imaging::image_library_available()) {
        _log_bg_photo = log_background(w, h, palette().BG_CARD, palette().BG_FIELD);
        _log_canvas->picture = _log_bg_photo;
        ++_log_canvas->picture_updates;
        _log_canvas->update();
    }
    log_text->setGeometry(LOG_RADIUS, LOG_RADIUS, w - 2 * LOG_RADIUS, h - 2 * LOG_RADIUS);
}

}  // namespace launcher
