// The Y-TRAP stations tab: the y_trap_enabled switch, the list of station cards of the world's
// y_trap_stations file (each opened on demand), their point saves and resets, and the
// station add, edit and delete. Every write goes to the file the list was read from.
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>

#include "common/paths.hpp"
#include "common/unicode.hpp"
#include "constants/palette.hpp"
#include "constants/settings_labels.hpp"
#include "pages/page_parts.hpp"
#include "pages/settings_store.hpp"
#include "pages/station_parts.hpp"
#include "pages/station_rules.hpp"
#include "utilities/guard.hpp"
#include "utilities/json_store.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/ghost_button.hpp"
#include "widgets/rounded_button.hpp"
#include "widgets/scrollbar.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {

using common::json;
namespace parts = page_parts;
namespace rules = station_rules;
using namespace station_parts;

namespace {

const QString WORLD_CHANGED = QStringLiteral("تغيّر العالم المختار - انعادت تعبئة الصفحة من ملفاته، راجعها واحفظ من جديد");
// RIGHT and LEFT are the choices of both station forms, and the text picked comes back as the
// answer. edit_y_trap_station turns it into the stored side through rules::side_of_label, so these
// texts have to match the labels known there.
const QString RIGHT = QStringLiteral("يمين");
const QString LEFT = QStringLiteral("يسار");


// The station label: the dudez station, " - ", the side's label (an unknown side as it is).
// Each part is isolated: a station such as "DUDEZPAIR 002 ب" would otherwise swap places with
// the side's Arabic around the dash. With every letter inside an isolate the paragraph would
// take no direction from them, so a leading right-to-left mark sets it.
QString dudez_desc(const json& record) {
    // A record without dudez_side counts as "right". A value that is not a string is turned into
    // text by rules::value_text, so a hand-edited side still shows something.
    std::string side = "right";
    if (const auto found = record.find("dudez_side"); found != record.end()) {
        side = found->is_string() ? found->get<std::string>() : rules::value_text(*found);
    }
    std::string shown = side;
    for (const auto& [key, label] : SIDE_LABELS_AR) {
        if (key == side) shown = std::string(label);
    }
    return QChar(0x200F) + name_run(qtext(record_text(record, "dudez_station"))) + QStringLiteral(" - ") +
           name_run(qtext(shown));
}


bool blank(const QString& text) { return common::trim_unicode_white_space(text.toStdString()).empty(); }

// Left presses on the watched widgets run the action and stop there, so a press on a child
// does not reach its parent as a second press; with no action the press is only swallowed.
class press_catcher : public QObject {
public:
    press_catcher(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Returning false lets the watched widget handle the event as usual; true ends it here.
        // The second press of a fast double click arrives as MouseButtonDblClick and passes, so
        // such a pair toggles a card once.
        if (event->type() != QEvent::MouseButtonPress) return false;
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        if (action_) guarded("toggling a Y-TRAP card", action_);
        return true;
    }

private:
    std::function<void()> action_;
};


QWidget* separator(QWidget* parent, int left, int right) {
    const auto& p = palette();
    auto* holder = line_frame(parent, p.BG_CARD, left, 0, right, 0).first;
    auto* rule = new QWidget(holder);
    parts::fill(rule, p.BORDER);
    rule->setFixedHeight(1);
    holder->layout()->addWidget(rule);
    return holder;
}

}  // namespace

