// The pego stations page: the pego switches, the combined visit delay, the shared entry yaw
// and the table of json_files/pego.json with its add, edit and delete.
#include <algorithm>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "common/paths.hpp"
#include "constants/default_tables.hpp"
#include "constants/palette.hpp"
#include "pages/page_parts.hpp"
#include "pages/settings_store.hpp"
#include "pages/station_parts.hpp"
#include "pages/station_rules.hpp"
#include "platform/error_text.hpp"
#include "utilities/json_store.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/ghost_button.hpp"
#include "widgets/rounded_button.hpp"
#include "widgets/rounded_entry.hpp"
#include "widgets/scrollbar.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {

using common::json;
namespace parts = page_parts;
namespace rules = station_rules;
using namespace station_parts;

namespace {

// Each cell is laid out in its own text's direction, so a Latin name cut short ends in its
// ellipsis at its right end, not at the start of the right-to-left table's line.
class own_direction_cells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call must come first because it fills option->text, which the next line examines.
    // "pego3" and "1800" contain no right-to-left letters and are laid out left to right, while an
    // Arabic name is laid out right to left.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->direction = option->text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    }
};

// The table keeps its heading and a few rows however short the window: the page scrolls instead.
class pego_table : public QTreeWidget {
public:
    // Number of rows that the minimum height makes room for, whether or not the table has that
    // many.
    static constexpr int KEPT_ROWS = 4;
    using QTreeWidget::QTreeWidget;

    // The layout does not squeeze the table below this height, which is what makes the page's own
    // bar take over in a short window. A 30 px heading, 24 px rows and no frame give 30 + 4 * 24 =
    // 126 px. An empty table has no row to measure, so the row height is estimated from the font:
    // 16 px of text counts as 24.
    QSize minimumSizeHint() const override {
        const int row = topLevelItemCount() > 0 ? sizeHintForRow(0) : fontMetrics().height() + 8;
        const int heading = isHeaderHidden() ? 0 : header()->sizeHint().height();
        return {QTreeWidget::minimumSizeHint().width(), heading + KEPT_ROWS * row + 2 * frameWidth()};
    }
};

}  // namespace

// Loads and checks a list for the edit methods. An empty list comes back as a value, so nullopt
// stands for a failure, and the toast for it has already been shown. Callers must stop on nullopt:
// going on with an empty list would overwrite stations that merely could not be read.
std::optional<json> TorvanekBot::_read_station_list(const std::filesystem::path& path) {
    try {
        json list = load_json(path, json::array());
        // Reports a malformed list by throwing, so the rules that later change the list receive
        // one that has passed this check.
        rules::check_record_list(list, common::path_to_utf8(path));
        return list;
    } catch (const std::exception& e) {
        show_toast(parts::read_failure(e), "error");
        return std::nullopt;
    }
}

// Returns true once save_json has returned, and callers refresh the table on that alone. A
// json_store_error becomes a toast and false; other exceptions pass through to the caller.
bool TorvanekBot::_write_station_list(const std::filesystem::path& path, const json& list) {
    try {
        save_json(path, list);
        return true;
    } catch (const json_store_error& e) {
        show_toast(parts::write_failure(e), "error");
        return false;
    }
}

// ask_station_edit, when set, takes the place of the dialog and receives the same title and
// fields. The callers in this file treat an empty answer as a cancelled form and change nothing.
std::optional<dialogs::edit_answer> TorvanekBot::_ask_station_form(const QString& title,
                                                                   const std::vector<dialogs::edit_field>& fields) {
    return ask_station_edit ? ask_station_edit(title, fields) : dialogs::ask_edit(root, title, fields);
}

// Common frame for a station page: inside the given parent, or on a page from _empty_page when
// parent is null. The header is added before the scrolled column so that it stays above it and
// does not scroll away.
std::tuple<QWidget*, QScrollArea*, QWidget*> TorvanekBot::_station_page(QWidget* parent, bool show_header,
                                                                       const QString& name, const QString& canvas_name,
                                                                       const QString& title, const QString& subtitle) {
    const auto& p = palette();
    QWidget* page = parent ? parts::frame(parent, p.BG_MAIN) : _empty_page();
    page->setObjectName(name);
    if (show_header) page_header(page, title, subtitle);
    auto [canvas, body] = scrolled_column(page, canvas_name);
    return {page, canvas, body};
}

