// The templates page: the library of the game's building-template exports, moved to and from
// the game through the clipboard.
#include <cerrno>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include "common/json_store.hpp"
#include "common/paths.hpp"
#include "common/unicode.hpp"
#include "constants/folder_layout.hpp"
#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"
#include "pages/list_parts.hpp"
#include "pages/template_library.hpp"
#include "platform/clipboard.hpp"
#include "platform/error_text.hpp"
#include "platform/files.hpp"
#include "rendering/imaging.hpp"
#include "utilities/guard.hpp"
#include "utilities/path_text.hpp"
#include "utilities/resources.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/ghost_button.hpp"
#include "widgets/rounded_button.hpp"
#include "widgets/scrollbar.hpp"
#include "widgets/seams.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {

namespace fs = std::filesystem;

namespace {

// Lays out the page once as a header, an instructions card and a container for the template cards,
// then carries out adding, copying and deleting. The cards are never patched in place: adding and
// deleting change the folder on disk and then call refresh_templates_list, which empties
// templates_list_body and fills it again from the folder. That refresh needs templates_canvas,
// templates_body and templates_list_body, so the build sets all three before its first call. File
// failures travel as "path: reason" text, which path_failure splits so that each half keeps its
// own reading direction.
QString text(const std::string& utf8) { return QString::fromStdString(utf8); }
QString quoted(const common::json& name) { return QStringLiteral("\"") + text(json_text(name)) + QStringLiteral("\""); }
QFont font(const char* family, int points, bool bold = false) {
    QFont f = to_qfont(font_spec{family, points});
    f.setBold(bold);
    return f;
}
// Wraps a plain errno number such as ENOENT or EISDIR for platform::error_text. The generic
// category is the one that holds errno values; on Windows the system category would read the same
// number as a different, Win32 error.
std::string error_text(int error) { return platform::error_text(std::error_code(error, std::generic_category())); }

// A failure's "<path>: <reason>" after its lead: the path one left-to-right stretch whatever
// its folders' script, the reason in its own.
QString path_failure(const QString& lead, const std::string& message, std::initializer_list<fs::path> paths) {
    // The match includes the ": " after the path, so a folder is not mistaken for a file inside
    // it. With the candidates "D:/t" and "D:/t/a.txt", the message "D:/t/a.txt: denied" does not
    // start with "D:/t: " and falls through to the second.
    for (const fs::path& path : paths) {
        const std::string named = common::path_to_utf8(path) + ": ";
        // The prefix "D:/t: " has 6 characters: the first 4 are the path, shown left to right, and
        // the reason starts at position 6.
        if (message.starts_with(named))
            return lead + ltr_run(text(named.substr(0, named.size() - 2))) + QStringLiteral(": ") +
                   name_run(text(message.substr(named.size())));
    }
    // A message that starts with none of the paths is still shown whole, as one left-to-right
    // stretch.
    return lead + ltr_run(text(message));
}

// Runs on every resize of the watched widget.
class resize_watch : public QObject {
public:
    // The parent owns the filter through Qt, so a watch created with the watched widget as its
    // parent lives exactly as long as that widget and needs no delete.
    resize_watch(QObject* parent, std::function<void()> on_resize) : QObject(parent), on_resize_(std::move(on_resize)) {}
    // Returns false for every event, so the widget still receives its resize; returning true would
    // swallow it.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) guarded("fitting the subtitle", on_resize_);
        return false;
    }

private:
    std::function<void()> on_resize_;
};

// The size line with the creator's name kept in its own reading order.
QString meta_display(const TemplateItem& item) {
    // The creator is blanked in a copy, because the item itself is const, and the name is put back
    // in front afterwards as its own run. A name in another script then cannot reorder the sizes
    // beside it.
    TemplateItem without = item;
    without.creator = "";
    const QString meta = text(template_meta_line(without));
    if (!shown_on_card(item.creator)) return meta;
    return QStringLiteral("المنشئ: ") + name_run(text(json_text(item.creator))) + QStringLiteral(" · ") + meta;
}

// The kinds line with each pair kept in its own reading order, the first pair at the right.
QString kinds_display(const TemplateItem& item) {
    QStringList pairs;
    // A kind "Wall" with a count of 12 becomes the run "Wall ×12". Only the pairs are isolated
    // here; the direction of the whole line comes from the rtl() call around this function's
    // result in _fill_templates_list.
    for (const auto& [kind, count] : item.top) pairs << ltr_run(text(kind) + QStringLiteral(" ×") + QString::number(count));
    return pairs.join(QStringLiteral("، "));
}