QWidget* TorvanekBot::_build_y_trap_page(QWidget* parent, bool show_header) {
    // The page is built from top to bottom: switch card, toolbar, list frame. The members the
    // refresh reads, y_trap_list_frame and y_trap_canvas, are set before the first
    // refresh_y_trap_page call, which fills the list from the file.
    const auto& p = palette();
    // Everything under the tab row scrolls as one: in a short window the switch card and the
    // toolbar move away, and an opened station's group of points is seen whole.
    auto [page, canvas, body] =
        _station_page(parent, show_header, QStringLiteral("y_trap_page"), QStringLiteral("y_trap_canvas"),
                      QStringLiteral("Y-TRAP"),
                      QStringLiteral("نظام منفصل تماماً عن وضع y-trap بالإعدادات - محطات فخ crop يزورها البوت بدال فولت البذور"));
    auto* stack = parts::stack_of(body);

    // The enable card.
    auto* inner = card_inner(body);
    auto* inner_stack = parts::stack_of(inner);
    y_trap_enabled_toggle =
        _toggle_row(inner, QStringLiteral("🪤"), QStringLiteral("تفعيل Y-TRAP"), "y_trap_enabled",
                    QStringLiteral("مفعّل: البوت يزور محطات trap بدل فولت البذور. مطفي: يرجع لفولت البذور ومحطاتك تبقى محفوظة."));
    inner_stack->addSpacing(8);
    auto* rule = new QWidget(inner);
    parts::fill(rule, p.BORDER);
    rule->setFixedHeight(1);
    inner_stack->addWidget(rule);
    inner_stack->addSpacing(8);
    for (const QString& hint : {QStringLiteral("اسم كل محطة لازم يكون نفس اسم التلبورت باللعبة عشان البوت ينتقل له."),
                                QStringLiteral("كل محطة فيها 3 مجموعات (يمين/أمام/يسار) × 8 نقاط - الصق سطر ccc من مكان الفخ.")}) {
        auto* label = parts::wrapped_label(inner, rtl(QStringLiteral("• ") + hint), p.TEXT_SECONDARY, p.BG_CARD,
                                           {"Segoe UI", 10}, 760);
        label->setObjectName(QStringLiteral("y_trap_hint"));
        inner_stack->addSpacing(1);
        inner_stack->addWidget(label, 0, Qt::AlignRight | Qt::AlignAbsolute);
        inner_stack->addSpacing(1);
    }

    // The toolbar: add at the right edge, refresh to its left.
    auto* toolbar = line_frame(body, p.BG_MAIN, 0, 0, 0, 0, 8).first;
    auto* tools = static_cast<QHBoxLayout*>(toolbar->layout());
    auto* add = new widgets::RoundedButton(toolbar, QStringLiteral("＋  إضافة محطة"), [this] { add_y_trap_station(); }, p.ACCENT,
                                           p.ACCENT_HOVER, "white", 160, 38, {"Segoe UI Semibold", 11}, 8, p.GRADIENT_END,
                                           p.GRADIENT_END_HOVER);
    add->setObjectName(QStringLiteral("add_y_trap"));
    tools->addWidget(add);
    auto* refresh = widgets::ghost_button(toolbar, QStringLiteral("⟳ تحديث"), [this] { refresh_y_trap_page(); }, 10);
    refresh->setObjectName(QStringLiteral("refresh_y_trap"));
    tools->addWidget(refresh);
    tools->addStretch(1);
    stack->addWidget(toolbar);
    stack->addSpacing(14);

    y_trap_list_frame = list_frame(body, QStringLiteral("y_trap_list"));
    y_trap_canvas = canvas;
    widgets::bind_mousewheel_scroll(canvas, body);
    // Row entries and open marks left by an earlier build of this page are dropped. Later
    // refreshes clear only y_trap_row_vars, so a card that is open stays open over a refresh.
    y_trap_row_vars.clear();
    _y_trap_open.clear();
    // A world switch or a copy refills the list from the stored world's file, silently: the
    // angle pages' reload says why.
    _profile_reloads.push_back([this] { _refresh_y_trap_list(true); });
    refresh_y_trap_page();
    return page;
}

void TorvanekBot::refresh_y_trap_page() { _refresh_y_trap_list(false); }

