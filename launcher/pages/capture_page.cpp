// The capture page (Ctrl+Shift+T): images, regions and click points of the running game at its
// window's size (at the two built-in sizes the regions and points are the engine's own).
#include <algorithm>
#include <stdexcept>

#include <QComboBox>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/paths.hpp"
#include "common/unicode.hpp"
#include "widgets/choice_box.hpp"
#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"
#include "dialogs/template_capture.hpp"
#include "pages/capture_files.hpp"
#include "pages/capture_shot.hpp"
#include "pages/list_parts.hpp"
#include "platform/error_text.hpp"
#include "platform/physical_pixels.hpp"
#include "platform/screen.hpp"
#include "startup/startup.hpp"
#include "utilities/game_window.hpp"
#include "utilities/guard.hpp"
#include "utilities/json_store.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/ghost_button.hpp"
#include "widgets/rounded_button.hpp"
#include "widgets/scrollbar.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {

namespace {

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }
QFont font(const char* family, int points, bool bold = false) {
    QFont f = to_qfont(font_spec{family, points});
    f.setBold(bold);
    return f;
}

// _on_capture_target_change recognises the second and third labels by their opening words, so a
// change to those words must be made there too. The first label is its fallback.
const char* const TARGET_LABELS[] = {"البوت الرئيسي", "إعادة الانضمام (join_sim)", "نقاط الضغط (الأزرار)"};

// The first line while both built-in sizes have their images.
const char* const WITH_BUILT_IN_IMAGES =
    "البوت مدعوم افتراضياً بس على دقتين (1080p و1440p). لو دقة شاشتك مختلفة، هذي الصفحة تخليك تلتقط صور القوالب "
    "ومكانها بنفسك عشان يشتغل البوت صح عندك.";

// The lines after the first.
const char* const EXPLANATION[] = {
    "شغّل اللعبة أول (نافذة \"Ark: Survival Ascended\")، اختار اسم القالب تحت، واضغط \"التقط لقطة الآن\" - ثم ارسم "
    "مربع حول الجزء اللي تبيه بالصورة.",
    "\"escape\" و\"escape_obscured\" (بقسم إعادة الانضمام تحت) لازمة عشان البوت يشتغل أصلاً - يتم فحصها بأول كل مهمة "
    "حتى لو ما تستخدم إعادة الانضمام التلقائي.",
    "قسم \"نقاط الضغط\" مختلف - ما فيه صورة، بس مكان ضغطة الماوس على زر أو مكان معيّن بالشاشة (زر الرجوع "
    "بالتيليبورتر، مربع البحث، إلخ).",
};

// The delete sign of a row: DANGER under the pointer, the command on a left click.
class delete_sign : public QLabel {
public:
    delete_sign(QWidget* parent, std::function<void()> command) : QLabel(QStringLiteral("🗑"), parent), command_(std::move(command)) {
        setCursor(Qt::PointingHandCursor);
        paint(launcher::palette().TEXT_MUTED);
    }
    void paint(const std::string& colour) {
        // Sets the background along with the colour because each setStyleSheet call replaces the
        // previous sheet whole.
        setStyleSheet(QStringLiteral("color: %1; background: %2;")
                          .arg(QString::fromStdString(colour), QString::fromStdString(launcher::palette().BG_CARD)));
    }

protected:
    void enterEvent(QEnterEvent*) override { paint(launcher::palette().DANGER); }
    void leaveEvent(QEvent*) override { paint(launcher::palette().TEXT_MUTED); }
    void mousePressEvent(QMouseEvent* event) override {
        // A successful delete rebuilds the list and clears the row this sign stands in, so nothing
        // here may touch the sign after the command has run.
        if (event->button() == Qt::LeftButton) guarded("deleting a capture", command_);
    }

private:
    std::function<void()> command_;
};

// The game window measured in physical pixels, as the engine measures it: the key is then the
// same on a scaled display. Only the measure runs in the scope (a window made in it would
// change its own scaling).
std::optional<std::array<platform::LONG, 4>> window_rect_in_physical_pixels() {
    const platform::physical_pixels_scope physical;
    // The call is evaluated while the scope object is still alive, and the scope ends as the
    // function returns.
    return find_ark_window_rect();
}