const char* const INSTRUCTIONS[] = {
    "كيف تستخدم قالب من هنا:",
    "الخطوة الأولى: اضغط زر «نسخ للحافظة» على القالب اللي تبيه.",
    "الخطوة الثانية: باللعبة افتح أداة القوالب ثم اضغط زر IMPORT.",
    "الخطوة الثالثة: اختر القالب من القائمة ثم اضغط زر PLACE.",
    "",
    "ولإضافة قالب جديد: باللعبة اختر القالب ثم اضغط زر EXPORT،",
    "بعدها ارجع هنا واضغط «إضافة قالب من الحافظة».",
};

}  // namespace

// The order matters at the end: the list container and its layout must exist before
// refresh_templates_list runs. The page's widgets hang on their Qt parents, so none is deleted by
// hand.
QWidget* TorvanekBot::_build_templates_page() {
    const auto& p = palette();
    QWidget* page = _empty_page();
    // Right to left also mirrors the horizontal layouts below, so the widget added first stands at
    // the right: the title there, the icon at the left end.
    page->setLayoutDirection(Qt::RightToLeft);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* header = new QWidget(page);
    auto* across = new QHBoxLayout(header);
    across->setContentsMargins(32, 28, 32, 18);
    across->setSpacing(0);
    auto* title_block = new QWidget(header);
    auto* rows = new QVBoxLayout(title_block);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    across->addWidget(title_block, 1);  // right side, all remaining width
    // The icon is optional. Without it the header simply has no picture and the title block takes
    // the full width.
    if (auto icon = _load_template_hammer_icon()) {
        _template_hammer_icon = *icon;
        auto* picture = new QLabel(header);
        picture->setPixmap(QPixmap::fromImage(*icon));
        picture->setStyleSheet(QStringLiteral("background: %1;").arg(text(p.BG_MAIN)));
        across->addSpacing(6);
        across->addWidget(picture, 0, Qt::AlignTop);
    }
    rows->addWidget(list_parts::label(title_block, QStringLiteral("قوالب البناء"), p.TEXT_PRIMARY, to_qfont(FONT_TITLE),
                                      p.BG_MAIN));
    rows->addSpacing(4);

    // A text edit made to behave like a label: no frame, focus, selection or scroll bars. It can
    // colour parts of one wrapped line separately, but with the bars off any text taller than the
    // box is out of sight, so _fit_subtitle_height has to keep the height right.
    auto* subtitle = new QTextEdit(title_block);
    templates_subtitle = subtitle;
    subtitle->setFrameShape(QFrame::NoFrame);
    subtitle->setFont(to_qfont(FONT_SUBTITLE));
    subtitle->setFocusPolicy(Qt::NoFocus);
    subtitle->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    subtitle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    subtitle->setLineWrapMode(QTextEdit::WidgetWidth);
    subtitle->setWordWrapMode(QTextOption::WordWrap);
    subtitle->viewport()->setCursor(Qt::ArrowCursor);
    // With no document margin the laid-out height is that of the text alone, which is what the fit
    // measures.
    subtitle->document()->setDocumentMargin(0);
    subtitle->setStyleSheet(QStringLiteral("QTextEdit { background: %1; color: %2; border: none; }")
                                .arg(text(p.BG_MAIN), text(p.TEXT_MUTED)));
    QTextOption option = subtitle->document()->defaultTextOption();
    // AlignAbsolute is needed because Qt mirrors a plain AlignRight to the left in right-to-left
    // text.
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    option.setTextDirection(Qt::RightToLeft);
    // defaultTextOption() returned a copy, so the changes take effect only through this call.
    subtitle->document()->setDefaultTextOption(option);
    QTextCursor cursor(subtitle->document());
    QTextCharFormat plain;
    plain.setForeground(QColor(text(p.TEXT_MUTED)));
    QTextCharFormat hilite;
    hilite.setForeground(QColor(text(p.DANGER)));
    // U+202B opens a right-to-left embedding and the U+202C inserted after the segments closes it.
    // Between them the English names keep their places in the Arabic sentence; the two marks must
    // stay paired.
    cursor.insertText(QString(QChar(0x202B)), plain);
    // Segments stand in reading order, and the flag picks the highlight colour. The spaces between
    // parts belong to the plain segments, so dropping or trimming one would join the words around
    // it.
    const std::pair<const char*, bool> segments[] = {{"⚠", true},
                                                     {" هذي الأداة ", false},
                                                     {"Template Hammer", true},
                                                     {" موجودة باللعبة فقط لمالكي إضافة ", false},
                                                     {"Lost Colony", true}};
    for (const auto& [segment, lit] : segments) cursor.insertText(QString::fromUtf8(segment), lit ? hilite : plain);
    cursor.insertText(QString(QChar(0x202C)), plain);
    subtitle->setReadOnly(true);
    subtitle->setTextInteractionFlags(Qt::NoTextInteraction);
    // A provisional height of one line. How many lines the text wraps to is known only once the
    // widget has its width, and the two fits set up below correct it then.
    subtitle->setFixedHeight(subtitle->fontMetrics().lineSpacing());
    rows->addWidget(subtitle);
    stack->addWidget(header);
    // The number of lines depends on the width, so each resize fits the height again. The delayed
    // fit that follows does not depend on a resize event arriving.
    subtitle->installEventFilter(new resize_watch(subtitle, [this] { _fit_subtitle_height(); }));
    _subtitle_fit_job = std::make_unique<widgets::one_shot_timer>(subtitle, "fitting the subtitle");
    _subtitle_fit_job->start(50, [this] { _fit_subtitle_height(); });

    const auto area = list_parts::scroll_area(page, stack);
    templates_canvas = area.canvas;
    templates_body = area.body;

    auto* card = new widgets::Card(templates_body);
    auto* card_rows = new QVBoxLayout(card);
    card_rows->setContentsMargins(20, 16, 20, 16);
    card_rows->setSpacing(0);
    QStringList lines;
    // Each line goes through rtl() separately before joining, because a line break starts a new
    // paragraph for text direction and a mark around the whole text would not carry over.
    for (const char* line : INSTRUCTIONS) lines << rtl(QString::fromUtf8(line));
    auto* instructions = list_parts::label(card, lines.join(QChar('\n')), p.TEXT_SECONDARY, to_qfont(FONT_LABEL), p.BG_CARD);
    instructions->setWordWrap(true);
    list_parts::add_right(card_rows, instructions, 760);
    card_rows->addSpacing(14);
    auto* add = new widgets::RoundedButton(card, QStringLiteral("➕  إضافة قالب من الحافظة"),
                                           [this] { guarded("adding a template", [this] { add_template_from_clipboard(); }); },
                                           p.ACCENT, p.ACCENT_HOVER, "white", 240, 40);
    list_parts::add_right(card_rows, add);
    area.rows->addWidget(card);
    area.rows->addSpacing(16);

    // The cards get a container of their own so a refresh can clear them without touching the
    // instructions card above. Its layout must stay a QVBoxLayout, since _fill_templates_list
    // casts to that type.
    templates_list_body = new QWidget(templates_body);
    auto* list_rows = new QVBoxLayout(templates_list_body);
    list_rows->setContentsMargins(0, 0, 0, 0);
    list_rows->setSpacing(0);
    area.rows->addWidget(templates_list_body);
    // The stretch takes up spare height, so a short list stays at the top instead of spreading
    // out.
    area.rows->addStretch(1);

    refresh_templates_list();
    return page;
}