// Builds the page from top to bottom and keeps the widgets that other methods need in members. The
// table and its error label must exist before the closing refresh_pego_tree, which returns at once
// if there is no table.
QWidget* TorvanekBot::_build_pego_page(QWidget* parent, bool show_header) {
    const auto& p = palette();
    QWidget* page = parent ? parts::frame(parent, p.BG_MAIN) : _empty_page();
    page->setObjectName(QStringLiteral("pego_page"));
    if (show_header) {
        page_header(page, QStringLiteral("محطات البيغو"), QStringLiteral("أضف أو عدّل أو احذف محطات البيغو (دبل كليك للتعديل)"));
    }
    // The column scrolls once the window is too short for the cards and a few table rows, so no
    // card is squeezed below its height. The bar stands in the right margin: the cards keep their width.
    auto* column = new QWidget(page);
    column->setLayoutDirection(Qt::LeftToRight);
    auto* column_row = new QHBoxLayout(column);
    auto* page_bar = new widgets::DiscordScrollbar(column, nullptr, p.BG_MAIN);
    page_bar->setObjectName(QStringLiteral("pego_page_bar"));
    // The bar's width is taken out of the right margin: a 10 px bar leaves 22, and together they
    // fill the same 32 px as on the left. A bar wider than 32 px would make the margin negative,
    // so it stops at 0.
    column_row->setContentsMargins(32, 0, std::max(0, 32 - page_bar->w), 24);
    column_row->setSpacing(0);
    pego_scroll = new QScrollArea(column);
    pego_scroll->setObjectName(QStringLiteral("pego_scroll"));
    // Undoes, for the content, the left-to-right direction that the column needs for placing its
    // bar.
    pego_scroll->setLayoutDirection(Qt::RightToLeft);
    pego_scroll->setFrameShape(QFrame::NoFrame);
    pego_scroll->setFocusPolicy(Qt::NoFocus);
    // The body follows the viewport's size but does not go below its minimum height; beyond that
    // point it is scrolled.
    pego_scroll->setWidgetResizable(true);
    pego_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = parts::frame(nullptr, p.BG_MAIN);
    pego_scroll->setWidget(body);
    pego_scroll->viewport()->setAutoFillBackground(false);
    widgets::attach_scrollbar(pego_scroll, page_bar);
    column_row->addWidget(pego_scroll, 1);
    column_row->addWidget(page_bar);
    parts::stack_of(page)->addWidget(column, 1);
    auto* stack = parts::stack_of(body);

    // The enable card.
    auto* enable_inner = card_inner(body);
    pego_enabled_toggle = _toggle_row(enable_inner, QStringLiteral("🦖"), QStringLiteral("تفعيل مهام البيغو"), "pego_enabled",
                                      QStringLiteral("طفّيه عشان توقف كل مهام البيغو وتجرب الدودز لحالها. يسري من التشغيل الجاي."));

    // The timing card.
    auto* timing_card = new widgets::Card(body);
    timing_card->setObjectName(QStringLiteral("pego_timing_card"));
    stack->addWidget(timing_card);
    stack->addSpacing(14);
    auto* timing = parts::stack_of(timing_card);
    auto* timing_row = line_frame(timing_card, p.BG_CARD, 20, 14, 20, 6).first;
    timing_row->layout()->addWidget(
        parts::label(timing_row, QStringLiteral("⏱ توقيت البيغو"), p.ACCENT, p.BG_CARD, {"Segoe UI Semibold", 12}));
    static_cast<QHBoxLayout*>(timing_row->layout())->addStretch(1);
    timing->addWidget(timing_row);
    const bool combined = truthy(*settings_rules::stored_or_default(settings, "pego_combined"));
    // Starts with a fresh, empty holder, so a page built again does not keep the delay row of the
    // previous one. It must come before the "row" entry is stored below, since that line
    // dereferences the holder.
    pego_delay_row_holder.emplace();
    auto* combined_wrap = parts::frame(timing_card, p.BG_CARD, 20, 0, 20, 0);
    timing->addWidget(combined_wrap);
    // The lambda is passed as on_change, so a flip is saved first and the delay row is updated
    // after that.
    pego_combined_toggle =
        _toggle_row(combined_wrap, QStringLiteral("🔗"), QStringLiteral("دمج توقيت البيغو"), "pego_combined",
                    QStringLiteral("كل محطات البيغو تُزار سوا بمهمة وحدة بالتوقيت اللي تحت، والتوقيت الفردي بالجدول يُتجاهل"),
                    [this](bool value) { _set_pego_delay_row_state(value); });

    auto* delay_row = line_frame(timing_card, p.BG_CARD, 20, 0, 20, 14).first;
    delay_row->setObjectName(QStringLiteral("pego_delay_row"));
    auto* delay_line = static_cast<QHBoxLayout*>(delay_row->layout());
    (*pego_delay_row_holder)["row"] = delay_row;
    delay_line->addWidget(parts::label(delay_row, QStringLiteral("⏱ توقيت الدمج (ثانية)"), p.TEXT_MUTED, p.BG_CARD, {"Segoe UI", 9}));
    delay_line->addSpacing(8);
    delay_line->addStretch(1);
    auto delay_var = widgets::make_text_variable(settings_rules::field_text(*settings_rules::stored_or_default(settings, "pego_visit_delay")));
    // Registers the delay as a text setting, which is why its button below calls save_settings and
    // not a save of its own.
    _register_text_setting("pego_visit_delay", delay_var);
    auto* delay_save = widgets::ghost_button(delay_row, QStringLiteral("حفظ"), [this] { save_settings(); }, 8);
    delay_line->addWidget(delay_save);
    delay_line->addSpacing(8);
    auto* delay_entry = new widgets::RoundedEntry(delay_row, delay_var, 10, "center");
    delay_entry->setObjectName(QStringLiteral("pego_visit_delay"));
    delay_line->addWidget(delay_entry);
    timing->addWidget(delay_row);
    // The switch's callback serves later flips, so a switch that starts off has its state applied
    // here. The call waits until the row is in the holder and has its children.
    if (!combined) _set_pego_delay_row_state(false);

    auto* separator = line_frame(timing_card, p.BG_CARD, 20, 0, 20, 0).first;
    auto* line = new QWidget(separator);
    parts::fill(line, p.BORDER);
    line->setFixedHeight(1);
    separator->layout()->addWidget(line);
    timing->addWidget(separator);

    auto* angle_row = line_frame(timing_card, p.BG_CARD, 20, 12, 20, 12).first;
    auto* angle_line = static_cast<QHBoxLayout*>(angle_row->layout());
    angle_line->addWidget(parts::label(angle_row, QStringLiteral("🎯 زاوية دخول كل محطات البيغو"), p.ACCENT, p.BG_CARD,
                                       {"Segoe UI Semibold", 11}));
    angle_line->addSpacing(8);
    angle_line->addWidget(
        parts::label(angle_row, QStringLiteral("(فاضية = تبقى الزاوية المحفوظة)"), p.TEXT_MUTED, p.BG_CARD, {"Segoe UI", 9}));
    angle_line->addStretch(1);
    // The variable has to exist before the reload two lines down, which returns without loading
    // when it is null.
    pego_angle_var = widgets::make_text_variable();
    _bind_smart_angle_paste_single(pego_angle_var);
    _reload_pego_angle();
    // The callback captures this and not the variable, so a later profile reload fills whichever
    // angle field is current then.
    _profile_reloads.push_back([this] { _reload_pego_angle(); });
    // The yaw is not registered as a text setting like the delay, so its button goes through
    // save_everything.
    auto* angle_save = widgets::ghost_button(angle_row, QStringLiteral("حفظ"), [this] { save_everything(); }, 8);
    angle_line->addWidget(angle_save);
    angle_line->addSpacing(8);
    auto* angle_entry = new widgets::RoundedEntry(angle_row, pego_angle_var, 10, "center");
    angle_entry->setObjectName(QStringLiteral("pego_angle"));
    angle_line->addWidget(angle_entry);
    timing->addWidget(angle_row);

    // The toolbar.
    auto* toolbar = line_frame(body, p.BG_MAIN, 0, 0, 0, 0).first;
    auto* tools = static_cast<QHBoxLayout*>(toolbar->layout());
    tools->setSpacing(8);
    auto* add = new widgets::RoundedButton(toolbar, QStringLiteral("＋  إضافة بيغو"), [this] { add_pego(); }, p.ACCENT,
                                           p.ACCENT_HOVER, "white", 150, 36, {"Segoe UI Semibold", 11}, 8, p.GRADIENT_END,
                                           p.GRADIENT_END_HOVER);
    add->setObjectName(QStringLiteral("add_pego"));
    tools->addWidget(add);
    auto* edit = new widgets::RoundedButton(toolbar, QStringLiteral("تعديل"), [this] { edit_pego(); }, p.GRAY_BTN,
                                            p.GRAY_BTN_HOVER, "white", 100, 36, {"Segoe UI Semibold", 11}, 8);
    edit->setObjectName(QStringLiteral("edit_pego"));
    tools->addWidget(edit);
    auto* remove = new widgets::RoundedButton(toolbar, QStringLiteral("حذف"), [this] { delete_pego(); }, p.DANGER,
                                              p.DANGER_HOVER, "white", 100, 36, {"Segoe UI Semibold", 11}, 8);
    remove->setObjectName(QStringLiteral("delete_pego"));
    tools->addWidget(remove);
    tools->addWidget(widgets::ghost_button(toolbar, QStringLiteral("⟳ تحديث"), [this] { refresh_pego_tree(); }, 10));
    tools->addStretch(1);
    pego_search_var = widgets::make_text_variable();
    // With toolbar as the context object, Qt drops the connection when the toolbar is destroyed,
    // even if the variable lives longer. Each change of the text runs a full refresh, which reads
    // the stations file again.
    QObject::connect(pego_search_var.get(), &widgets::TextVariable::changed, toolbar, [this] { refresh_pego_tree(); });
    auto* search_wrap = parts::outlined_frame(toolbar, QStringLiteral("pego_search"), p.BG_FIELD, p.BORDER);
    auto* search_line = new QHBoxLayout(search_wrap);
    // Right to left: 4 px from the outline to the magnifier, 18 px to the entry.
    search_line->setContentsMargins(0, 2, 4, 2);
    search_line->setSpacing(0);
    search_line->addWidget(parts::label(search_wrap, QStringLiteral("🔍"), p.TEXT_MUTED, p.BG_FIELD, {"Segoe UI", 10}));
    search_line->addSpacing(18);
    search_line->addWidget(new widgets::RoundedEntry(search_wrap, pego_search_var, 22, "right"));
    tools->addWidget(search_wrap);
    stack->addWidget(toolbar);
    // The cards above the table keep their height; the table takes what is left.
    for (auto* fixed : {enable_inner->parentWidget(), static_cast<QWidget*>(timing_card), toolbar}) {
        fixed->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    stack->addSpacing(14);

    // The table card.
    auto* card = new widgets::Card(body);
    stack->addWidget(card, 1);
    auto* tree_frame = line_frame(card, p.BG_CARD, 16, 16, 16, 16).first;
    parts::stack_of(card)->addWidget(tree_frame);
    pego_tree = new pego_table(tree_frame);
    pego_tree->setObjectName(QStringLiteral("pego_tree"));
    pego_tree->setColumnCount(3);
    pego_tree->setHeaderLabels({QStringLiteral("الاسم"), QStringLiteral("التيليبورت"), QStringLiteral("التوقيت (ثانية)")});
    pego_tree->setRootIsDecorated(false);
    // Several rows can be selected, but edit and delete act on the topmost one, as
    // _selected_pego_row decides.
    pego_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The table's own bar is hidden because psb, attached at the end, scrolls it instead.
    pego_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pego_tree->header()->setDefaultAlignment(Qt::AlignCenter);
    for (int column = 0; column < 3; ++column) pego_tree->setColumnWidth(column, 220);
    pego_tree->setFrameShape(QFrame::NoFrame);  // colours, rows and headings: the shell's table style
    // A view does not take ownership of its delegate; having the table as parent is what gets the
    // delegate deleted.
    pego_tree->setItemDelegate(new own_direction_cells(pego_tree));
    // The clicked item is not passed on. edit_pego works from the selection, which the first press
    // of the double click has normally set to that row.
    QObject::connect(pego_tree, &QTreeWidget::itemDoubleClicked, pego_tree, [this] { edit_pego(); });
    auto* tree_line = static_cast<QHBoxLayout*>(tree_frame->layout());
    // The line runs right to left: the bar first, at the table's right.
    auto* psb = new widgets::DiscordScrollbar(tree_frame, nullptr, p.BG_CARD);
    psb->setObjectName(QStringLiteral("pego_tree_bar"));
    tree_line->addWidget(psb);
    tree_line->addWidget(pego_tree, 1);
    // Shares the line with the table and starts hidden. refresh_pego_tree shows one of the two at
    // a time: the table after a good read, this label after a failed one.
    pego_read_error = parts::wrapped_label(tree_frame, QString(), p.TEXT_MUTED, p.BG_CARD, FONT_LABEL, 700);
    pego_read_error->setObjectName(QStringLiteral("pego_read_error"));
    pego_read_error->hide();
    tree_line->addWidget(pego_read_error, 1, Qt::AlignCenter);
    widgets::attach_scrollbar(pego_tree, psb);

    refresh_pego_tree();
    return page;
}

// Reads the world setting from disk and then the shared yaw for the field. The two steps have
// separate handlers, so a json_store_error in the first does not keep the second from running.
void TorvanekBot::_reload_pego_angle() {
    if (!pego_angle_var) return;
    try {
        _pego_angle_world = _disk_world_singleplayer();
    } catch (const json_store_error&) {
        // Leaves the world unknown instead of keeping the one noted at an earlier reload.
        _pego_angle_world.reset();
    }
    try {
        _load_shared_angle("pego", pego_angle_var);
    } catch (const std::exception&) {
        pego_angle_var->set(QString());  // an unreadable stations file: each station keeps its yaw
    }
}

// Rebuilds the table and _pego_rows from the file, filtered by the search text. Row i of the table
// and _pego_rows[i] describe the same station, and the selection methods depend on that. Both are
// emptied before the read, so after a failure no old row can be edited or deleted. Clearing the
// table also drops the selection.
void TorvanekBot::refresh_pego_tree() {
    if (!pego_tree) return;
    pego_tree->clear();
    _pego_rows.clear();
    const std::string query = pego_search_var ? rules::search_query(pego_search_var->get().toStdString()) : std::string();
    json list;
    // Does its own reading instead of calling _read_station_list, because the reason is needed for
    // the label as well as for the toast.
    try {
        list = load_json(layout().PEGO_FILE, json::array());
        rules::check_record_list(list, common::path_to_utf8(layout().PEGO_FILE));
    } catch (const std::exception& e) {
        // The table stays empty and the reason takes its place: an empty table reads as no stations.
        const QString reason = parts::read_failure(e);
        if (pego_read_error) {
            pego_read_error->setText(reason);
            // Sized for its text, as a wrapped label made with it would be.
            const int width = std::min(QFontMetrics(pego_read_error->font()).horizontalAdvance(reason) + 4, 700);
            pego_read_error->setFixedWidth(width);
            pego_read_error->setMinimumHeight(pego_read_error->heightForWidth(width));
            pego_tree->hide();
            pego_read_error->show();
        }
        show_toast(reason, "error");
        return;
    }
    // A good read undoes what an earlier failure did, so the table returns as soon as the file can
    // be read again.
    if (pego_read_error) {
        pego_read_error->hide();
        pego_tree->show();
    }
    for (auto& row : rules::pego_rows(list, query)) {
        // Giving the table as parent appends the item as a top-level row and makes the table its
        // owner.
        auto* item = new QTreeWidgetItem(pego_tree, {qtext(row.name), qtext(row.teleporter), qtext(row.delay)});
        for (int column = 0; column < 3; ++column) item->setTextAlignment(column, Qt::AlignCenter);
        // The move comes last because the item's texts are taken from row above. Pushing in the
        // same pass keeps the indexes of both lists equal.
        _pego_rows.push_back(std::move(row));
    }
}

// Returns the selected station nearest the top, or nullopt if nothing is selected. The result is a
// copy, so it stays valid while a dialog is open, even if a refresh empties _pego_rows in the
// meantime.
std::optional<rules::pego_row> TorvanekBot::_selected_pego_row() const {
    if (!pego_tree) return std::nullopt;
    std::optional<int> top;
    // selectedItems promises no useful order, so the smallest index is searched for: with rows 4
    // and 1 selected, the result is 1.
    for (auto* item : pego_tree->selectedItems()) {
        const int index = pego_tree->indexOfTopLevelItem(item);
        if (index >= 0 && (!top || index < *top)) top = index;
    }
    // Guards the lookup in case the table and _pego_rows differ in length.
    if (!top || static_cast<std::size_t>(*top) >= _pego_rows.size()) return std::nullopt;
    return _pego_rows[static_cast<std::size_t>(*top)];
}

// Asks for a name and a delay, checks both, and only then touches the file. Each early return
// leaves the file as it was.
void TorvanekBot::add_pego() {
    const auto answer = _ask_station_form(QStringLiteral("إضافة بيغو جديد"),
                                          {{"name", QStringLiteral("الاسم"), "entry", json("pego3"), {}},
                                           {"delay", QStringLiteral("التوقيت (ثانية)"), "entry", json("1800"), {}}});
    if (!answer) return;
    // The name is handed on as typed; the search_query result below serves just to recognise a
    // blank one.
    const std::string name = answer_of(*answer, "name").toStdString();
    // A name of blanks would send the engine to a teleporter without a name.
    if (rules::search_query(name).empty()) return;
    const auto delay = rules::read_pego_delay(answer_of(*answer, "delay").toStdString());
    // A delay without seconds brings its own message, which is shown before the method gives up.
    if (!delay.seconds) return show_toast(qtext(delay.toast), "error");
    // The list is read again instead of being rebuilt from the table, which may be filtered. With
    // five stations and a search that shows two, writing back the table's rows would lose the
    // other three. Reading after the form closes also picks up changes made to the file while it
    // was open.
    const auto list = _read_station_list(layout().PEGO_FILE);
    if (!list) return;
    if (_write_station_list(layout().PEGO_FILE, rules::add_pego(*list, name, *delay.seconds))) refresh_pego_tree();
}

// Changes the teleporter and delay of the selected station; the name appears in the title but is
// not a field. The row is copied before the form opens and is handed to the rule together with the
// freshly read list.
void TorvanekBot::edit_pego() {
    const auto row = _selected_pego_row();
    if (!row) return show_toast(QStringLiteral("اختر صف عشان تعدله"), "warning");
    const auto answer = _ask_station_form(QStringLiteral("تعديل ") + qtext(row->name),
                                          {{"teleporter", QStringLiteral("التيليبورت"), "entry", json(row->teleporter), {}},
                                           {"delay", QStringLiteral("التوقيت (ثانية)"), "entry", json(row->delay), {}}});
    if (!answer) return;
    const auto delay = rules::read_pego_delay(answer_of(*answer, "delay").toStdString());
    if (!delay.seconds) return show_toast(qtext(delay.toast), "error");
    const auto list = _read_station_list(layout().PEGO_FILE);
    if (!list) return;
    // The rule returns a new list and the file is written from that, so a failed write leaves the
    // table showing what it showed before.
    const json edited = rules::edit_pego(*list, *row, answer_of(*answer, "teleporter").toStdString(), *delay.seconds);
    if (_write_station_list(layout().PEGO_FILE, edited)) refresh_pego_tree();
}

// Removes one station, even if several rows are selected; the question names the one that is
// meant.
void TorvanekBot::delete_pego() {
    const auto row = _selected_pego_row();
    if (!row) return show_toast(QStringLiteral("اختر صف عشان تحذفه"), "warning");
    // The question comes before the file is read, so a refusal costs nothing and a long wait for
    // the answer does not leave an outdated list to be written.
    if (!ask_confirm(QStringLiteral("تأكيد الحذف"), QStringLiteral("تحذف ") + qtext(row->name) + QStringLiteral("؟"),
                     QStringLiteral("حذف"), true)) {
        return;
    }
    const auto list = _read_station_list(layout().PEGO_FILE);
    if (!list) return;
    // The row tells the rule which station to drop from the full list, so stations hidden by the
    // search remain in the file.
    if (_write_station_list(layout().PEGO_FILE, rules::delete_pego(*list, *row))) refresh_pego_tree();
}

}  // namespace launcher