void TorvanekBot::_refresh_y_trap_list(bool quiet) {
    // Empties the frame and rebuilds the cards from the file. After a good read the data and its
    // path are stored together, so the write guard knows which file the cards came from. A quiet
    // call leaves out the toast, but a failure still shows its reason in the frame.
    if (!y_trap_list_frame) return;
    const auto& p = palette();
    parts::clear_frame(y_trap_list_frame);
    auto* stack = parts::stack_of(y_trap_list_frame);
    // These entries belong to the cards just cleared, and their index may mean another station
    // after the reload. With the map empty, a sync leaves the freshly read points alone until a
    // card is built again.
    y_trap_row_vars.clear();
    std::filesystem::path path;
    json data;
    try {
        path = profile_path("y_trap_stations");
        data = load_json(path, json::array());
        if (!data.is_array()) data = json::array();  // left in the file until a write
        // One entry that is not an object refuses the whole list, since the cards look up keys in
        // each record. A list that holds a station and the number 5 gives "the list holds 5, not a
        // station" and no cards at all.
        for (const auto& record : data) {
            if (!record.is_object()) {
                throw json_store_error(path, common::path_to_utf8(path) + ": the list holds " + record.dump() + ", not a station",
                                       store_problem::shape);
            }
        }
    } catch (const json_store_error& e) {
        // Until a refresh reads the file, nothing is written over it.
        _y_trap_read_error = parts::read_failure(e);
        // With the list empty, the index checks in edit, delete and reset turn any index away.
        // _y_trap_path keeps the file of the last good read, so the write guard has to look at the
        // read error before it compares paths.
        y_trap_data = json::array();
        auto* reason = parts::wrapped_label(y_trap_list_frame, *_y_trap_read_error, p.TEXT_MUTED, p.BG_MAIN, FONT_LABEL, 700);
        reason->setObjectName(QStringLiteral("y_trap_error"));
        stack->addSpacing(40);
        stack->addWidget(reason, 0, Qt::AlignHCenter);
        if (!quiet) show_toast(*_y_trap_read_error, "error");
        widgets::bind_mousewheel_scroll(y_trap_canvas, y_trap_list_frame);
        return;
    }
    _y_trap_read_error.reset();
    _y_trap_path = path;
    y_trap_data = std::move(data);
    for (auto& record : y_trap_data) rules::normalize_y_trap_entry(record);
    for (std::size_t i = 0; i < y_trap_data.size(); ++i) {
        // The position in the list is the card's identity: its buttons and y_trap_row_vars use it.
        // It holds only while the order stands, so a change of order needs all cards rebuilt.
        _build_y_trap_card(y_trap_list_frame, y_trap_data[i], static_cast<int>(i));
    }
    if (y_trap_data.empty()) {
        auto* hint = parts::label(y_trap_list_frame, QStringLiteral("ما فيه محطات trap بعد - ضغط \"إضافة محطة trap\" للبدء"),
                                  p.TEXT_MUTED, p.BG_MAIN, FONT_LABEL);
        hint->setObjectName(QStringLiteral("y_trap_empty"));
        stack->addSpacing(40);
        stack->addWidget(hint, 0, Qt::AlignHCenter);
        stack->addSpacing(40);
    }
    widgets::bind_mousewheel_scroll(y_trap_canvas, y_trap_list_frame);
}