// No template image ships with the bot: until both built-in sizes have theirs, the first line
// says what is to be captured at which size.
QString explanation_text(const std::filesystem::path& assets_dir) {
    QStringList lines;
    const auto has_images = [&](const built_in_size& size) {
        return holds_template_images(assets_dir, std::string(size.key));
    };
    // One built-in size without images is enough to show the capture notice instead of the short
    // introduction.
    if (std::all_of(BUILT_IN_SIZES.begin(), BUILT_IN_SIZES.end(), has_images)) {
        lines << rtl(isolate_latin_runs(QString::fromUtf8(WITH_BUILT_IN_IMAGES)));
    } else {
        lines << rtl(QStringLiteral("ما فيه صور قوالب تجي مع البوت - لازم تلتقطها بنفسك بهذي الصفحة على نفس دقة اللعبة "
                                    "عندك: على ") +
                     ltr_run(QStringLiteral("1920×1080")) + QStringLiteral(" و") + ltr_run(QStringLiteral("2560×1440")) +
                     QStringLiteral(" الصور بس (مكانها جاهز بالبوت)، وعلى أي دقة ثانية الصور ومكانها."));
    }
    for (const char* line : EXPLANATION) lines << rtl(isolate_latin_runs(QString::fromUtf8(line)));
    return lines.join(QChar('\n'));
}

// The size line's value.
QString resolution_line(const std::optional<std::pair<int, int>>& res) {
    // Two places rely on this text: the size label takes a leading digit to mean a size, and the
    // show handler compares whole lines to see whether anything changed.
    return res ? resolution_display(res->first, res->second) : QStringLiteral("ما لقيت نافذة اللعبة - شغّلها أول");
}

// The game may have been started, or changed its size, while the page was out of sight: each
// showing measures the window again.
class measure_on_show : public QObject {
public:
    // The page is the QObject parent, so it deletes this filter with itself, and eventFilter can
    // recognise it through parent().
    measure_on_show(QWidget* page, std::function<void()> measure) : QObject(page), measure_(std::move(measure)) {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Show) guarded("measuring the game window for the capture page", measure_);
        // Returning false lets the page go on to handle its own show event.
        return false;
    }

private:
    std::function<void()> measure_;
};

QLabel* muted_line(QWidget* parent, const QString& line) {
    auto* out = list_parts::label(parent, line, palette().TEXT_MUTED, to_qfont(FONT_LABEL), palette().BG_CARD);
    out->setWordWrap(true);
    out->setContentsMargins(0, 10, 0, 10);
    return out;
}

}  // namespace