// Only a successful load is cached. A missing or unreadable picture gives nullopt and is tried
// again at the next call.
std::optional<QImage> TorvanekBot::_load_template_hammer_icon() {
    if (_template_hammer_icon_cache) return _template_hammer_icon_cache;
    if (!imaging::image_library_available()) return std::nullopt;
    const fs::path file = resource_path("template_hammer.png");
    std::error_code ec;
    // The overload with an error code reports a path that cannot be examined as false instead of
    // throwing, so a lost icon does not stop the page from being built.
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    QImage icon(qt_text(file));
    if (icon.isNull()) return std::nullopt;  // unreadable or not an image: no icon
    _template_hammer_icon_cache = icon.convertToFormat(QImage::Format_RGBA8888);
    return _template_hammer_icon_cache;
}

// Called by the resize watch and by the delayed timer. It wraps the document at the widget's inner
// width and then takes the height that the layout reports.
void TorvanekBot::_fit_subtitle_height() {
    if (templates_subtitle == nullptr) return;
    QTextDocument* document = templates_subtitle->document();
    // The width must be set first, since the document's height follows from where its lines wrap.
    document->setTextWidth(templates_subtitle->contentsRect().width());
    // The laid-out height, not lines times the widget font's line: the Arabic comes from a
    // fallback font with taller lines, and a box short of them scrolls its first line's top away.
    const int needed = static_cast<int>(std::ceil(document->documentLayout()->documentSize().height()));
    // Setting the height raises another resize event, which comes back here through the watch. The
    // second pass finds the height already equal and stops, so the comparison is what ends the
    // loop. A height of zero is ignored so that the box does not collapse.
    if (needed > 0 && needed != templates_subtitle->height()) templates_subtitle->setFixedHeight(needed);
}