void TorvanekBot::_build_y_trap_card(QWidget* parent, const json& trap, int index) {
    const auto& p = palette();
    auto* card = new widgets::Card(parent);
    card->setObjectName(QStringLiteral("y_trap_card"));
    auto* outer = parts::stack_of(parent);
    outer->addWidget(card);
    outer->addSpacing(10);
    auto* card_stack = parts::stack_of(card);
    const QString name = qtext(record_text(trap, "name"));
    // Open cards are remembered by name, not by index, so deleting a station above does not open
    // the wrong card. A renamed station comes back closed unless its new name is already in the
    // set.
    const bool expanded = _y_trap_open.count(name.toStdString()) > 0;

    auto* header = line_frame(card, p.BG_CARD, 16, 12, 16, 12).first;
    header->setObjectName(QStringLiteral("y_trap_header"));
    header->setCursor(Qt::PointingHandCursor);
    auto* head = static_cast<QHBoxLayout*>(header->layout());
    card_stack->addWidget(header);
    auto* title_wrap = line_frame(header, p.BG_CARD, 0, 0, 0, 0).first;
    title_wrap->setObjectName(QStringLiteral("y_trap_title"));
    title_wrap->setCursor(Qt::PointingHandCursor);
    auto* titles = static_cast<QHBoxLayout*>(title_wrap->layout());
    auto* arrow = parts::label(title_wrap, expanded ? QStringLiteral("▾") : QStringLiteral("◂"), p.ACCENT, p.BG_CARD,
                               {"Segoe UI", 13});
    arrow->setObjectName(QStringLiteral("y_trap_arrow"));
    arrow->setAlignment(Qt::AlignCenter);
    // The width is fixed at two average characters plus 4 pixels, so the name does not shift when
    // the arrow's glyph changes; an average of 7 pixels gives 18.
    arrow->setFixedWidth(QFontMetrics(arrow->font()).averageCharWidth() * 2 + 4);
    auto* name_label = parts::label(title_wrap, name, p.TEXT_PRIMARY, p.BG_CARD, {"Segoe UI Semibold", 14});
    name_label->setObjectName(QStringLiteral("y_trap_name"));
    auto* station_label = parts::label(title_wrap, dudez_desc(trap), p.ACCENT, p.BG_CARD, {"Consolas", 10});
    station_label->setObjectName(QStringLiteral("y_trap_station"));
    station_label->setContentsMargins(8, 0, 8, 0);
    // Right to left: the arrow at the right edge, then the name, then the station.
    titles->addWidget(arrow);
    titles->addSpacing(6);
    titles->addWidget(name_label);
    titles->addWidget(station_label);
    for (auto* label : {arrow, name_label, station_label}) label->setCursor(Qt::PointingHandCursor);
    head->addWidget(title_wrap);
    head->addStretch(1);

    auto* btn_row = line_frame(header, p.BG_CARD, 0, 0, 0, 0, 4).first;
    btn_row->setObjectName(QStringLiteral("y_trap_buttons"));
    btn_row->setCursor(Qt::ArrowCursor);  // the buttons' row is no part of the toggle
    auto* edit = widgets::ghost_button(btn_row, QStringLiteral("تعديل"), [this, index] { edit_y_trap_station(index); }, 8,
                                       {"Segoe UI", 10}, p.BG_CARD);
    edit->setObjectName(QStringLiteral("y_trap_edit"));
    auto* remove = widgets::ghost_button(btn_row, QStringLiteral("حذف"), [this, index] { delete_y_trap_station(index); }, 8,
                                         {"Segoe UI", 10}, p.BG_CARD);
    remove->setObjectName(QStringLiteral("y_trap_delete"));
    btn_row->layout()->addWidget(edit);
    btn_row->layout()->addWidget(remove);
    head->addWidget(btn_row);
    // A press between the buttons stays in their row: it would reach the header otherwise.
    btn_row->installEventFilter(new press_catcher(btn_row, nullptr));

    auto* body = parts::frame(card, p.BG_CARD);
    body->setObjectName(QStringLiteral("y_trap_body"));
    card_stack->addWidget(body);
    // The body starts hidden and empty. Its rows are built by the first press, or at the end of
    // this method for a card that was open before the refresh, so closed stations cost no row
    // widgets.
    body->hide();

    // Captures the index, not the record: y_trap_data may be replaced or grow while the card
    // lives, and a reference into it could then dangle. The record is looked up when the body is
    // built; an index out of range gives an empty object.
    const auto build_body = [this, body, index] {
        const auto& pal = palette();
        auto* body_stack = parts::stack_of(body);
        body_stack->addWidget(separator(body, 16, 16));
        auto* groups_wrap = parts::frame(body, pal.BG_CARD, 16, 10, 16, 6);
        groups_wrap->setObjectName(QStringLiteral("y_trap_groups"));
        body_stack->addWidget(groups_wrap);
        const json& record = index >= 0 && static_cast<std::size_t>(index) < y_trap_data.size()
                                 ? y_trap_data[static_cast<std::size_t>(index)]
                                 : json::object();
        // A refused station gets no entry in y_trap_row_vars, so a sync treats it as never opened
        // and edit can still change its name and side. Its save button is left out too, as there
        // are no rows to read.
        const auto refusal = rules::y_trap_card_refusal(record);
        if (refusal) {
            // A hand-edited station: the reason in place of its rows; the reset mends it.
            _ang_note(groups_wrap, parts::read_failure(*refusal));
        } else {
            std::map<std::string, std::vector<row_pair>> group_vars;
            for (const auto& [key, label] : rules::y_trap_groups()) {
                const auto found = record.find(key);
                const json rows = found != record.end() ? *found : rules::empty_y_trap_group();
                group_vars[key] = _build_y_trap_group_rows(groups_wrap, qtext(label), rows);
            }
            // _sync_y_trap_card_from_widgets reads the rows back from here, under the same index
            // and group keys. They are stored in one step after the last group is built.
            y_trap_row_vars[index] = std::move(group_vars);
        }
        auto* btn_row2 = line_frame(body, pal.BG_CARD, 16, 6, 16, 14, 8).first;
        btn_row2->setObjectName(QStringLiteral("y_trap_body_buttons"));
        auto* line = static_cast<QHBoxLayout*>(btn_row2->layout());
        if (!refusal) {
            auto* save = widgets::ghost_button(btn_row2, QStringLiteral("💾 حفظ نقاط المحطة"), [this, index] { save_y_trap_card(index); }, 16);
            save->setObjectName(QStringLiteral("y_trap_save"));
            line->addWidget(save);
        }
        auto* reset = widgets::ghost_button(btn_row2, QStringLiteral("↺ الزوايا الافتراضية"),
                                            [this, index] { reset_y_trap_card_to_defaults(index); }, 18);
        reset->setObjectName(QStringLiteral("y_trap_reset"));
        line->addWidget(reset);
        line->addStretch(1);
        body_stack->addWidget(btn_row2);
        widgets::bind_mousewheel_scroll(y_trap_canvas, body);
    };

    // A QPointer turns null when the label is deleted, so the toggle can test it before it sets
    // the text. The key is copied because the toggle outlives this call.
    QPointer<QLabel> arrow_ptr(arrow);
    const std::string key = name.toStdString();
    const auto toggle = [this, body, arrow_ptr, key, build_body] {
        // isHidden tells whether this body itself was hidden. isVisible would also be false while
        // the tab or window around it is not shown, and an open card would be taken for closed.
        if (!body->isHidden()) {
            body->hide();
            if (arrow_ptr) arrow_ptr->setText(QStringLiteral("◂"));
            _y_trap_open.erase(key);
            return;
        }
        // Closing only hides the body, so typed texts survive until the next refresh. Having no
        // direct child widgets means it was not built yet; building it twice would add a second
        // set of rows.
        if (body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) build_body();
        body->show();
        if (arrow_ptr) arrow_ptr->setText(QStringLiteral("▾"));
        _y_trap_open.insert(key);
    };
    // The header, its title block and the block's labels; nothing else opens the card.
    auto* catcher = new press_catcher(card, toggle);
    for (QWidget* target : {header, title_wrap, static_cast<QWidget*>(arrow), static_cast<QWidget*>(name_label),
                            static_cast<QWidget*>(station_label)}) {
        target->installEventFilter(catcher);
    }

    if (expanded) {
        build_body();
        body->show();
    }
}