// Builds three cards from top to bottom: explanation and window size, the capture form, and the
// list of captures. The variables and widgets are made first and filled by the _refresh_capture_ui
// call near the end, so whatever that method touches must exist by then.
QWidget* TorvanekBot::_build_capture_page() {
    const auto& p = palette();
    QWidget* page = _empty_page();
    // Children inherit this direction unless they set their own, and a horizontal layout follows
    // it: the widget added first to a row stands at the right.
    page->setLayoutDirection(Qt::RightToLeft);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    page_header(page, QStringLiteral("التقاط القوالب"), QStringLiteral("التقط صور القوالب ومكانها عشان البوت يشتغل بأي دقة شاشة"));

    const auto area = list_parts::scroll_area(page, stack);
    capture_canvas = area.canvas;
    capture_body = area.body;

    // Explanation and the window's size.
    auto* first = new widgets::Card(capture_body);
    auto* first_rows = new QVBoxLayout(first);
    first_rows->setContentsMargins(20, 16, 20, 16);
    first_rows->setSpacing(0);
    // Starts empty; the refresh near the end of this method sets the text, which depends on the
    // images found on disk.
    capture_explanation = list_parts::label(first, QString(), p.TEXT_SECONDARY, to_qfont(FONT_LABEL), p.BG_CARD);
    capture_explanation->setWordWrap(true);
    list_parts::add_right(first_rows, capture_explanation, 760);
    first_rows->addSpacing(12);
    auto* res_row = new QHBoxLayout;
    res_row->setContentsMargins(0, 0, 0, 0);
    res_row->setSpacing(0);
    res_row->addWidget(list_parts::label(first, QStringLiteral("🖥 دقة نافذة اللعبة الحالية:"), p.ACCENT,
                                         font("Segoe UI Semibold", 11), p.BG_CARD));
    // The dash is a placeholder until the first refresh measures the window. Later changes reach
    // the label through the changed signal.
    capture_res_var = widgets::make_text_variable(QStringLiteral("\u2014"));
    auto* res_display = list_parts::label(first, capture_res_var->get(), p.TEXT_PRIMARY, font("Consolas", 10, true), p.BG_CARD);
    res_display->setObjectName(QStringLiteral("capture_res_display"));
    // The label is the connection's context object, so the connection ends with the label even if
    // the variable lives on.
    QObject::connect(capture_res_var.get(), &widgets::TextVariable::changed, res_display,
                     [res_display](const QString& value) {
                         // A size reads left to right; the no-window sentence is Arabic.
                         const bool size = !value.isEmpty() && value.front().isDigit();
                         res_display->setText(size ? ltr_run(value) : value);
                     });
    res_row->addSpacing(6);
    res_row->addWidget(res_display);
    res_row->addSpacing(8);
    res_row->addStretch(1);
    // Unlike showing the page, this button rebuilds it even when the size is unchanged, so it also
    // picks up captures changed on disk.
    res_row->addWidget(widgets::ghost_button(first, QStringLiteral("تحديث"), [this] {
        guarded("refreshing the capture page", [this] { _refresh_capture_ui(); });
    }, 8, {"Segoe UI", 10}, p.BG_CARD));
    first_rows->addLayout(res_row);
    area.rows->addWidget(first);
    area.rows->addSpacing(16);

    // The capture form.
    auto* second = new widgets::Card(capture_body);
    auto* form = new QVBoxLayout(second);
    form->setContentsMargins(20, 18, 20, 18);
    form->setSpacing(0);
    const auto field_label = [&](const QString& caption) {
        auto* out = list_parts::label(second, caption, p.TEXT_PRIMARY, to_qfont(FONT_LABEL), p.BG_CARD);
        // A width of fourteen zeros in the label's own font gives both captions the same column,
        // so the two boxes line up.
        out->setFixedWidth(QFontMetrics(out->font()).horizontalAdvance(QLatin1Char('0')) * 14);
        return out;
    };
    const QString combo_style = QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; "
                                               "border-radius: 6px; padding: 4px 8px; }")
                                    .arg(text(p.BG_FIELD), text(p.TEXT_PRIMARY), text(p.BORDER));
    auto* target_row = new QHBoxLayout;
    target_row->setContentsMargins(0, 0, 0, 0);
    target_row->addWidget(field_label(QStringLiteral("النظام")));
    target_row->addSpacing(10);
    // "main" has no branch of its own in capture_target_config; it gets the main engine's target
    // as the fallback.
    capture_target_var = widgets::make_text_variable(QStringLiteral("main"));
    capture_target_combo = new widgets::ChoiceBox(second);
    capture_target_combo->setEditable(false);
    capture_target_combo->setFont(to_qfont(FONT_LABEL));
    capture_target_combo->setMinimumContentsLength(32);
    capture_target_combo->setStyleSheet(combo_style);
    for (const char* label : TARGET_LABELS) capture_target_combo->addItem(QString::fromUtf8(label));
    capture_target_combo->setCurrentIndex(0);
    // activated fires on a choice by the user and not on setCurrentIndex, so the initial selection
    // above does not run the handler.
    QObject::connect(capture_target_combo, &QComboBox::activated, capture_target_combo, [this](int index) {
        guarded("changing the capture target",
                [this, index] { _on_capture_target_change(capture_target_combo->itemText(index)); });
    });
    target_row->addWidget(capture_target_combo);
    target_row->addStretch(1);
    form->addLayout(target_row);
    form->addSpacing(12);

    auto* name_row = new QHBoxLayout;
    name_row->setContentsMargins(0, 0, 0, 0);
    name_row->addWidget(field_label(QStringLiteral("اسم القالب")));
    name_row->addSpacing(10);
    const auto target = capture_target_config("main");
    // front() needs a target with at least one suggestion; _on_capture_target_change relies on the
    // same.
    capture_name_var = widgets::make_text_variable(text(target.suggestions.front()));
    capture_name_combo = new widgets::ChoiceBox(second);
    // Editable because a template may have a name outside the suggestions. NoInsert on the next
    // line keeps Enter from adding the typed name to the drop-down list.
    capture_name_combo->setEditable(true);
    capture_name_combo->setInsertPolicy(QComboBox::NoInsert);
    capture_name_combo->setFont(to_qfont(FONT_LABEL));
    capture_name_combo->setMinimumContentsLength(32);
    capture_name_combo->setStyleSheet(combo_style);
    for (const auto& name : target.suggestions) capture_name_combo->addItem(text(name));
    capture_name_combo->setEditText(capture_name_var->get());
    // AlignAbsolute is needed because Qt mirrors a plain AlignRight to the left in a right-to-left
    // widget.
    capture_name_combo->lineEdit()->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    // The slot holds its own shared pointer, so the variable lives at least as long as this
    // connection.
    QObject::connect(capture_name_combo, &QComboBox::editTextChanged, capture_name_var.get(),
                     [var = capture_name_var](const QString& value) { var->set(value); });
    QObject::connect(capture_name_var.get(), &widgets::TextVariable::changed, capture_name_combo,
                     [combo = capture_name_combo](const QString& value) {
                         // Typing sets the variable, whose signal comes back here with the same
                         // text. The test ends that round trip and spares a setEditText that would
                         // move the cursor to the end of the text.
                         if (combo->currentText() != value) combo->setEditText(value);
                     });
    name_row->addWidget(capture_name_combo);
    name_row->addStretch(1);
    form->addLayout(name_row);
    form->addSpacing(14);
    list_parts::add_right(form, new widgets::RoundedButton(second, QStringLiteral("📷  التقط لقطة الآن"), [this] {
        guarded("starting a capture", [this] { _start_capture(); });
    }, p.ACCENT, p.ACCENT_HOVER, "white", 200, 40));
    area.rows->addWidget(second);
    area.rows->addSpacing(16);

    // What is captured for this size.
    auto* third = new widgets::Card(capture_body);
    auto* third_rows = new QVBoxLayout(third);
    third_rows->setContentsMargins(18, 14, 18, 14);
    third_rows->setSpacing(6);
    third_rows->addWidget(list_parts::label(third, QStringLiteral("القوالب الملتقطة لهذي الدقة"), p.TEXT_MUTED,
                                            font("Segoe UI", 10, true), p.BG_CARD));
    capture_list_body = new QWidget(third);
    capture_list_body->setObjectName(QStringLiteral("capture_list"));
    capture_list_body->setStyleSheet(QStringLiteral("QWidget#capture_list { background: %1; }").arg(text(p.BG_CARD)));
    auto* list_rows = new QVBoxLayout(capture_list_body);
    list_rows->setContentsMargins(0, 0, 0, 0);
    list_rows->setSpacing(0);
    third_rows->addWidget(capture_list_body);
    third_rows->addStretch(1);
    // The stretch factor gives this card the height left over by the two above it.
    area.rows->addWidget(third, 1);

    // Runs before the show filter is installed, so the first showing already has a measured line
    // to compare with.
    _refresh_capture_ui();
    // Only a size other than the one shown rebuilds the page: its list and lines go by the size.
    new measure_on_show(page, [this] {
        // While the game stays closed both sides are the same sentence, and at an unchanged size
        // the same numbers, so neither case rebuilds the list.
        if (capture_res_var->get() != resolution_line(_current_capture_resolution())) _refresh_capture_ui();
    });
    return page;
}

