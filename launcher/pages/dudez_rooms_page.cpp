// The dudez rooms tab: the visit-delay field, the toolbar with add, refresh and search, and one
// card per room of json_files/dudez.json with the room's edit and delete.
#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QScrollArea>

#include "common/paths.hpp"
#include "constants/default_tables.hpp"
#include "constants/palette.hpp"
#include "constants/settings_labels.hpp"
#include "pages/page_parts.hpp"
#include "pages/settings_store.hpp"
#include "pages/station_parts.hpp"
#include "pages/station_rules.hpp"
#include "platform/error_text.hpp"
#include "utilities/json_store.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/double_click.hpp"
#include "widgets/ghost_button.hpp"
#include "widgets/rounded_button.hpp"
#include "widgets/rounded_entry.hpp"
#include "widgets/scrollbar.hpp"
#include "widgets/seams.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {

using common::json;
namespace parts = page_parts;
namespace rules = station_rules;
using namespace station_parts;

namespace {


// Shows the stored rooms as cards and writes every change straight back to the room file.
// refresh_dudez_tree is the centre: it empties the list, reads the file, has station_rules group
// the records into rooms and builds a card for each match. It runs when the page is built, when
// the search text changes, on the refresh button and after each successful write. Add, edit and
// delete read the file again after their dialog, let station_rules work out the new list and write
// that, so no copy of the rooms is kept between calls.
constexpr const char* DEFAULT_BERRY_STATION = "DUDEZBERRYSTATION";




// A side without an entry in SIDE_LABELS_AR is returned as it is stored, so an unexpected value
// still shows on the card.
std::string side_word(const json& record) {
    const std::string side = record_text(record, "side");
    for (const auto& [key, word] : SIDE_LABELS_AR) {
        if (side == key) return std::string(word);
    }
    return side;
}


// A label as wide as this many digits of its font.
QLabel* char_wide(QLabel* label, int chars) {
    // With a digit 8 pixels wide, 7 characters give a label of 56 pixels. The font must be set
    // before this, as the width is measured once.
    label->setFixedWidth(QFontMetrics(label->font()).horizontalAdvance(QLatin1Char('0')) * chars);
    return label;
}

// A text longer than its fixed width ends in an ellipsis, the whole text on hover: a right-anchored
// label would otherwise drop a Latin name's first letters without a sign.
QLabel* elided(QLabel* label) {
    const QString text = label->text();
    // Reads the label's current width, so the fixed width has to be set first; that is why the
    // caller wraps char_wide inside this call.
    const QString shown = QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, label->width());
    // A text that fits is left alone and gets no tooltip.
    if (shown != text) {
        label->setText(shown);
        label->setToolTip(text);
    }
    return label;
}

}  // namespace