std::vector<TemplateItem> TorvanekBot::_load_templates() { return load_templates(layout().TEMPLATES_DIR); }

// Rebuilds the list from disk and may be called at any time after the page is built. A standard
// exception from the loading or filling becomes a line in the list rather than reaching the
// caller.
void TorvanekBot::refresh_templates_list() {
    list_parts::clear(templates_list_body);
    try {
        // This can throw after some cards have been added, which is why the handler clears the
        // container a second time before it writes its line.
        _fill_templates_list();
    } catch (const std::exception& e) {
        // A folder that cannot be listed still lets the page build: one muted line says why.
        list_parts::clear(templates_list_body);
        const QString why = path_failure(QStringLiteral("ما قدرت أقرأ الملف: "), platform::exception_text(e),
                                         {layout().TEMPLATES_DIR});
        auto* line =
            list_parts::label(templates_list_body, why, palette().TEXT_MUTED, to_qfont(FONT_LABEL), palette().BG_MAIN);
        line->setWordWrap(true);
        templates_list_body->layout()->addWidget(line);
    }
    // Runs after success and failure alike, because the widgets just created did not exist at the
    // previous binding.
    widgets::bind_mousewheel_scroll(templates_canvas, templates_body);
}

// Leaves exceptions to refresh_templates_list. The items are loaded before any widget is made, so
// a folder that cannot be read fails with the container still empty.
void TorvanekBot::_fill_templates_list() {
    const auto& p = palette();
    const auto items = _load_templates();
    auto* list = templates_list_body->layout();
    if (items.empty()) {
        auto* none = list_parts::label(templates_list_body, QStringLiteral("ما فيه قوالب محفوظة بعد"), p.TEXT_MUTED,
                                       to_qfont(FONT_LABEL), p.BG_MAIN);
        none->setAlignment(Qt::AlignCenter);
        none->setContentsMargins(0, 20, 0, 20);
        list->addWidget(none);
        return;
    }
    for (const auto& item : items) {
        auto* card = new widgets::Card(templates_list_body);
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(20, 14, 20, 14);
        inner->setSpacing(0);
        inner->addWidget(list_parts::label(card, QStringLiteral("📦 ") + name_run(text(json_text(item.name))), p.ACCENT,
                                           font("Segoe UI Semibold", 13), p.BG_CARD));
        inner->addSpacing(4);
        inner->addWidget(list_parts::label(card, rtl(meta_display(item)), p.TEXT_MUTED, to_qfont(FONT_LABEL), p.BG_CARD));
        // The kinds and the description bring their own spacing with them, so a template without
        // them leaves no gap on its card.
        if (!item.top.empty()) {
            auto* kinds = list_parts::label(card, rtl(kinds_display(item)), p.TEXT_SECONDARY,
                                            font("Segoe UI", 10), p.BG_CARD);
            kinds->setWordWrap(true);
            inner->addSpacing(2);
            list_parts::add_right(inner, kinds, 700);
        }
        if (shown_on_card(item.description)) {
            auto* description = list_parts::label(card, text(json_text(item.description)), p.TEXT_SECONDARY,
                                                  to_qfont(FONT_LABEL), p.BG_CARD);
            description->setWordWrap(true);
            inner->addSpacing(2);
            list_parts::add_right(inner, description, 700);
        }
        inner->addSpacing(12);
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        // The path and the name are copied for the button handlers. The items vector ends with
        // this function, while the buttons are clicked long after it.
        const fs::path path = item.path;
        const common::json name = item.name;
        buttons->addWidget(new widgets::RoundedButton(
            card, QStringLiteral("📋  نسخ للحافظة"),
            [this, path, name] { guarded("copying a template", [&] { copy_template(path, name); }); }, p.ACCENT,
            p.ACCENT_HOVER, "white", 170, 36, {"Segoe UI Semibold", 11}, 8, p.GRADIENT_END, p.GRADIENT_END_HOVER));
        buttons->addStretch(1);
        buttons->addWidget(widgets::ghost_button(card, QStringLiteral("🗑 حذف"), [this, path, name] {
            guarded("deleting a template", [&] { delete_template(path, name); });
        }, 10));
        inner->addLayout(buttons);
        list->addWidget(card);
        // layout() returns the base type, which has no addSpacing. The cast holds because the page
        // build gives this container a QVBoxLayout.
        static_cast<QVBoxLayout*>(list)->addSpacing(12);
    }
}