std::optional<std::pair<int, int>> TorvanekBot::_current_capture_resolution() {
    const auto rect = window_rect_in_physical_pixels();
    if (!rect) return std::nullopt;
    // The rectangle is left, top, right, bottom: {100, 50, 1700, 950} gives 1600 and 900. Moving
    // the window therefore leaves the key as it was.
    return std::make_pair(static_cast<int>((*rect)[2] - (*rect)[0]), static_cast<int>((*rect)[3] - (*rect)[1]));
}

capture_target TorvanekBot::_capture_target_config() {
    // A null variable, as before the page is built, counts as the main target.
    return capture_target_config(capture_target_var ? capture_target_var->get().toStdString() : std::string("main"));
}

void TorvanekBot::_on_capture_target_change(const QString& label) {
    const QString key = label.startsWith(QStringLiteral("إعادة الانضمام")) ? QStringLiteral("joinsim")
                        : label.startsWith(QStringLiteral("نقاط الضغط"))   ? QStringLiteral("clickpoints")
                                                                            : QStringLiteral("main");
    // Has to come before _capture_target_config, which reads the key from this variable.
    capture_target_var->set(key);
    const auto target = _capture_target_config();
    // clear() and the first addItem change the text of an editable box. Blocking the signals keeps
    // those passing texts out of capture_name_var.
    capture_name_combo->blockSignals(true);
    capture_name_combo->clear();
    for (const auto& name : target.suggestions) capture_name_combo->addItem(text(name));
    capture_name_combo->blockSignals(false);
    // A name typed for the previous target is dropped here in favour of the new target's first
    // suggestion.
    capture_name_var->set(text(target.suggestions.front()));
    // Set directly as well, so the box agrees with the variable even if the variable already held
    // this name and had no change to announce.
    capture_name_combo->setEditText(capture_name_var->get());
    _refresh_capture_ui();
}