// ---- sync, save and reset ---------------------------------------------------------------------

bool TorvanekBot::_sync_y_trap_card_from_widgets(int index) {
    // Hands the typed texts of one card to its record in y_trap_data; nothing is written to the
    // file here. False comes only from rules::sync_y_trap_record, and the callers then show
    // Y_TRAP_POINTS_INVALID and stop before any write.
    const auto built = y_trap_row_vars.find(index);
    if (built == y_trap_row_vars.end()) return true;  // never opened: its stored points stay
    if (index < 0 || static_cast<std::size_t>(index) >= y_trap_data.size()) return true;
    rules::y_trap_card_texts groups;
    for (const auto& [key, label] : rules::y_trap_groups()) {
        const auto rows = built->second.find(key);
        if (rows == built->second.end()) continue;
        std::vector<rules::y_trap_point_text> texts;
        for (const auto& [angle, crouched] : rows->second) texts.push_back({angle->get().toStdString(), crouched->get()});
        groups.emplace_back(key, std::move(texts));
    }
    return rules::sync_y_trap_record(y_trap_data[static_cast<std::size_t>(index)], groups);
}

bool TorvanekBot::_y_trap_write_allowed() {
    // Asked before a change and again after a dialog, because the stored world can change while
    // the dialog is open. On a world change it refills the list itself, so after false the caller
    // must drop its index and stop.
    if (_y_trap_read_error) {
        show_toast(*_y_trap_read_error, "error");
        return false;
    }
    std::filesystem::path now;
    try {
        now = profile_path("y_trap_stations");
    } catch (const json_store_error& e) {
        show_toast(parts::read_failure(e), "error");
        return false;
    }
    if (now != _y_trap_path) {
        // The stored world changed under the list: it is never written into the other world's file.
        _refresh_y_trap_list(true);
        show_toast(WORLD_CHANGED, "warning");
        return false;
    }
    return true;
}