// Besides building the widgets, this sets the list frame, the canvas and the search variable that
// refresh_dudez_tree works on.
QWidget* TorvanekBot::_build_dudez_page(QWidget* parent, bool show_header) {
    const auto& p = palette();
    // Everything under the header or the tab row scrolls as one, so a short window still shows
    // whole room cards.
    auto [page, canvas, body] =
        _station_page(parent, show_header, QStringLiteral("dudez_rooms_page"), QStringLiteral("dudez_canvas"),
                      QStringLiteral("غرف الدودز"),
                      QStringLiteral("كل زوج دودز (يمين ويسار) مجمّع ببطاقة وحدة - دبل كليك على البطاقة للتعديل"));
    auto* stack = parts::stack_of(body);

    // The visit delay: title and hint from the right edge, the entry and its save from the left.
    auto* timing_card = new widgets::Card(body);
    timing_card->setObjectName(QStringLiteral("dudez_timing_card"));
    stack->addWidget(timing_card);
    stack->addSpacing(14);
    auto [timing_row, timing] = line_frame(timing_card, p.BG_CARD, 20, 14, 20, 14);
    parts::stack_of(timing_card)->addWidget(timing_row);
    timing->addWidget(
        parts::label(timing_row, QStringLiteral("⏱ توقيت زيارة الغرف"), p.ACCENT, p.BG_CARD, {"Segoe UI Semibold", 12}));
    timing->addSpacing(8);
    timing->addWidget(parts::label(timing_row, QStringLiteral("(ثانية - كل الغرف تُزار سوا بنفس الدورة)"), p.TEXT_MUTED,
                                   p.BG_CARD, {"Segoe UI", 9}));
    timing->addStretch(1);
    // The result is dereferenced at once, so the key must be found in the settings or in the
    // defaults.
    auto delay_var = widgets::make_text_variable(settings_rules::field_text(*settings_rules::stored_or_default(settings, "dudez_visit_delay")));
    _register_text_setting("dudez_visit_delay", delay_var);
    timing->addSpacing(8);
    // The delay is a setting and not part of the room file, so it has a save button of its own,
    // while room changes are written as soon as their dialog is accepted.
    auto* delay_save = widgets::ghost_button(timing_row, QStringLiteral("حفظ"), [this] { save_settings(); }, 8);
    delay_save->setObjectName(QStringLiteral("dudez_visit_delay_save"));
    timing->addWidget(delay_save);
    auto* delay_entry = new widgets::RoundedEntry(timing_row, delay_var, 10, "center");
    delay_entry->setObjectName(QStringLiteral("dudez_visit_delay"));
    timing->addWidget(delay_entry);
    timing->addSpacing(8);

    // The toolbar.
    auto [toolbar, tools] = line_frame(body, p.BG_MAIN, 0, 0, 0, 0);
    tools->addSpacing(4);
    auto* add = new widgets::RoundedButton(toolbar, QStringLiteral("＋  إضافة غرفة"), [this] { add_dudez_room(); }, p.ACCENT,
                                           p.ACCENT_HOVER, "white", 150, 38, {"Segoe UI Semibold", 11}, 8, p.GRADIENT_END,
                                           p.GRADIENT_END_HOVER);
    add->setObjectName(QStringLiteral("add_dudez_room"));
    tools->addWidget(add);
    tools->addSpacing(8);
    auto* refresh = widgets::ghost_button(toolbar, QStringLiteral("⟳ تحديث"), [this] { refresh_dudez_tree(); }, 10);
    refresh->setObjectName(QStringLiteral("refresh_dudez"));
    tools->addWidget(refresh);
    tools->addStretch(1);
    dudez_search_var = widgets::make_text_variable();
    // The toolbar is the connection's context object: when it is destroyed Qt drops the
    // connection, and a later change of the text no longer calls into this page. Each change
    // rereads the file and rebuilds the list.
    QObject::connect(dudez_search_var.get(), &widgets::TextVariable::changed, toolbar, [this] { refresh_dudez_tree(); });
    auto* search_wrap = parts::outlined_frame(toolbar, QStringLiteral("dudez_search"), p.BG_FIELD, p.BORDER);
    auto* search_line = new QHBoxLayout(search_wrap);
    search_line->setContentsMargins(4, 2, 8, 2);
    search_line->setSpacing(0);
    search_line->addWidget(parts::label(search_wrap, QStringLiteral("🔍"), p.TEXT_MUTED, p.BG_FIELD, {"Segoe UI", 10}));
    search_line->addSpacing(10);
    search_line->addWidget(new widgets::RoundedEntry(search_wrap, dudez_search_var, 22, "right"));
    tools->addWidget(search_wrap);
    tools->addSpacing(4);
    stack->addWidget(toolbar);
    stack->addSpacing(14);

    // The frame and the canvas must both be set before the refresh below, which returns without
    // doing anything if either is missing.
    dudez_list_frame = list_frame(body, QStringLiteral("dudez_list_frame"));
    dudez_canvas = canvas;
    widgets::bind_mousewheel_scroll(canvas, body);
    refresh_dudez_tree();
    return page;
}