// Redraws whatever depends on the window's size or on the files. The window is measured once and
// the result handed on, so the size line and the list speak of the same size.
void TorvanekBot::_refresh_capture_ui() {
    const auto res = _current_capture_resolution();
    capture_res_var->set(resolution_line(res));
    _refresh_capture_list(res);
    // Uses the main target's image folder whichever target is selected. The dereference holds
    // because capture_target_config sets assets_dir for "main".
    capture_explanation->setText(explanation_text(*capture_target_config("main").assets_dir));
    _refresh_resolution_note();  // a save or a delete may have filled or emptied a size's folder
    // Repeated after each rebuild because the rows just made are new widgets that no earlier call
    // has seen.
    widgets::bind_mousewheel_scroll(capture_canvas, capture_body);
}

// Ends with either one muted line or one row per capture. Each reason for having no rows returns
// early with its own line: no game window, an unreadable file, or nothing captured.
void TorvanekBot::_refresh_capture_list(const std::optional<std::pair<int, int>>& res) {
    const auto& p = palette();
    // Cleared before the first return, so no rows of an earlier size or target stay behind the new
    // content.
    list_parts::clear(capture_list_body);
    auto* list = capture_list_body->layout();
    if (!res) {
        list->addWidget(muted_line(capture_list_body, QStringLiteral("شغّل اللعبة عشان تشوف القوالب الملتقطة لدقتها")));
        return;
    }
    const std::string key = resolution_key(res->first, res->second);
    const auto target = _capture_target_config();
    common::json captured = common::json::object();
    try {
        const common::json document = load_json(target.roi_file, common::json::object());
        // Thrown to the catch below in this same method, so a file of the wrong shape is reported
        // like one that cannot be read.
        if (!document.is_object()) throw std::runtime_error(common::path_to_utf8(target.roi_file) + ": the top level is not a JSON object");
        // A null value under the key is passed over and ends in the same "nothing captured" line
        // as an absent key.
        if (const auto found = document.find(key); found != document.end() && !found->is_null()) {
            if (!found->is_object())
                throw std::runtime_error(common::path_to_utf8(target.roi_file) + ": \"" + key + "\" is not a JSON object");
            // Copied out because document is destroyed at the end of the try block.
            captured = *found;
        }
    } catch (const std::exception& e) {
        // A broken capture file still lets the page build: one muted line says why.
        list->addWidget(muted_line(capture_list_body, file_read_error_text(platform::exception_text(e))));
        return;
    }
    // True for a size without a key and also for one whose last capture was deleted, since
    // remove_capture leaves the emptied object in place.
    if (captured.empty()) {
        list->addWidget(muted_line(capture_list_body, QStringLiteral("ما فيه قوالب ملتقطة بعد لهذي الدقة بهذا النظام")));
        return;
    }
    std::vector<std::string> names;
    for (const auto& [name, entry] : captured.items()) names.push_back(name);
    std::sort(names.begin(), names.end());  // UTF-8 byte order is code-point order
    for (const auto& name : names) {
        auto* row = new QWidget(capture_list_body);
        row->setObjectName(QStringLiteral("capture_row"));
        auto* across = new QHBoxLayout(row);
        across->setContentsMargins(0, 3, 0, 3);
        auto* shown = list_parts::label(row, name_run(text(name)), p.TEXT_PRIMARY, font("Consolas", 10, true), p.BG_CARD);
        shown->setObjectName(QStringLiteral("capture_name"));
        across->addWidget(shown);
        across->addStretch(1);
        // Key and name are copied into the command because these locals are gone by the time of a
        // click. The delete thus applies to the size the row was listed for, even if the game
        // window has changed since. The target is read at the click, which fits because choosing
        // another target rebuilds the list.
        auto* sign = new delete_sign(row, [this, key, name] { _delete_captured_template(key, name); });
        sign->setFont(font("Segoe UI", 11));
        sign->setObjectName(QStringLiteral("capture_delete"));
        across->addWidget(sign);
        list->addWidget(row);
    }
}