// Takes the clipboard text, checks that it parses as an export, asks before replacing, writes the
// file and rebuilds the list. Each early return leaves the cards as they were.
void TorvanekBot::add_template_from_clipboard() {
    const auto clip = platform::get_clipboard_text();
    // A clipboard without text and a text that read_export rejects both end as nullopt, so one
    // message covers the two.
    const auto export_ = clip ? read_export(*clip) : std::nullopt;
    if (!export_) {
        show_toast(QStringLiteral("الحافظة ما فيها قالب صالح - باللعبة اضغط EXPORT على القالب أول"), "error");
        return;
    }
    const fs::path folder = layout().TEMPLATES_DIR;
    const fs::path path = folder / common::path_from_utf8(export_->file_name);
    const QString name = QStringLiteral("\"") + text(export_->name) + QStringLiteral("\"");
    std::error_code ec;
    // symlink_status looks at the entry itself and not at a link's target, so a link whose target
    // is gone still counts as a taken name and the question is asked.
    if (fs::exists(fs::symlink_status(path, ec))) {
        if (!ask_confirm(QStringLiteral("قالب بنفس الاسم"),
                         QStringLiteral("فيه قالب محفوظ باسم ") + name + QStringLiteral(" - تبي تستبدله؟"),
                         QStringLiteral("استبدال"), true)) {
            return;
        }
    }
    try {
        // The refusal comes back as an error code and is thrown with the folder's path as its
        // text, so it reaches the same handler and message as a failed write.
        if (const auto refused = platform::make_folders(folder)) {
            throw std::system_error(refused, common::path_to_utf8(folder));
        }
        common::write_text_atomically(path, to_crlf(*clip));
    } catch (const std::exception& e) {
        // Both paths are offered because either step may have failed: creating the folder or
        // writing the file.
        show_toast(path_failure(QStringLiteral("ما قدرت أحفظ القالب: "), platform::exception_text(e), {folder, path}),
                   "error");
        return;
    }
    refresh_templates_list();
    show_toast(QStringLiteral("انحفظ القالب ") + name + QStringLiteral(" (") + QString::number(export_->entries) +
                   QStringLiteral(" عنصر)"),
               "success");
}

// Collects one failure text through several checks and touches the clipboard only when it is still
// empty, so a file that cannot be used leaves the user's clipboard alone.
void TorvanekBot::copy_template(const fs::path& path, const common::json& name) {
    // Binary mode hands over the line endings as stored; from_text_mode deals with them just
    // before the text goes to the clipboard.
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    std::string failure;
    if (!in) {
        failure = common::path_to_utf8(path) + ": " + error_text(errno);
    } else {
        std::ostringstream read;
        read << in.rdbuf();
        bytes = read.str();
        // Each check below runs only while no failure is recorded, so the first reason found is
        // the one shown.
        if (in.bad()) failure = common::path_to_utf8(path) + ": " + error_text(errno);
        std::error_code ec;
        // Some systems let a directory be opened as a stream that yields no data, so it is ruled
        // out by name instead of passing as an empty template.
        if (failure.empty() && fs::is_directory(path, ec)) failure = common::path_to_utf8(path) + ": " + error_text(EISDIR);
        if (failure.empty() && common::first_invalid_utf8(bytes)) failure = common::path_to_utf8(path) + ": not UTF-8 text";
    }
    if (!failure.empty()) {
        show_toast(path_failure(QStringLiteral("ما قدرت أقرأ القالب: "), failure, {path}), "error");
        return;
    }
    platform::empty_clipboard();
    platform::set_clipboard_text(from_text_mode(bytes));
    QApplication::processEvents();
    show_toast(QStringLiteral("اننسخ القالب ") + quoted(name) + QStringLiteral(" - افتح أداة القوالب باللعبة واضغط IMPORT"),
               "success");
}

// Removes the file only after a confirmation, and rebuilds the list only after the file is really
// gone.
void TorvanekBot::delete_template(const fs::path& path, const common::json& name) {
    if (!ask_confirm(QStringLiteral("حذف القالب"),
                     QStringLiteral("تحذف القالب ") + quoted(name) + QStringLiteral(" من هنا؟ (ما يتأثر اللي باللعبة)"),
                     QStringLiteral("حذف"), true)) {
        return;
    }
    std::error_code ec;
    // remove() reports a file that was already missing as false with no error code. That case gets
    // ENOENT as its reason below, so the message does not end after the path.
    const bool removed = fs::remove(path, ec);
    if (ec || !removed) {
        const std::string reason = ec ? platform::error_text(ec) : error_text(ENOENT);
        show_toast(path_failure(QStringLiteral("ما قدرت أحذفه: "), common::path_to_utf8(path) + ": " + reason, {path}),
                   "error");
        return;
    }
    refresh_templates_list();
}

}  // namespace launcher