void TorvanekBot::refresh_dudez_tree() {
    // Lets callers refresh without first checking that the tab has been built.
    if (!dudez_list_frame || !dudez_canvas) return;
    const auto& p = palette();
    // Clearing comes before reading, so a failed read leaves only its error note and no cards from
    // an earlier state.
    parts::clear_frame(dudez_list_frame);
    auto* list_stack = parts::stack_of(dudez_list_frame);
    json data;
    try {
        data = load_json(layout().DUDEZ_FILE, json::array());
        // The file can hold valid JSON of the wrong shape. That has to stop here, in the same
        // handler as a failed read, because the loop below indexes the data by record position.
        rules::check_record_list(data, common::path_to_utf8(layout().DUDEZ_FILE));
    } catch (const std::exception& e) {
        // The list stays empty and says why; nothing is written until the file reads again.
        const QString reason = parts::read_failure(e);
        auto* note = parts::wrapped_label(dudez_list_frame, reason, p.TEXT_MUTED, p.BG_MAIN, FONT_LABEL, 700);
        note->setObjectName(QStringLiteral("dudez_read_error"));
        list_stack->addSpacing(40);
        list_stack->addWidget(note, 0, Qt::AlignHCenter);
        show_toast(reason, "error");
        return;
    }
    const std::string query = dudez_search_var ? rules::search_query(dudez_search_var->get().toStdString()) : std::string();
    int shown = 0;
    // Rooms are numbered over the whole file before the search is applied. If only the third of
    // three rooms matches, its card still says 3.
    for (const auto& room : rules::dudez_rooms(data)) {
        if (!rules::room_matches(data, room, query)) continue;  // its number stays used
        json entries = json::array();
        // Copies just this room's records, in the order of its positions, so the card does not
        // depend on the full list.
        for (const std::size_t position : room.positions) entries.push_back(data[position]);
        _build_dudez_pair_card(dudez_list_frame, room.number, room.teleporter, entries);
        ++shown;
    }
    // Also reached when the file holds no rooms at all. A read error has returned earlier, so the
    // two notes do not appear together.
    if (shown == 0) {
        auto* none = parts::label(dudez_list_frame, QStringLiteral("ما فيه نتائج مطابقة"), p.TEXT_MUTED, p.BG_MAIN, FONT_LABEL);
        none->setObjectName(QStringLiteral("dudez_no_match"));
        list_stack->addSpacing(40);
        list_stack->addWidget(none, 0, Qt::AlignHCenter);
        list_stack->addSpacing(40);
    }
    // The cards are new after every refresh, and the binding made when the page was built came
    // before they existed, so it is repeated for the list.
    widgets::bind_mousewheel_scroll(dudez_canvas, dudez_list_frame);
}