// Runs as the dialog's save callback. The toast and the refresh come before the throw, so the user
// sees the reason while the dialog stays. A refused name or a failed image shows its toast too but
// returns normally.
void TorvanekBot::_save_captured_template(const std::string& item_name, const QImage& cropped_img,
                                          const std::array<int, 4>& real_box, int orig_w, int orig_h) {
    const auto outcome = save_capture(_capture_target_config(), item_name, cropped_img, real_box, orig_w, orig_h);
    if (!outcome.toast.isEmpty()) show_toast(outcome.toast, outcome.kind);
    if (outcome.refresh()) _refresh_capture_ui();
    // The dialog stays open over a file that could not be read or written.
    if (outcome.keeps_dialog_open()) throw std::runtime_error(outcome.toast.toStdString());
}

// A successful delete carries no toast, so a message here means failure. There is no dialog to
// hold open, hence no exception as in _save_captured_template.
void TorvanekBot::_delete_captured_template(const std::string& res_key, const std::string& item_name) {
    const auto outcome = delete_capture(_capture_target_config(), res_key, item_name);
    if (!outcome.toast.isEmpty()) show_toast(outcome.toast, outcome.kind);
    if (outcome.refresh()) _refresh_capture_ui();
}

// Checks everything that can be checked without a picture, each failure ending in a toast, and
// only then grabs the screen and opens the dialog. The save itself comes later, through the
// callback.
void TorvanekBot::_start_capture() {
    if (!OPTIONAL_FACILITIES_PRESENT) {
        show_toast(QStringLiteral("مكتبة Qt ناقصة بهذا التثبيت - ما تقدر تستخدم أداة الالتقاط"), "error");
        return;
    }
    // Measured afresh instead of taken from the size line, because the window may have moved or
    // changed size since the last refresh; the grab uses this rectangle.
    const auto rect = window_rect_in_physical_pixels();
    if (!rect) {
        show_toast(QStringLiteral("ما لقيت نافذة اللعبة \"Ark: Survival Ascended\" - تأكد إنها مفتوحة"), "error");
        return;
    }
    const std::string typed = capture_name_var->get().toStdString();
    // Trimmed so that stray blanks do not become part of a file name or key; a name of nothing but
    // white space comes out empty and is refused below.
    const std::string item_name(common::trim_unicode_white_space(typed));
    if (item_name.empty()) {
        show_toast(QStringLiteral("لازم تكتب اسم للقالب"), "error");
        return;
    }
    // save_capture makes the same test, but doing it here spares the user from drawing a box for a
    // name that would be refused. Click points are exempt in both places.
    if (!_capture_target_config().is_points && leaves_icon_folder(item_name)) {
        show_toast(refused_name_text(), "error");
        return;
    }
    QImage screenshot;
    try {
        // The picture is the game's: the launcher's windows standing over it are hidden for the
        // grab. The grab in physical pixels too; no window is made or shown inside the scope.
        screenshot = grab_without_own_windows([&rect] {
            const platform::physical_pixels_scope physical;
            // The image is complete before the scope ends, and the dialog is created later,
            // outside it.
            return window_screenshot(*rect);
        });
    } catch (const std::exception& e) {
        show_toast(QStringLiteral("فشل التقاط الشاشة: ") + text(platform::exception_text(e)), "error");
        return;
    }
    // item_name is captured by value because the callback is handed to a dialog that can outlast
    // this method's locals. Text typed into the name box afterwards does not affect this capture,
    // while the target is looked up at the moment of saving.
    auto on_save = [this, item_name](const QImage& cropped, const dialogs::capture_box& real_box, int orig_w, int orig_h) {
        _save_captured_template(item_name, cropped, real_box, orig_w, orig_h);
    };
    capture_dialog = new dialogs::TemplateCaptureDialog(root, screenshot, on_save);
}

}  // namespace launcher