bool TorvanekBot::_write_y_trap_list() {
    try {
        // Writes the whole list to the path it was read from, not to a newly asked one. On failure
        // it shows a toast, rereads the file and returns false, so callers need no rollback of
        // their own.
        save_json(_y_trap_path, y_trap_data);
        return true;
    } catch (const json_store_error& e) {
        show_toast(parts::write_failure(e), "error");
    }
    // The list in memory already holds the change: the cards follow the file again.
    _refresh_y_trap_list(true);
    return false;
}

void TorvanekBot::save_y_trap_card(int index) {
    // The guard comes before the sync: if the world has changed, it rebuilds the cards, and the
    // typed rows are gone before they could reach a station of the other world. No refresh follows
    // a good save, so the card stays open with its rows as they are.
    if (!_y_trap_write_allowed()) return;
    if (!_sync_y_trap_card_from_widgets(index)) return show_toast(qtext(rules::Y_TRAP_POINTS_INVALID), "error");
    if (!_write_y_trap_list()) return;
    show_toast(QStringLiteral("تم حفظ نقاط محطة trap"), "success");
}

void TorvanekBot::reset_y_trap_card_to_defaults(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= y_trap_data.size()) return;
    if (!_y_trap_write_allowed()) return;
    if (!ask_confirm(QStringLiteral("الزوايا الافتراضية"), QStringLiteral("تستبدل كل نقاط هذي المحطة (الـ24) بالزوايا الافتراضية؟"),
                     QStringLiteral("استبدال"), true)) {
        return;
    }
    if (!_y_trap_write_allowed()) return;
    json& record = y_trap_data[static_cast<std::size_t>(index)];
    // Replaces each group as a whole without a sync, so typed texts are discarded and a station
    // whose points were refused can be mended too. The 3 groups of 8 make the 24 points named in
    // the question.
    for (const auto& [key, label] : rules::y_trap_groups()) record[key] = rules::default_y_trap_points().at(key);
    if (!_write_y_trap_list()) return;
    refresh_y_trap_page();
    show_toast(QStringLiteral("رجعت النقاط للزوايا الافتراضية"), "success");
}

// ---- add, edit and delete ---------------------------------------------------------------------