// The buttons carry the teleporter's name and not the room number or record positions. Both of
// those can shift when the file changes, while the name is what edit and delete search by.
void TorvanekBot::_build_dudez_pair_card(QWidget* parent, int room_number, const std::string& teleporter,
                                         const json& entries) {
    const auto& p = palette();
    auto* card = new widgets::Card(parent);
    card->setObjectName(QStringLiteral("dudez_room_card"));
    auto* outer = parts::stack_of(parent);
    outer->addWidget(card);
    outer->addSpacing(10);
    auto* stack = parts::stack_of(card);
    // Copied into each button's callback, since this local is gone once the card is built.
    const auto later = [this](std::function<void()> action) { _after_room_event(std::move(action)); };

    auto [header, head] = line_frame(card, p.BG_CARD, 16, 14, 16, 8);
    stack->addWidget(header);
    auto* title_wrap = new QWidget(header);
    title_wrap->setObjectName(QStringLiteral("title_wrap"));
    parts::fill(title_wrap, p.BG_CARD);
    auto* title_line = new QHBoxLayout(title_wrap);
    title_line->setContentsMargins(0, 0, 0, 0);
    title_line->setSpacing(0);
    auto* title = parts::label(title_wrap, QStringLiteral("غرفة ") + QString::number(room_number), p.TEXT_PRIMARY, p.BG_CARD,
                               {"Segoe UI Semibold", 14});
    title->setObjectName(QStringLiteral("room_title"));
    title_line->addWidget(title);
    auto* tp = parts::label(title_wrap, qtext(teleporter), p.ACCENT, p.BG_CARD, {"Consolas", 10});
    tp->setObjectName(QStringLiteral("room_teleporter"));
    tp->setContentsMargins(8, 0, 8, 0);
    title_line->addWidget(tp);
    head->addWidget(title_wrap);
    head->addStretch(1);
    auto* btn_row = new QWidget(header);
    parts::fill(btn_row, p.BG_CARD);
    auto* buttons = new QHBoxLayout(btn_row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    auto* edit = widgets::ghost_button(btn_row, QStringLiteral("تعديل"), [later, this, teleporter] {
        later([this, teleporter] { edit_dudez_room(teleporter); });
    }, 8, {"Segoe UI", 10}, p.BG_CARD);
    edit->setObjectName(QStringLiteral("edit_room"));
    buttons->addWidget(edit);
    auto* remove = widgets::ghost_button(btn_row, QStringLiteral("حذف"), [later, this, teleporter] {
        later([this, teleporter] { delete_dudez_room(teleporter); });
    }, 8, {"Segoe UI", 10}, p.BG_CARD);
    remove->setObjectName(QStringLiteral("delete_room"));
    buttons->addWidget(remove);
    head->addWidget(btn_row);

    auto [divider, divider_line] = line_frame(card, p.BG_CARD, 16, 0, 16, 0);
    auto* rule = new QWidget(divider);
    rule->setFixedHeight(1);
    parts::fill(rule, p.BORDER);
    divider_line->addWidget(rule);
    stack->addWidget(divider);

    auto* rows_wrap = parts::frame(card, p.BG_CARD, 16, 8, 16, 14);
    rows_wrap->setObjectName(QStringLiteral("rows_wrap"));
    stack->addWidget(rows_wrap);
    // The positions here count within entries, not within the file. A room stored at file
    // positions 4 and 5 arrives as entries 0 and 1, so the room is rebuilt with positions 0 and 1.
    rules::dudez_room room{teleporter, room_number, {}};
    for (std::size_t i = 0; i < entries.size(); ++i) room.positions.push_back(i);
    // room_rows decides which records become rows and in what order; the loop takes them as given.
    for (const std::size_t position : rules::room_rows(entries, room)) {
        const json& record = entries[position];
        auto [row, line] = line_frame(rows_wrap, p.BG_CARD, 0, 3, 0, 3);
        row->setObjectName(QStringLiteral("room_row"));
        // A fixed width for the side makes the names start at the same place in every row.
        auto* side = char_wide(parts::label(row, qtext(side_word(record)), p.ACCENT, p.BG_CARD, {"Segoe UI Semibold", 10}), 7);
        side->setObjectName(QStringLiteral("row_side"));
        line->addWidget(side);
        line->addSpacing(10);
        auto* name =
            elided(char_wide(parts::label(row, qtext(record_text(record, "name")), p.TEXT_PRIMARY, p.BG_CARD, FONT_LABEL), 12));
        name->setObjectName(QStringLiteral("row_name"));
        line->addWidget(name);
        auto* berry = parts::label(row, qtext(record_text(record, "berry_station")), p.TEXT_MUTED, p.BG_CARD, FONT_LABEL);
        berry->setObjectName(QStringLiteral("row_berry"));
        // Takes the width left over in the row, so unlike the name it has no fixed size and is not
        // shortened.
        line->addWidget(berry, 1);
        parts::stack_of(rows_wrap)->addWidget(row);
    }

    // Opens the same dialog as the edit button, by the same postponed route.
    widgets::bind_double_click(card, [later, this, teleporter] {
        later([this, teleporter] { edit_dudez_room(teleporter); });
    });
}

// Runs the action from a zero-delay timer, after the current mouse event has been dealt with. Edit
// and delete end in a refresh that clears the list, and doing that directly would remove the card
// and its button while their own event handler is still running. The timer is made on first use
// and then kept.
void TorvanekBot::_after_room_event(std::function<void()> action) {
    if (!_room_action_job) _room_action_job = std::make_unique<widgets::one_shot_timer>(root, "dudez room action");
    _room_action_job->start(0, std::move(action));
}

void TorvanekBot::add_dudez_room() {
    const auto answer = _ask_station_form(
        QStringLiteral("إضافة غرفة جديدة"),
        {{"teleporter", QStringLiteral("التيليبورت"), "entry", json("DUDEZPAIR009"), {}},
         {"berry_station", QStringLiteral("الفولت"), "entry", json(DEFAULT_BERRY_STATION), {}}});
    // A cancelled form or an empty teleporter name ends the call with the file untouched.
    if (!answer) return;
    const std::string teleporter = answer_of(*answer, "teleporter").toStdString();
    if (teleporter.empty()) return;
    const std::string berry_station = answer_of(*answer, "berry_station").toStdString();
    // Read after the form closes, so the new room is added to the file's present contents and not
    // to a list that went stale while the form was open.
    const auto list = _read_station_list(layout().DUDEZ_FILE);
    if (!list) return;
    // The cards are rebuilt only after a successful write; otherwise they go on showing the
    // earlier state.
    if (_write_station_list(layout().DUDEZ_FILE, rules::add_dudez_room(*list, teleporter, berry_station))) {
        refresh_dudez_tree();
    }
}

// Takes the name by value, so it stays valid while the dialog is open and through the refresh that
// removes the card it came from.
void TorvanekBot::edit_dudez_room(std::string teleporter) {
    const auto before = _read_station_list(layout().DUDEZ_FILE);
    if (!before) return;
    // Checked before the form opens, since a card can outlive its room if the file has changed
    // since the last refresh.
    const bool found = std::any_of(before->begin(), before->end(),
                                   [&](const json& record) { return rules::teleporter_of(record) == teleporter; });
    if (!found) return show_toast(QStringLiteral("ما لقيت الغرفة"), "error");
    const auto answer = _ask_station_form(
        QStringLiteral("تعديل ") + qtext(teleporter),
        {{"teleporter", QStringLiteral("التيليبورت"), "entry", json(teleporter), {}},
         {"berry_station", QStringLiteral("الفولت"), "entry", json(rules::room_berry_station(*before, teleporter)), {}}});
    if (!answer) return;
    // The engine's /add_dudez may have written meanwhile: the change goes onto the file as it is now.
    const auto list = _read_station_list(layout().DUDEZ_FILE);
    if (!list) return;
    // The old name finds the records and the answers supply the new values, so a room can be
    // renamed in the same step.
    const auto edited = rules::edit_dudez_room(*list, teleporter, answer_of(*answer, "teleporter").toStdString(),
                                               answer_of(*answer, "berry_station").toStdString());
    // The room was there when the form opened but can have gone from the file since; in that case
    // nothing is written.
    if (!edited) return show_toast(QStringLiteral("ما لقيت الغرفة"), "error");
    if (_write_station_list(layout().DUDEZ_FILE, *edited)) refresh_dudez_tree();
}

// Works on the teleporter as a whole, as the question to the user says, and not on one side of the
// room. The file is read only after the user agrees, so the deletion applies to its current
// contents.
void TorvanekBot::delete_dudez_room(std::string teleporter) {
    if (!ask_confirm(QStringLiteral("تأكيد الحذف"), QStringLiteral("تحذف كل جهات ") + qtext(teleporter) + QStringLiteral("؟"),
                     QStringLiteral("حذف"), true)) {
        return;
    }
    const auto list = _read_station_list(layout().DUDEZ_FILE);
    if (!list) return;
    if (_write_station_list(layout().DUDEZ_FILE, rules::delete_dudez_room(*list, teleporter))) refresh_dudez_tree();
}

}  // namespace launcher