void TorvanekBot::add_y_trap_station() {
    if (!_y_trap_write_allowed()) return;
    const auto answer = _ask_station_form(
        QStringLiteral("إضافة محطة trap جديدة"),
        {{"name", QStringLiteral("اسم المحطة (تيليبورتر)"), "entry", json(rules::default_trap_name(y_trap_data.size())), {}},
         {"dudez_station", QStringLiteral("محطة الدودز للإيداع"), "entry", json(""), {}},
         {"dudez_side", QStringLiteral("جهة الدودز"), "choice", json(RIGHT.toStdString()), {RIGHT, LEFT}}});
    if (!answer) return;
    const QString name = answer_of(*answer, "name");
    // A name of blanks would send the engine to a teleporter without a name.
    if (blank(name)) return;
    // The world may have changed while the form was open.
    if (!_y_trap_write_allowed()) return;
    json record = rules::new_y_trap_station(name.toStdString(), answer_of(*answer, "dudez_station").toStdString(),
                                            answer_of(*answer, "dudez_side").toStdString(), y_trap_data);
    y_trap_data.push_back(std::move(record));
    if (!_write_y_trap_list()) return;
    refresh_y_trap_page();
}

void TorvanekBot::edit_y_trap_station(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= y_trap_data.size()) return;
    if (!_y_trap_write_allowed()) return;
    // Typed points are synced before the form opens, because the refresh at the end rebuilds the
    // rows from the file and unsaved ones would be lost. They are written together with the new
    // name and side. If the form is cancelled, nothing is written and the rows stay as typed.
    if (!_sync_y_trap_card_from_widgets(index)) return show_toast(qtext(rules::Y_TRAP_POINTS_INVALID), "error");
    const json& shown = y_trap_data[static_cast<std::size_t>(index)];
    const auto answer = _ask_station_form(
        QStringLiteral("تعديل محطة trap"),
        {{"name", QStringLiteral("اسم المحطة (تيليبورتر)"), "entry", json(record_text(shown, "name")), {}},
         {"dudez_station", QStringLiteral("محطة الدودز للإيداع"), "entry", json(record_text(shown, "dudez_station")), {}},
         {"dudez_side", QStringLiteral("جهة الدودز"), "choice", json(rules::side_label_of(shown)), {RIGHT, LEFT}}});
    if (!answer) return;
    const QString name = answer_of(*answer, "name");
    if (blank(name)) return;
    if (!_y_trap_write_allowed()) return;
    // The guard compares only paths. The same file may have been reread with fewer stations while
    // the form was open, so the index is checked again and the record looked up anew; the
    // reference in shown may no longer be valid.
    if (static_cast<std::size_t>(index) >= y_trap_data.size()) return;
    json& record = y_trap_data[static_cast<std::size_t>(index)];
    // The std::string copies the trimmed text while the temporary from toStdString is still alive.
    // Unlike the name, the dudez station may end up empty.
    record["name"] = std::string(common::trim_unicode_white_space(name.toStdString()));
    record["dudez_station"] =
        std::string(common::trim_unicode_white_space(answer_of(*answer, "dudez_station").toStdString()));
    record["dudez_side"] = rules::side_of_label(answer_of(*answer, "dudez_side").toStdString());
    if (!_write_y_trap_list()) return;
    refresh_y_trap_page();
}

void TorvanekBot::delete_y_trap_station(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= y_trap_data.size()) return;
    if (!_y_trap_write_allowed()) return;
    if (!ask_confirm(QStringLiteral("تأكيد الحذف"), QStringLiteral("تحذف هذي المحطة من Y-TRAP؟"), QStringLiteral("حذف"), true)) {
        return;
    }
    if (!_y_trap_write_allowed()) return;
    // Checked again as in the edit, since erasing at or past the end would be undefined behaviour.
    if (static_cast<std::size_t>(index) >= y_trap_data.size()) return;
    y_trap_data.erase(y_trap_data.begin() + index);
    if (!_write_y_trap_list()) return;
    // Erasing moves later stations up: of 0, 1 and 2, deleting 1 makes the last one 1. The refresh
    // rebuilds the cards so that their buttons carry the new indexes.
    refresh_y_trap_page();
}

}  // namespace launcher
