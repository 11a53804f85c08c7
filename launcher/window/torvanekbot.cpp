/*
 * Builds and runs the launcher's main window: a frameless, shaped window whose frame is one
 * rendered picture on a canvas, with navigation buttons, a status pill, window buttons and a page
 * area placed over it. The constructor loads the state, makes the timers, builds the controls and
 * first page while the window is hidden, then fits, renders and shows it. A resize enters through
 * the shell canvas, which moves the controls at once and renders the picture after a delay; both
 * steps end by rebuilding the window mask from the controls' new places. Presses on the bare frame
 * become moves or resizes measured from a record taken at the press. Pages are built on first use
 * or one at a time in the background, and a switch slides the chosen one in. Event filters carry
 * the close request, the shortcuts and the table styling, and the destructor stops timers and
 * worker links before it removes them.
 */
#include "window/torvanekbot.hpp"
#include "pages/settings_store.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <QTreeView>
#include <QCursor>
#include <QFontMetricsF>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QPixmap>
#include <QScreen>
#include <QPointer>
#include <QPolygon>
#include <QRegion>
#include <QVBoxLayout>
#include <QWidget>

#include "common/numbers.hpp"
#include "constants/class_constants.hpp"
#include "constants/default_tables.hpp"
#include "constants/folder_layout.hpp"
#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"
#include "dialogs/ark_dialog.hpp"
#include "dialogs/confirm_dialogs.hpp"
#include "dialogs/toast.hpp"
#include "dialogs/framed_dialog.hpp"
#include "dialogs/guide_dialog.hpp"
#include "pages/control_page.hpp"
#include "pages/page_parts.hpp"
#include "rendering/imaging.hpp"
#include "rendering/pictures.hpp"
#include "utilities/path_text.hpp"
#include "widgets/ghost_button.hpp"
#include "platform/clock.hpp"
#include "platform/monitor_info.hpp"
#include "platform/window_show.hpp"
#include "platform/window.hpp"
#include "platform/window_style.hpp"
#include "rendering/colour.hpp"
#include "rendering/hud.hpp"
#include "rendering/shapes.hpp"
#include "utilities/guard.hpp"
#include "utilities/json_store.hpp"
#include "utilities/resources.hpp"
#include "utilities/text_direction.hpp"
#include "utilities/window_placement.hpp"
#include "widgets/canvas.hpp"
#include "widgets/toggle_switch.hpp"

namespace launcher {
namespace {

using widgets::Canvas;
using widgets::canvas_item;
using widgets::item_kind;

// The length is passed along, so the view needs no terminating zero and may be a slice of a longer
// string.
QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
// A string that Qt cannot read as a colour gives an invalid QColor, not an exception.
QColor qcolour(const std::string& hex) { return QColor(QString::fromStdString(hex)); }

// Nearest whole pixel, an exact half to the even neighbour.
int round_half_even(double v) { return static_cast<int>(std::nearbyint(v)); }

// The size asked for at start. The constructor reduces it when the monitor's work area is smaller.
constexpr int initial_width = 1360;
constexpr int initial_height = 870;
// The smallest size a resize allows. The constructor lowers the root's own minimum on a small work
// area, and drag_to reads it back from the root, so these constants are not the last word.
constexpr int minimum_width = 1280;
constexpr int minimum_height = 750;
// Below this width or height both _layout_hud and _render_hud return without touching anything.
// The shell starts as a 1 by 1 canvas, so a size that small can turn up before the real one is
// set.
constexpr int smallest_laid_out = 200;
// The wait between a resize and the frame render it asks for. The controls do not wait:
// _layout_hud moves them at once.
constexpr int render_delay_ms = 90;

// Lets a lambda serve as a Qt event filter. A true result from the handler stops the event there,
// false passes it on. The handler must not be empty, since calling an empty std::function throws.
class event_hook : public QObject {
public:
    explicit event_hook(std::function<bool(QObject*, QEvent*)> handler) : handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return handler_(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> handler_;
};

// The window-filling canvas that shows the frame and moves and resizes the window.
class ShellCanvas : public Canvas {
public:
    // The 1 by 1 size is a placeholder that the root's layout stretches. Without mouse tracking Qt
    // reports moves only while a button is held, and the resize cursors would not follow a bare
    // pointer.
    ShellCanvas(QWidget* parent, TorvanekBot* bot) : Canvas(parent, 1, 1, launcher::palette().ARK_HUD_OUTSIDE), bot_(bot) {
        setMouseTracking(true);
    }

protected:
    // Qt has applied the new size before this handler runs, so width() and height() already give
    // it.
    void resizeEvent(QResizeEvent*) override { bot_->_on_shell_configure(width(), height()); }
    void mousePressEvent(QMouseEvent* e) override {
        // Two positions are needed. The global one measures the drag, because it does not shift
        // when the window moves under the pointer; the local one tells which edge was hit.
        if (e->button() == Qt::LeftButton) bot_->press(e->globalPosition().toPoint(), e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // Must be buttons(), the set held down. In a move event button() is Qt::NoButton, so a
        // test on it would not see a drag.
        if (e->buttons() & Qt::LeftButton) {
            bot_->drag_to(e->globalPosition().toPoint());
        } else {
            bot_->motion(e->position().toPoint());
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) bot_->release();
    }
    // The second press of a double click records no drag start.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        // toggle_maximize throws when no monitor answers, and an exception must not escape from a
        // Qt event handler, hence the guard.
        if (e->button() == Qt::LeftButton) guarded("maximising the main window", [this] { bot_->toggle_maximize(); });
    }

private:
    TorvanekBot* bot_;
};

// A control set into the frame: it takes its own presses, so they never move the window.
class ShellControl : public Canvas {
public:
    ShellControl(QWidget* parent, int w, int h, const std::string& bg) : Canvas(parent, w, h, bg) {}
    // The callbacks are optional: each is tested before it is called, so a control such as the
    // status pill can leave them empty.
    std::function<void()> on_press, on_release, on_enter, on_leave;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Accepting the press ends its way up the parents. Left ignored it would reach the shell
        // canvas and start a window drag.
        e->accept();
        if (e->button() == Qt::LeftButton && on_press) guarded("a button of the main window", on_press);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        if (e->button() == Qt::LeftButton && on_release) guarded("a button of the main window", on_release);
    }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    // A quick second press arrives as a double click, not as a press. Accepting it here keeps it
    // from the shell, where it would toggle the maximised state. on_press is not run for it, while
    // its release still runs on_release.
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void enterEvent(QEnterEvent*) override {
        if (on_enter) guarded("a button of the main window", on_enter);
    }
    void leaveEvent(QEvent*) override {
        if (on_leave) guarded("a button of the main window", on_leave);
    }
};

// The page area: opaque, takes its presses, and keeps the placed page at its full size.
class ContentArea : public QWidget {
public:
    explicit ContentArea(QWidget* parent) : QWidget(parent) {
        // Without auto fill the background colour set below would not be painted and the frame
        // picture would show through.
        setAutoFillBackground(true);
        // Inside a QWidget the plain name palette() is the widget's own Qt palette, so the
        // launcher's colour table has to be written with its namespace.
        QPalette own = palette();
        own.setColor(backgroundRole(), qcolour(launcher::palette().BG_MAIN));
        setPalette(own);
        // A child without a cursor of its own shows its parent's. Setting one here stops the
        // shell's resize cursors from staying on over the pages.
        setCursor(Qt::ArrowCursor);
    }

protected:
    // Presses that a page ignores climb to this widget and end here, so a click on an empty spot
    // of a page does not move the window.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    // Resizes the placed page and leaves hidden ones alone, since _animate_page_in gives a page
    // its size when it is shown. The x position is kept so that a page still sliding in does not
    // jump. isHidden() is tested rather than isVisible(), so a page counts as placed even while
    // the whole window is hidden.
    void resizeEvent(QResizeEvent*) override {
        for (auto* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isHidden()) child->setGeometry(child->x(), 0, width(), height());
        }
    }
};

// The bounding box of every pixel with any coverage.
QRect ink_box(const QImage& image) {
    // The start values are inverted, so the first covered pixel sets all four sides. When no pixel
    // has coverage, right stays at -1 and the result is an empty rectangle.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        // Reading QRgb values assumes 32 bits a pixel. The caller passes an ARGB32 image; the
        // format is not checked here.
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    // A QRect made from two points includes both of them: left 3 and right 5 give a width of 3,
    // and a single covered pixel gives a 1 by 1 box.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Takes two opposite corners, not a corner and a size. A box that should fill a button of size
// pixels therefore ends at size - 1.
canvas_item rectangle(double x0, double y0, double x1, double y1, const std::string& fill, const std::string& outline) {
    canvas_item item;
    item.kind = item_kind::rectangle;
    item.box = QRectF(QPointF(x0, y0), QPointF(x1, y1));
    item.fill = fill;
    item.outline = outline;
    return item;
}

// Fills both the path and the point list. item_box measures a polygon by its path, so an item with
// points alone would have an empty box.
canvas_item polygon(const point_list& points, const std::string& fill, const std::string& outline) {
    canvas_item item;
    item.kind = item_kind::polygon;
    QPolygonF shape;
    for (const auto& p : points) shape << p;
    item.path.addPolygon(shape);
    item.path.closeSubpath();
    item.points = points;
    item.fill = fill;
    item.outline = outline;
    return item;
}

// The stroke colour goes into fill, not into outline, and item_box counts the width as part of the
// line's area.
canvas_item line(const point_list& points, const std::string& colour, double width) {
    canvas_item item;
    item.kind = item_kind::line;
    item.points = points;
    item.fill = colour;
    item.width = width;
    return item;
}

QFont font_of(const char* family, int points) { return to_qfont(font_spec{family, points}); }

}  // namespace

const std::string& TorvanekBot::NAV_ACTIVE_FILL() { return class_constants::class_colours().TorvanekBot.NAV_ACTIVE_FILL; }
const std::string& TorvanekBot::NAV_ACTIVE_EDGE() { return class_constants::class_colours().TorvanekBot.NAV_ACTIVE_EDGE; }
const std::string& TorvanekBot::NAV_HOVER_FILL() { return class_constants::class_colours().TorvanekBot.NAV_HOVER_FILL; }

// Translates the cursor names of the CURSORS table. The two diagonals are easy to swap: "ne_sw" is
// the rising one, SizeBDiagCursor, and "nw_se" the falling one, SizeFDiagCursor. An unknown or
// empty name gives the arrow.
int cursor_shape(std::string_view cursor_name) {
    if (cursor_name == "sb_v_double_arrow") return Qt::SizeVerCursor;
    if (cursor_name == "sb_h_double_arrow") return Qt::SizeHorCursor;
    if (cursor_name == "size_ne_sw") return Qt::SizeBDiagCursor;
    if (cursor_name == "size_nw_se") return Qt::SizeFDiagCursor;
    return Qt::ArrowCursor;
}

// The order of the steps matters. The timers exist before the layout starts one, the style hook is
// in place before widgets are made so it sees them polished, the window flags change while the
// window is hidden, and the frame is laid out and rendered before the first showing.
TorvanekBot::TorvanekBot(QWidget* root_window) : root(root_window) {
    // The files first: a constructor that throws leaves no timer, hook or thread behind on root.
    app_state = load_json(layout().APP_STATE_FILE, DEFAULT_APP_STATE());
    _engine_log_path = layout().DUDEZ_DIR / "source" / "logs" / "logs.txt";
    settings = settings_rules::load_settings_record(layout().SETTINGS_FILE);
    spawn_engine = [](platform::HANDLE job, const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder) { return platform::spawn_piped(job, program, arguments, folder); };
    choose_on_close = [this](const QString& title, const QString& message) { return _ask_close_choice(title, message); };
    _link = make_supervision_link(this);
    hud_job_ = std::make_unique<widgets::one_shot_timer>(root, "rendering the main window's frame");
    refresh_job_ = std::make_unique<widgets::one_shot_timer>(root, "refreshing the main window's frame");
    background_job_ = std::make_unique<widgets::one_shot_timer>(root, "building the pages");
    slide_job_ = std::make_unique<widgets::one_shot_timer>(root, "sliding a page in");
    clamp_job_ = std::make_unique<widgets::one_shot_timer>(root, "keeping the main window on its monitor");
    _compact_job = std::make_unique<widgets::one_shot_timer>(root, "entering compact mode after a start");
    // Asks for the screen anew at each call, so the answer follows the window to another monitor.
    // The fixed width is used when neither the window nor the application has a screen.
    screen_width = [this] {
        const QScreen* screen = root->screen() ? root->screen() : QGuiApplication::primaryScreen();
        return screen ? screen->geometry().width() : 1920;
    };
    // Both parts must hold. When this is false, minimize_to_tray sends the window to the taskbar
    // instead.
    tray_available = [] { return qt_tray_available() && imaging::image_library_available(); };
    make_tray = [this](const tray_request& request) { return make_qt_tray(root, request); };
    confirm = [this](const QString& title, const QString& message, const QString& confirm_text, bool danger) {
        return dialogs::ask_confirm(root, title, message, confirm_text, QStringLiteral("إلغاء"), danger);
    };

    // The root stays hidden until its frame is complete, so the steps of building it are not seen.
    root->hide();
    root->setWindowTitle(QString());
    root->resize(initial_width, initial_height);
    root->setMinimumSize(minimum_width, minimum_height);
    // The deadline is computed inside the callback, so the four seconds run from the first check
    // and not from the constructor.
    clamp_job_->start(100, [this] { _watch_and_clamp_window(platform::monotonic() + 4.0); });
    root->setAutoFillBackground(true);
    {
        // The root gets the same colour that the shell has as background and that _render_hud
        // treats as outside the frame.
        QPalette own = root->palette();
        own.setColor(root->backgroundRole(), qcolour(palette().ARK_HUD_OUTSIDE));
        root->setPalette(own);
    }
    job_handle = create_kill_on_close_job();
    guarded("setting the window icon", [this] {
        const auto icon = resource_path("icon.ico");
        if (std::filesystem::exists(icon)) root->setWindowIcon(QIcon(qt_text(icon)));
    });
    _after_update(8000, [this] { _schedule_update_check(); });
    _setup_style();
    _build_layout();
    // The page takes whatever size the content area has at this moment. _layout_hud below sets the
    // real size, and ContentArea's resize handler then passes it on to the page.
    show_page("control");
    _setup_borderless();
    // Lets queued window events take effect before the size is read. User input stays queued, so
    // no click or key reaches the window while it is half set up.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // Read before the guarded block, so the layout and render below still have a usable size when
    // _work_area throws.
    int w = root->width();
    int h = root->height();
    guarded("fitting the main window into its work area", [&] {
        const work_area area = _work_area();
        w = std::min(w, area.w);
        h = std::min(h, area.h);
        // Qt refuses a size below the minimum: lower it as the monitor clamp does.
        if (w < root->minimumWidth() || h < root->minimumHeight())
            root->setMinimumSize(std::min(root->minimumWidth(), w), std::min(root->minimumHeight(), h));
        // Centres the window in the work area. A 1360 wide window in a 1920 wide area starts 280
        // pixels in. After the min above, the difference is never negative, so the top left corner
        // stays inside the area.
        const int x = area.x + static_cast<int>(common::floor_div(std::int64_t{area.w - w}, std::int64_t{2}));
        const int y = area.y + static_cast<int>(common::floor_div(std::int64_t{area.h - h}, std::int64_t{2}));
        root->setGeometry(x, y, w, h);
    });
    // Called directly because the resize event of a hidden window is held back until it is shown.
    // Once this render has set _hud_size, a delayed one for the same size returns at once.
    _layout_hud(w, h);
    _render_hud(w, h);
    root->show();
    // The delay gives the window time to appear before the other pages are built on the same
    // thread.
    background_job_->start(150, [this] { _build_pages_in_background(); });
    _start_global_hotkeys();
    // Runs for both values, so a window whose flag is off is explicitly put among the ordinary
    // windows.
    _set_topmost(always_on_top_flag());
    install_keys();
    _tick_stats();
    _pulse_status_dot();
}

TorvanekBot::~TorvanekBot() {
    _timers.end();  // no timer or queued call reaches the window while it goes
    end_brightness_steps(this);
    _hotkey_listener.reset();  // its thread ends here, not in the program's exit
    close_supervision_link(_link);  // no worker posts to this window from now on
    tray_icon.reset();  // the icon leaves the tray with the window
    // The list also holds the filter installed on the root. Qt ignores a request to remove a
    // filter that was not installed on the application, so that one needs no case of its own.
    for (auto& filter : filters_) {
        if (filter) QApplication::instance()->removeEventFilter(filter.get());
    }
}

// Runs after the constructor's root->show(), so the very first showing does not reach
// _on_root_map. Later showings and restores do.
void TorvanekBot::install_keys() {
    // The close request runs only on_close; the root's own showing reaches the map handler.
    auto root_hook = std::make_unique<event_hook>([this](QObject* watched, QEvent* event) {
        if (watched != root) return false;
        // Once closing_ is set the close event passes untouched. _quit_from_tray relies on this:
        // it sets the flag before closing, so no question is asked.
        if (event->type() == QEvent::Close && !closing_) {
            // A close inside a close event is refused by Qt: on_close's own close lets this one through.
            in_close_request_ = true;
            guarded("closing the launcher", [this] { on_close(); });
            in_close_request_ = false;
            // on_close went through: the event carries on and the window closes. Otherwise it is
            // ignored and swallowed below, which keeps the window open.
            if (closing_) return false;
            event->ignore();
            return true;
        }
        // Shown again, or restored from the taskbar: the window's own map.
        if (event->type() == QEvent::Show ||
            (event->type() == QEvent::WindowStateChange && !root->isMinimized() && root->isVisible()))
            _on_root_map(watched);
        return false;
    });
    root->installEventFilter(root_hook.get());
    filters_.push_back(std::move(root_hook));

    // F5 and Ctrl+Shift+T in every window of the launcher, modal dialogs included. A key event
    // travels up the parents; it is acted on only at its first receiver.
    auto key_hook = std::make_unique<event_hook>([this](QObject* watched, QEvent* event) {
        // Qt also sends key events to window objects that are not widgets. Dropping those keeps
        // one key from being handled twice and makes the cast below valid.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        // Names the one receiver to act on. If a focused field ignores F5, Qt offers the key to
        // its parent next; that parent is not the focus widget, so the engine is not started a
        // second time. With no focus widget the window itself is the receiver.
        QWidget* first = QApplication::focusWidget();
        if (first == nullptr) first = widget->window();
        if (widget != first) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keeps the four modifiers that matter and drops the others, such as the keypad flag. The
        // comparison for T is exact: Ctrl+Shift+Alt+T does not match. F5 is taken with whatever
        // modifiers are held.
        const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
        if (key->key() == Qt::Key_F5) {
            // Not behind the close question, whose answer goes by the engine's state.
            if (asking_to_close_) return false;
            // Counted before start_bot runs, so a start that fails is counted too.
            ++start_key_presses;
            guarded("starting the engine", [this] { start_bot(); });
        } else if (key->key() == Qt::Key_T && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            guarded("opening the capture page", [this] { show_page("capture"); });
        }
        // The key is observed, not consumed: the focused widget still receives it.
        return false;
    });
    QApplication::instance()->installEventFilter(key_hook.get());
    filters_.push_back(std::move(key_hook));
}

QString TorvanekBot::style_sheet() {
    const auto& p = palette();
    const auto c = [](const std::string& hex) { return QString::fromStdString(hex); };
    const QString label_font = QStringLiteral("font-family: \"%1\"; font-size: %2pt;")
                                   .arg(QString::fromUtf8(FONT_LABEL.family.data(), qsizetype(FONT_LABEL.family.size())))
                                   .arg(FONT_LABEL.size);
    // The seven values go into one arg call, which fills the numbered places in a single pass, so
    // a value is not searched for further places. %6 is a whole font fragment with its own
    // semicolons, not a single value.
    return QStringLiteral(
               "QTableView, QTreeView { background: %1; color: %2; border: 0; %6 selection-background-color: %5;"
               " selection-color: white; }"
               "QTreeView::item { height: 32px; }"
               "QTableView::item:selected, QTreeView::item:selected { background: %5; color: white; }"
               "QHeaderView, QHeaderView::section { background: %3; color: %4; border: 0;"
               " font-family: \"Segoe UI\"; font-size: 10pt; font-weight: bold; }"
               "QComboBox { background: %1; color: %2; border: 1px solid %7; }"
               "QComboBox:editable, QComboBox:!editable, QComboBox:disabled { background: %1; }"
               "QComboBox::drop-down { background: %1; border: 0; }"
               "QComboBox::down-arrow { image: none; width: 0; height: 0; }"  // drawn by ChoiceBox
               "QComboBox QAbstractItemView { background: %1; color: %2; selection-background-color: %5;"
               " selection-color: #ffffff; %6 }")
        .arg(c(p.BG_CARD), c(p.TEXT_PRIMARY), c(p.BG_MAIN), c(p.TEXT_MUTED), c(p.ACCENT), label_font, c(p.BORDER));
}

void TorvanekBot::_setup_style() {
    // The plain built-in style whose colours a style sheet can set entirely. The sheet goes on
    // every table view and combo box of every window as it is first polished (their headers and
    // drop-down lists are their children); an application-wide sheet would restyle the
    // canvas-drawn controls' stock parts too.
    QApplication::setStyle(QStringLiteral("Fusion"));
    // The sheet is captured by value, so it is built once and keeps the colours of the moment of
    // setup.
    auto hook = std::make_unique<event_hook>([sheet = style_sheet()](QObject* watched, QEvent* event) {
        if (event->type() != QEvent::Polish) return false;
        // The pego list is a tree view of plain rows: a table as far as the look goes.
        if (!qobject_cast<QTableView*>(watched) && !qobject_cast<QTreeView*>(watched) &&
            !qobject_cast<QComboBox*>(watched))
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // Setting a style sheet can polish the widget again. The mark is set before the sheet, so
        // a nested polish event ends here instead of recursing.
        if (widget->property("torvanek_styled").toBool()) return false;
        widget->setProperty("torvanek_styled", true);
        widget->setStyleSheet(sheet);
        return false;
    });
    // Installed on the application and not on the root, so that tables and combo boxes in dialogs
    // are reached as well.
    QApplication::instance()->installEventFilter(hook.get());
    filters_.push_back(std::move(hook));
}

// ---- layout and pages ------------------------------------------------------------------------

void TorvanekBot::_build_layout() {
    auto* fill = new QVBoxLayout(root);
    fill->setContentsMargins(0, 0, 0, 0);
    shell = new ShellCanvas(root, this);
    fill->addWidget(shell);

    canvas_item image;
    image.kind = item_kind::image;
    // The picture is created before the brand text, and the canvas draws in that order: swapped,
    // the frame would cover the text. The image item is empty until _render_hud fills it.
    _hud_image_id = shell->create(image);
    canvas_item brand;
    brand.kind = item_kind::text;
    brand.text = QStringLiteral("TORVANEK BOT   v") + text(APP_VERSION);
    brand.fill = palette().TEXT_MUTED;
    brand.font = font_of("Segoe UI Semibold", 11);
    _brand_id = shell->create(brand);
    // The new image item has no picture yet. A remembered size would make _render_hud skip the
    // render and leave the frame blank.
    _hud_size.reset();

    content = new ContentArea(shell);
    _build_topnav();
    _build_window_buttons();
    _bind_window_drag();

    pages.clear();
    _deferred_builds.clear();
    _page_builders.clear();
    // Matches page keys to builder methods. The order of this map is of no account; PAGE_KEYS sets
    // the order below.
    const std::map<std::string_view, std::function<QWidget*()>> builders = {
        {"control", [this] { return _build_control_page(); }},
        {"pego", [this] { return _build_pego_page(); }},
        {"dudez", [this] { return _build_dudez_hub_page(); }},
        {"deposit", [this] { return _build_deposit_page(); }},
        {"industry", [this] { return _build_industry_page(); }},
        {"settings", [this] { return _build_settings_page(); }},
        {"discord", [this] { return _build_discord_page(); }},
        {"templates", [this] { return _build_templates_page(); }},
        {"capture", [this] { return _build_capture_page(); }},
        {"about", [this] { return _build_about_page(); }},
    };
    // Keeps the builders in PAGE_KEYS order, which is the order of background building. at()
    // throws for a key that has no builder, so a mismatch between the two lists shows at start and
    // not at the first click.
    for (const auto key : PAGE_KEYS) _page_builders.emplace_back(std::string(key), builders.at(key));
    // One page is built now, because the window needs it for its first showing. The rest wait for
    // show_page or the background timer.
    _ensure_page("control");
    refresh_job_->start(30, [this] { _refresh_hud(); });
}

QWidget* TorvanekBot::_empty_page() {
    // Hidden and empty in the main background: what every page builds on.
    auto* page = new QWidget(content);
    // An explicit hide keeps the page out of sight when the content area is shown. Qt shows
    // children along with their parent unless they were hidden by a call.
    page->hide();
    page->setAutoFillBackground(true);
    QPalette own = page->palette();
    own.setColor(page->backgroundRole(), qcolour(palette().BG_MAIN));
    page->setPalette(own);
    return page;
}

// Returns the page, building it on the first request. It is recorded after its builder returns, so
// a builder that throws leaves no entry and the next request tries again. An unknown key throws
// std::out_of_range.
QWidget* TorvanekBot::_ensure_page(const std::string& key) {
    const auto built = pages.find(key);
    if (built != pages.end()) return built->second;
    const auto builder = std::find_if(_page_builders.begin(), _page_builders.end(),
                                      [&](const auto& entry) { return entry.first == key; });
    if (builder == _page_builders.end()) throw std::out_of_range("no page " + key);
    QWidget* page = builder->second();
    page->hide();  // only a switch places a page
    pages.emplace(key, page);
    return page;
}

void TorvanekBot::_ensure_all_pages() {
    for (const auto& [key, builder] : _page_builders) _ensure_page(key);
    while (!_deferred_builds.empty()) {
        // The task is moved out and erased before it runs, because it may add further tasks.
        // Growing the vector while one of its elements is being called would pull that element
        // away.
        auto next = std::move(_deferred_builds.front());
        _deferred_builds.erase(_deferred_builds.begin());
        next();
    }
}

// Does one piece of work a call, a missing page first and then a deferred task, and starts the
// timer again while there was something to do. Between two pieces the event loop runs, so the
// window keeps answering. A page that the user opened in the meantime is already in pages and is
// passed over.
void TorvanekBot::_build_pages_in_background() {
    bool built = false;
    for (const auto& [key, builder] : _page_builders) {
        if (pages.count(key) == 0) {
            _ensure_page(key);
            built = true;
            break;
        }
    }
    if (!built && !_deferred_builds.empty()) {
        auto next = std::move(_deferred_builds.front());
        _deferred_builds.erase(_deferred_builds.begin());
        next();
        built = true;
    }
    if (built) background_job_->start(10, [this] { _build_pages_in_background(); });
}

void TorvanekBot::show_page(const std::string& key) {
    const auto shown = pages.find(key);
    // Choosing the page that is already shown does nothing; without this test it would slide in
    // again.
    if (key == current_page && shown != pages.end() && !shown->second->isHidden()) return;
    // Built before current_page changes. If the builder throws, the old page stays shown and its
    // button stays highlighted.
    QWidget* page = _ensure_page(key);
    // Must be set before the repaint below, since _paint_nav compares each key with it. The whole
    // row is repainted so that the former button loses its highlight.
    current_page = key;
    for (const auto& [nav_key, button] : nav_buttons) _paint_nav(nav_key);
    for (const auto& [other, frame] : pages) {
        if (other != key) frame->hide();
    }
    _animate_page_in(page);
}

// Slides the page from distance pixels on the right to 0, one step a timer tick, quick at first
// and slower towards the end. Step 0 also sizes and shows the page. With total 0 the end test
// returns before the division.
void TorvanekBot::_animate_page_in(QWidget* page, int step, int total, int distance) {
    if (step == 0) {
        page->setGeometry(distance, 0, content->width(), content->height());
        page->show();
    }
    if (page->isHidden()) return;  // a later switch took it away
    if (step >= total) {
        page->move(0, 0);
        return;
    }
    // With total 10 and distance 40, step 0 gives left 0.9 and eased 0.19, so x is 32. Step 4
    // gives left 0.5 and eased 0.75, so x is 10. Step 9 reaches 0, and one more tick settles the
    // page there.
    const double left = 1.0 - static_cast<double>(step + 1) / total;
    const double eased = 1.0 - left * left;
    page->move(static_cast<int>(distance * (1.0 - eased)), 0);
    slide_job_->start(12, [=, this] { _animate_page_in(page, step + 1, total, distance); });
}

QWidget* TorvanekBot::page_header(QWidget* parent, const QString& title, const QString& subtitle) {
    // Three cases: a vertical box layout is used as it is, a parent without a layout gets a new
    // one, and a parent with another kind of layout is left alone. In the last case stack stays
    // null and the caller has to place the returned header.
    auto* stack = qobject_cast<QVBoxLayout*>(parent->layout());
    if (stack == nullptr && parent->layout() == nullptr) {
        stack = new QVBoxLayout(parent);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
    }
    auto* header = new QWidget(parent);
    header->setAutoFillBackground(true);
    header->setStyleSheet(QStringLiteral("background: %1;").arg(QString::fromStdString(palette().BG_MAIN)));
    auto* rows = new QVBoxLayout(header);
    rows->setContentsMargins(32, 28, 32, 18);
    rows->setSpacing(0);
    auto* title_label = new QLabel(title, header);
    title_label->setFont(to_qfont(FONT_TITLE));
    title_label->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromStdString(palette().TEXT_PRIMARY)));
    // AlignAbsolute pins the text to the true right. Without it Qt mirrors AlignRight to the left
    // in a right-to-left layout.
    title_label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    rows->addWidget(title_label);
    rows->addSpacing(4);
    auto* subtitle_label = new QLabel(rtl(subtitle), header);
    subtitle_label->setFont(to_qfont(FONT_SUBTITLE));
    subtitle_label->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromStdString(palette().TEXT_MUTED)));
    subtitle_label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    rows->addWidget(subtitle_label);
    if (stack != nullptr) stack->addWidget(header);
    return header;
}

// ---- the frame -------------------------------------------------------------------------------

void TorvanekBot::_layout_hud(int w, int h) {
    if (w < smallest_laid_out || h < smallest_laid_out) return;
    // _edge_at computes the same geometry from the same inputs, so the places that resize match
    // what is drawn. Change the arguments in both.
    const hud_geometry g = _ark_hud_geometry(w, h, _nav_slot_count());
    content->setGeometry(static_cast<int>(g.content.x0), static_cast<int>(g.content.y0),
                         static_cast<int>(g.content.x1 - g.content.x0), static_cast<int>(g.content.y1 - g.content.y0));
    const int step = ARK_BTN_SIZE + ARK_BTN_GAP;
    const int slot_count = static_cast<int>(NAV_ITEMS.size());
    for (int i = 0; i < static_cast<int>(nav_buttons.size()); ++i) {
        // Places the buttons from right to left. With five items, the first one lands four steps
        // from buttons_x and the last one on it.
        nav_buttons[static_cast<std::size_t>(i)].second->move(round_half_even(g.buttons_x + (slot_count - 1 - i) * step),
                                                              round_half_even(g.buttons_y));
        // The controls are created hidden and shown here after the move, so none of them flashes
        // up at the shell's corner.
        nav_buttons[static_cast<std::size_t>(i)].second->show();
    }
    status_pill->move(round_half_even(g.status.x()), round_half_even(g.status.y()));
    status_pill->show();
    shell->edit(_brand_id).at = g.brand;  // drawn after the frame image, so always above it
    // Limits the loop to the shorter of the two lists. Button and place are paired by index, so
    // the order in _build_window_buttons decides which button gets which place.
    const std::size_t pairs = std::min(win_buttons.size(), g.winbtns.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        win_buttons[i]->move(round_half_even(g.winbtns[i].x()), round_half_even(g.winbtns[i].y()));
        win_buttons[i]->show();
    }
    content->show();
    // Comes last because the mask is made from the positions just set. Until it is rebuilt, a
    // moved control would be cut off by the old shape.
    _update_shape();
}

void TorvanekBot::_render_hud(int w, int h) {
    // A pending render stays armed: it renders its own size unless that is the one shown by then.
    if ((_hud_size && *_hud_size == std::make_pair(w, h)) || w < smallest_laid_out || h < smallest_laid_out) return;
    // Counts the renders attempted, including those that yield no picture.
    ++render_count;
    const auto img = _render_ark_hud(w, h, _nav_slot_count());
    // Without a picture the old frame stays, and so does _hud_size, so a later call for this size
    // tries again.
    if (!img) return;
    hud_image_ = *img;
    shell->edit(_hud_image_id).image = hud_image_;
    _hud_size = std::make_pair(w, h);
    // The window's outline is taken from the picture itself: its pixels that differ from the
    // outside colour. It is kept in a field because layouts rebuild the mask without rendering.
    frame_shape_ = dialogs::shape_of(hud_image_, parse_colour(palette().ARK_HUD_OUTSIDE));
    _update_shape();
}

void TorvanekBot::_refresh_hud() {
    _layout_hud(shell->width(), shell->height());
    _render_hud(shell->width(), shell->height());
}

// The controls follow a resize at once, while the picture follows after the delay. Until then the
// former picture and its shape remain in use. The size is captured by value, so the render works
// with the size of this event.
void TorvanekBot::_on_shell_configure(int w, int h) {
    _layout_hud(w, h);
    hud_job_->start(render_delay_ms, [this, w, h] { _render_hud(w, h); });
}

// Joins the frame's shape with the places of the controls and makes the result the window mask. Qt
// neither shows a window nor gives it mouse events outside its mask, so a new control that reaches
// beyond the frame has to be added here.
void TorvanekBot::_update_shape() {
    // The colour key: the frame's own pixels, the opaque content area and each placed
    // control's drawn shape; everything of the key colour lets the desktop through.
    QRegion shape = frame_shape_;
    shape += content->geometry();
    for (const auto& [key, button] : nav_buttons) shape += button->geometry();
    // The points are relative to the widget, and pos() moves them into the shell's coordinates.
    // Those equal the root's, since the shell fills it without margins.
    auto outline = [](QWidget* widget, const point_list& points) {
        QPolygon polygon;
        for (const auto& p : points) polygon << QPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
        return QRegion(polygon.translated(widget->pos()));
    };
    // The corner cut of 6 is repeated in _build_status_pill and has to be changed in both places.
    // The outline runs to W and H, where the drawn one ends at W - 1 and H - 1, so the last drawn
    // column and row lie inside the mask.
    const int W = STATUS_PILL_SIZE.first, H = STATUS_PILL_SIZE.second, ch = 6;
    shape += outline(status_pill, {{double(ch), 0}, {double(W - ch), 0}, {double(W), double(ch)}, {double(W), double(H - ch)},
                                   {double(W - ch), double(H)}, {double(ch), double(H)}, {0, double(H - ch)}, {0, double(ch)}});
    point_list body;
    for (const auto& p : ARK_WINBTN_POINTS()) body.emplace_back(p.first, p.second);
    for (auto* button : win_buttons) shape += outline(button, body);
    root->setMask(shape);
}

// ---- navigation ------------------------------------------------------------------------------

void TorvanekBot::_build_topnav() {
    const auto& p = palette();
    const int size = ARK_BTN_SIZE;
    nav_buttons.clear();
    for (const auto& entry : NAV_ITEMS) {
        const std::string key(entry.key);
        auto* button = new ShellControl(shell, size, size, p.ARK_BTN_FILL);
        button->setCursor(Qt::PointingHandCursor);
        button->hide();
        // Names the canvas items of this button. _paint_nav looks up "edge", "fill" and "icon"
        // with at(), so a button without one of them would make it throw.
        auto& tags = items_[button];
        tags["edge"] = button->create(rectangle(0, 0, size - 1, size - 1, {}, p.ARK_BTN_EDGE));
        tags["fill"] = button->create(rectangle(1, 1, size - 2, size - 2, p.ARK_BTN_FILL, p.ARK_BTN_EDGE_IN));
        if (key == "control") {
            // A triangle's weight lies towards its broad side: its middle is 8 / 3, about 2.7
            // pixels, left of cx. The shift of 2 brings it to within a pixel of the button's
            // middle.
            const double cx = size / 2.0 + 2, cy = size / 2.0;
            canvas_item triangle;
            triangle.kind = item_kind::polygon;
            triangle.points = {{cx - 8, cy - 9}, {cx - 8, cy + 9}, {cx + 8, cy}};
            triangle.path = rounded_polygon(triangle.points, 3);
            triangle.fill = p.ARK_BTN_ICON;
            tags["icon"] = button->create(triangle);
        } else {
            canvas_item glyph;
            glyph.kind = item_kind::image;
            // An image item has no use for text, font and fill when it is drawn. They are kept on
            // it because _paint_nav makes the picture again from them in another colour.
            glyph.text = text(entry.glyph);
            glyph.font = font_of("Segoe UI", 17);
            glyph.fill = p.ARK_BTN_ICON;
            glyph.image = _glyph_picture(glyph.text, glyph.font, glyph.fill, size);
            tags["icon"] = button->create(glyph);
        }
        _add_tooltip(button, text(entry.name));
        // The key is copied into the callbacks, which outlive this loop. Pages switch on the
        // press, while the window buttons wait for the release.
        button->on_press = [this, key] { show_page(key); };
        button->on_enter = [this, key] { _paint_nav(key, true); };
        button->on_leave = [this, key] { _paint_nav(key); };
        nav_buttons.emplace_back(key, button);
    }
    // Built together with the buttons because _layout_hud moves the pill without testing for null:
    // it has to exist before the first layout.
    _build_status_pill();
}

// Returns the shift to add, not a position. Ink centred on (20, 20) with a target of (25, 25)
// gives (5, 5).
QPointF TorvanekBot::_center_icon(const QRectF& ink, QPointF centre) {
    // Emoji carry uneven blank space, so their advance box does not centre them: the middle
    // of the drawn ink is moved onto the point.
    return centre - ink.center();
}

QImage TorvanekBot::_glyph_picture(const QString& glyph, const QFont& font, const std::string& colour, int size) {
    // The emoji font's own picture, in one colour: its coverage, with the glyph's light and
    // dark parts kept as lighter and weaker coverage so the inner shapes stay readable.
    QFont emoji = font;
    // The emoji font comes first and the given family is the fallback for glyphs it lacks.
    emoji.setFamilies({QStringLiteral("Noto Color Emoji"), font.family()});
    // Twice the button's size leaves room around the glyph, so ink that reaches past its expected
    // box is measured whole.
    const int scratch = size * 2;
    QImage drawn(scratch, scratch, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.setFont(emoji);
        // White matters for a font that draws in the pen's colour: its pixels count as fully light
        // and keep their whole coverage in the formula below.
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, 0, scratch, scratch), Qt::AlignCenter | Qt::TextSingleLine, glyph);
    }
    const QRect ink = ink_box(drawn);
    QImage out(size, size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    // A glyph that draws nothing gives a transparent picture of the usual size, so callers need no
    // special case.
    if (ink.isEmpty()) return out;
    const QColor tint = qcolour(colour);
    // A pixel's centre is half a pixel inside its box.
    const QPointF shift = _center_icon(QRectF(ink).adjusted(0, 0, 1, 1), QPointF(size / 2.0, size / 2.0));
    // Rounded to whole pixels, so that each pixel is copied as it is and nothing is blurred by
    // resampling.
    const int dx = static_cast<int>(std::lround(shift.x()));
    const int dy = static_cast<int>(std::lround(shift.y()));
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = ink.left(); x <= ink.right(); ++x) {
            const int tx = x + dx, ty = y + dy;
            // Ink wider or higher than the button is cropped at its border. Without the test the
            // write below would leave the image.
            if (tx < 0 || ty < 0 || tx >= size || ty >= size) continue;
            const QRgb px = row[x];
            const double light = qGray(px) / 255.0;
            // Brightness becomes opacity. An opaque white pixel keeps 255, a mid grey of 128 gets
            // 185 and a black one 114, so dark parts stay visible at 45 percent. Colour and alpha
            // are stored unmultiplied, as the ARGB32 format expects.
            const int alpha = static_cast<int>(qAlpha(px) * (0.45 + 0.55 * light));
            reinterpret_cast<QRgb*>(out.scanLine(ty))[tx] = qRgba(tint.red(), tint.green(), tint.blue(), alpha);
        }
    }
    return out;
}

// An unknown key throws, so a caller gets a button or an exception and need not test for null.
widgets::Canvas* TorvanekBot::nav_button(const std::string& key) const {
    for (const auto& [k, button] : nav_buttons) {
        if (k == key) return button;
    }
    throw std::out_of_range("no navigation button " + key);
}

void TorvanekBot::_paint_nav(const std::string& key, bool hover) {
    const auto& p = palette();
    Canvas* button = nav_button(key);
    const bool active = key == current_page;
    // The active state wins over hovering, so the button of the current page looks the same under
    // the pointer.
    const std::string face = active ? NAV_ACTIVE_FILL() : hover ? NAV_HOVER_FILL() : p.ARK_BTN_FILL;
    auto& tags = items_.at(button);
    auto& fill = button->edit(tags.at("fill"));
    fill.fill = face;
    fill.outline = active ? NAV_ACTIVE_EDGE() : p.ARK_BTN_EDGE_IN;
    button->edit(tags.at("edge")).outline = active ? NAV_ACTIVE_EDGE() : p.ARK_BTN_EDGE;
    auto& icon = button->edit(tags.at("icon"));
    icon.fill = active ? std::string("#FFFFFF") : p.ARK_BTN_ICON;
    // A glyph is a finished picture, so a new fill colour alone changes nothing and it has to be
    // drawn again. The triangle of the control page is a polygon and takes the fill directly.
    if (icon.kind == item_kind::image) icon.image = _glyph_picture(icon.text, icon.font, icon.fill, ARK_BTN_SIZE);
}

void TorvanekBot::_build_status_pill() {
    const auto& p = palette();
    const int W = STATUS_PILL_SIZE.first, H = STATUS_PILL_SIZE.second;
    auto* pill = new ShellControl(shell, W, H, p.ARK_HUD_OUTSIDE);
    pill->setCursor(Qt::ArrowCursor);
    pill->hide();
    const double ch = 6;
    const double w1 = W - 1, h1 = H - 1;
    pill->create(polygon({{ch, 0}, {w1 - ch, 0}, {w1, ch}, {w1, h1 - ch}, {w1 - ch, h1}, {ch, h1}, {0, h1 - ch}, {0, ch}},
                         p.ARK_WINBTN_FILL, p.ARK_WINBTN_OUTLINE));
    canvas_item dot;
    dot.kind = item_kind::oval;
    // A circle 8 pixels across whose centre is 15 pixels from the pill's right side. Its left edge
    // at W - 19 leaves 6 pixels to the end of the text.
    dot.box = QRectF(QPointF(W - 19, H / 2.0 - 4), QPointF(W - 11, H / 2.0 + 4));
    dot.fill = p.DANGER;
    const int dot_id = pill->create(dot);
    canvas_item label;
    label.kind = item_kind::text;
    label.text = QStringLiteral("متوقف");
    label.font = font_of("Segoe UI Semibold", 9);
    label.fill = p.TEXT_SECONDARY;
    // Anchored at the middle of its right end, (W - 25, H / 2).
    const double width = QFontMetricsF(label.font).horizontalAdvance(label.text);
    label.at = QPointF(W - 25 - width / 2.0, H / 2.0);
    const int text_id = pill->create(label);
    items_[pill]["dot"] = dot_id;
    items_[pill]["text"] = text_id;
    status_pill = pill;
    sidebar_status_dot.emplace(pill, dot_id);
    sidebar_status_text.emplace(pill, text_id);
    _add_tooltip(pill, QStringLiteral("حالة البوت"));
}

// Builds the three buttons from one table. The table's order is also their order in win_buttons,
// which _layout_hud pairs with the frame's places by index.
void TorvanekBot::_build_window_buttons() {
    const auto& p = palette();
    const auto size = ARK_WINBTN_SIZE();
    point_list body;
    for (const auto& pt : ARK_WINBTN_POINTS()) body.emplace_back(pt.first, pt.second);
    // Glyphs at the traced design size, scaled and rounded.
    const auto scaled = [](double v) { return static_cast<double>(std::lround(v * ARK_WINBTN_SCALE)); };
    const auto glyph_line = [&](double x1, double y1, double x2, double y2) {
        return line({{scaled(x1), scaled(y1)}, {scaled(x2), scaled(y2)}}, p.ARK_WINBTN_GLYPH, 2);
    };
    const auto glyph_box = [&](double x1, double y1, double x2, double y2, bool hidden) {
        auto box = rectangle(scaled(x1), scaled(y1), scaled(x2), scaled(y2), {}, p.ARK_WINBTN_GLYPH);
        box.width = 2;
        box.hidden = hidden;
        return box;
    };
    struct spec {
        const char* kind;
        const char* tooltip;
        std::string hover_fill, hover_outline;
        std::function<void()> command;
    };
    const std::array<spec, 3> specs{{
        {"close", "إغلاق", "#4A1022", "#FF4D6D", [this] { on_close(); }},
        {"maximize", "تكبير / استعادة", p.ARK_WINBTN_HOVER_FILL, p.ARK_HUD_LINE, [this] { toggle_maximize(); }},
        {"minimize", "تصغير", p.ARK_WINBTN_HOVER_FILL, p.ARK_HUD_LINE, [this] { minimize_window(); }},
    }};
    win_buttons.clear();
    for (const auto& s : specs) {
        auto* button = new ShellControl(shell, size.first, size.second, p.ARK_HUD_OUTSIDE);
        // Where the dip is only just wide enough (a 1280 px window) the outer buttons' corners
        // lie over the frame's band: the frame shows there, not the key colour.
        button->see_through = true;
        button->setCursor(Qt::PointingHandCursor);
        button->hide();
        auto& tags = items_[button];
        const int body_id = button->create(polygon(body, p.ARK_WINBTN_FILL, p.ARK_WINBTN_OUTLINE));
        tags["body"] = body_id;
        const std::string kind = s.kind;
        if (kind == "close") {
            tags["glyph"] = button->create(glyph_line(14, 8, 32, 25));
            tags["glyph2"] = button->create(glyph_line(32, 8, 14, 25));
        } else if (kind == "maximize") {
            // Both states are drawn from the start: one frame for maximise, two overlapping ones
            // for restore. toggle_maximize swaps their hidden flags through _max_button and these
            // tag names.
            tags["max_icon"] = button->create(glyph_box(16, 9, 30, 22, false));
            tags["restore_icon"] = button->create(glyph_box(19, 8, 31, 18, true));
            tags["restore_icon2"] = button->create(glyph_box(14, 13, 26, 23, true));
            _max_button = button;
        } else {
            tags["glyph"] = button->create(glyph_line(15, 21, 31, 21));
        }
        // The colours are copied into the callback because the table is local to this method. The
        // button pointer stays valid, as the button itself holds the callback.
        button->on_enter = [button, body_id, fill = s.hover_fill, outline = s.hover_outline] {
            auto& item = button->edit(body_id);
            item.fill = fill;
            item.outline = outline;
        };
        button->on_leave = [button, body_id] {
            auto& item = button->edit(body_id);
            item.fill = palette().ARK_WINBTN_FILL;
            item.outline = palette().ARK_WINBTN_OUTLINE;
        };
        button->on_release = s.command;  // nothing on the press itself
        _add_tooltip(button, text(s.tooltip));
        win_buttons.push_back(button);
    }
}

// ---- always on top, notices, tooltips ---------------------------------------------------------

bool TorvanekBot::always_on_top_flag() const {
    // A missing entry counts as off. A present one is judged by truthy, so it need not be a
    // boolean.
    const auto found = app_state.find("always_on_top");
    return found != app_state.end() && truthy(*found);
}

// The four zeros are placeholders: the no-move and no-size flags make the call ignore them. The
// no-activate flag leaves the focus where it is.
void TorvanekBot::_set_topmost(bool on) {
    // Through the window manager's state, so the window is not hidden and shown again.
    platform::SetWindowPos(_hwnd(), on ? platform::HWND_TOPMOST : platform::HWND_NOTOPMOST, 0, 0, 0, 0,
                           platform::SWP_NOMOVE | platform::SWP_NOSIZE | platform::SWP_NOACTIVATE);
}

// Flips the stored flag, then updates the window, the switch and the notice. A failed write throws
// before the last three, so stored state and window still agree. The caller deals with the
// exception.
void TorvanekBot::toggle_always_on_top() {
    const bool value = !always_on_top_flag();
    const auto& path = layout().APP_STATE_FILE;
    // A state file that holds something else is the user's: it is not written over.
    if (!app_state.is_object()) {
        // Goes through u8string so that the message holds the path as UTF-8 whatever the
        // platform's own path encoding is.
        const std::u8string shown = path.u8string();
        throw json_store_error(path, std::string(shown.begin(), shown.end()) + ": the launcher state is not a JSON object",
                               store_problem::shape);
    }
    // Written from a copy and adopted once written: a failed write changes nothing.
    common::json next = app_state;
    next["always_on_top"] = value;
    save_json(path, next);
    app_state = std::move(next);
    _set_topmost(value);
    _refresh_pin_icon();
    show_toast(value ? QStringLiteral("راح يظل التطبيق فوق كل النوافذ") : QStringLiteral("رجع التطبيق لوضعه الطبيعي"),
               "success");
}

void TorvanekBot::_set_always_on_top(const common::json& value) {
    // Turns the toggle into a setter: a value that matches the stored flag ends here, and
    // otherwise one flip is exactly what is asked.
    if (truthy(value) == always_on_top_flag()) return;
    bool failed = false;
    guarded("saving the always-on-top setting", [&] {
        // A storage error gets its own notice here. Other exceptions are noted and passed on to
        // guarded. The failed flag carries the outcome past guarded, so the switch can be set back
        // afterwards.
        try {
            toggle_always_on_top();
        } catch (const json_store_error& e) {
            failed = true;
            show_toast(page_parts::write_failure(e), "error");
        } catch (...) {
            failed = true;
            throw;
        }
    });
    if (failed) _refresh_pin_icon();  // the switch goes back
}

void TorvanekBot::_refresh_pin_icon() {
    if (pin_toggle != nullptr) pin_toggle->set(always_on_top_flag());
}

void TorvanekBot::show_toast(const QString& message, const std::string& kind) {
    // Toasts delete themselves and leave null pointers behind. Clearing those first makes the size
    // the number still alive: with two on screen the new one receives 2.
    std::erase_if(_toasts, [](const QPointer<QWidget>& toast) { return toast.isNull(); });
    auto* toast = new dialogs::Toast(root, message, kind, 3200, static_cast<int>(_toasts.size()));
    _toasts.emplace_back(toast);
}

bool TorvanekBot::ask_confirm(const QString& title, const QString& message, const QString& confirm_text, bool danger) {
    return confirm(title, message, confirm_text, danger);
}

// Copies the text and wraps the Latin runs. In "OAuth2 → URL Generator" the spaces each stand
// before a Latin character or the arrow, so the whole phrase becomes one run. "log_wait." gives
// the isolated run "log_wait" with the stop after it.
QString isolate_latin_runs(const QString& text) {
    // Latin words, numbers, addresses, commands and ids read left to right inside the Arabic
    // sentence: each maximal run (spaces between two Latin pieces included) is isolated.
    const auto latin = [](QChar c) {
        // The ASCII test comes first because isLetterOrNumber is true for Arabic letters as well.
        // The second test adds the right arrow, so menu paths stay in one piece.
        return (c.unicode() < 0x80 && (c.isLetterOrNumber() || QStringLiteral("/_.:-@%").contains(c))) ||
               c == QChar(0x2192);
    };
    QString out;
    int i = 0;
    while (i < text.size()) {
        if (!latin(text[i])) {
            out += text[i++];
            continue;
        }
        int end = i;
        while (end < text.size()) {
            if (latin(text[end])) {
                ++end;
            } else if (text[end] == ' ' && end + 1 < text.size() && latin(text[end + 1])) {
                // Skips the space and the character after it, which the condition has already
                // found to be Latin. A space before anything else ends the run and is copied as
                // ordinary text.
                end += 2;
            } else {
                break;
            }
        }
        // A sentence's own stop or colon after the run stays outside it, at the sentence's end.
        int run_end = end;
        while (run_end > i && QStringLiteral(".:-").contains(text[run_end - 1])) --run_end;
        // A run made up of stops, colons and hyphens shrinks to nothing. It is not isolated, and
        // the next line copies it unchanged.
        if (run_end > i) out += ltr_run(text.mid(i, run_end - i));
        out += text.mid(run_end, end - run_end);
        // The run holds at least the character at i, so end lies beyond it and the loop moves on.
        i = end;
    }
    return out;
}

// The source strings are UTF-8. Titles are used as they stand, while the descriptions pass through
// isolate_latin_runs because they mix commands and menu names into Arabic sentences.
std::vector<std::pair<QString, QString>> discord_guide_steps() {
    const std::vector<std::pair<const char*, const char*>> steps{
        {"افتح بوابة المطورين",
         "روح على https://discord.com/developers/applications وسجّل دخول بحسابك بالديسكورد."},
        {"أنشئ تطبيق جديد", "اضغط \"New Application\" فوق يمين الصفحة، وحط اسم للبوت (مثلاً TORVANEKBOT)."},
        {"فعّل قراءة محتوى الرسائل",
         "من القائمة الجانبية اختر \"Bot\"، ونزّل لتحت لين \"Privileged Gateway Intents\" وفعّل \"Message Content "
         "Intent\" — هذا ضروري عشان أوامر البوت (%) تشتغل."},
        {"انسخ رمز التوكن",
         "بنفس صفحة \"Bot\" اضغط \"Reset Token\"، انسخ الرمز اللي يطلع، والصقه بحقل \"رمز API الديسكورد\" هنا "
         "بالإعدادات."},
        {"ادعِ البوت لسيرفرك",
         "من القائمة الجانبية اختر \"OAuth2 → URL Generator\"، حدد \"bot\"، واختر صلاحية \"Administrator\" (أسهل "
         "خيار)، وافتح الرابط اللي يطلع تحت عشان تضيف البوت لسيرفرك."},
        {"فعّل وضع المطوّر بديسكورد", "بتطبيق ديسكورد نفسه: الإعدادات ← متقدم (Advanced) ← فعّل Developer Mode."},
        {"أنشئ 3 قنوات نصية بسيرفرك",
         "سوّي 3 قنوات نصية بسيرفرك بنفس هذي الأسماء بالضبط: log_channel و log_active و log_wait. البوت يستخدمها كذا: "
         "log_channel يطبع فيها سجل التشغيل الكامل أول بأول، log_active يعرض فيها المهمة الشغالة حاليًا (تتحدّث كل 30 "
         "ثانية)، و log_wait يعرض فيها طابور المهام المنتظرة."},
        {"انسخ معرّفات القنوات",
         "يمين-كليك على كل قناة من الـ 3 اللي سويتها واختر \"نسخ معرّف القناة\" (Copy Channel ID)، والصق كل واحد "
         "بالحقل المناسب بصفحة \"الديسكورد\" (log_channel، log_active، log_wait)."},
        {"احفظ وشغّل البوت",
         "بعد ما تعبي كل الحقول اضغط \"حفظ الإعدادات\"، ثم روح صفحة التحكم واضغط \"تشغيل البوت\" — هذا بس يوصّل "
         "البوت بالديسكورد."},
        {"ابدأ التشغيل الفعلي",
         "البوت ما يبدأ بالدودز تلقائيًا بمجرد ما يتوصل! لازم تكتب الأمر /start بأي قناة بسيرفرك يشوفها البوت — هذا هو "
         "اللي يبدأ دورة الدودز والبيغو فعليًا."},
    };
    std::vector<std::pair<QString, QString>> out;
    for (const auto& [title, description] : steps)
        out.emplace_back(QString::fromUtf8(title), isolate_latin_runs(QString::fromUtf8(description)));
    return out;
}

void TorvanekBot::show_discord_guide() {
    new dialogs::GuideDialog(root, QStringLiteral("دليل ربط البوت بالديسكورد"),
                             QStringLiteral("🔗 دليل ربط البوت بالديسكورد"), discord_guide_steps());
}

// Seven tenths of the screen, with a cap: a 1366 pixel screen gives 956, a 1920 pixel one would
// give 1344 and gets 1000.
int lightbox_width(int screen_width) { return std::min(1000, static_cast<int>(screen_width * 0.7)); }

// Returns null, with no window opened, when pictures are not available, the file does not exist or
// it cannot be decoded. Callers have to allow for that.
QWidget* TorvanekBot::open_image_lightbox(const std::filesystem::path& path) {
    if (!imaging::image_library_available() || !std::filesystem::exists(path)) return nullptr;
    const int max_w = lightbox_width(screen_width());
    QImage image;
    try {
        // Decoded before any window exists: an undecodable file opens nothing.
        image = _load_rounded_image(path, max_w, 16, palette().BG_MAIN);
    } catch (...) {
        // The bare throw raises the exception being handled once more, so that guarded can deal
        // with it like other failures. It works only inside a catch block.
        guarded("opening a picture", [] { throw; });
        return nullptr;
    }
    auto* box = new dialogs::FramedDialog(root, QStringLiteral("عرض الصورة"));
    box->setObjectName(QStringLiteral("TorvanekLightbox"));
    box->setProperty("photo", image);
    auto* frame = new QVBoxLayout(box);
    frame->setContentsMargins(20, 20, 20, 20);
    frame->setSpacing(0);
    auto* picture = new QLabel(box);
    picture->setPixmap(QPixmap::fromImage(image));
    frame->addWidget(picture);
    frame->addSpacing(14);
    auto* close = new widgets::GhostButton(box, QStringLiteral("✕ إغلاق"), [box] { box->destroy_dialog(); },
                                           font_spec{"Segoe UI", 10}, {}, 120);
    frame->addWidget(close, 0, Qt::AlignHCenter);
    // Taken after the last widget is added: the size hint covers what the layout holds at this
    // moment.
    box->setFixedSize(box->sizeHint());
    box->open_framed();
    return box;
}

QImage TorvanekBot::_tray_image() const {
    // A file that is missing or unreadable gives a null image. The plain square below then stands
    // in, so the tray has something to show.
    QImage image(qt_text(resource_path("icon.ico")));
    if (!image.isNull()) return image;
    image = QImage(64, 64, QImage::Format_RGB32);
    image.fill(qcolour(palette().ACCENT));
    return image;
}

// Hides the window and leaves an icon as the way back. Each path without an icon on show ends with
// the window minimised to the taskbar, so it stays within the user's reach. An icon left from
// before is used again.
void TorvanekBot::minimize_to_tray() {
    if (!tray_available()) {
        minimize_window();
        return;
    }
    root->hide();
    if (!tray_icon) {
        tray_request request{QStringLiteral("torvanekbot"), _tray_image(), QStringLiteral("TORVANEKBOT - شغّال"),
                             {QStringLiteral("إظهار التطبيق"), QStringLiteral("إيقاف البوت"), QStringLiteral("إغلاق نهائي")}};
        // Kept in a local until it is shown and its callbacks are set. A tray_icon that is not
        // null is therefore a working one, which _tray_notify relies on. A failure in make_tray
        // leaves icon null and is treated like an icon that did not appear.
        std::unique_ptr<tray_icon_base> icon;
        guarded("putting the launcher in the tray", [&] { icon = make_tray(request); });
        if (!icon || !icon->shown()) {
            // No icon to bring the window back: the taskbar instead.
            icon.reset();
            // The window was hidden above and has to be shown again first, since a hidden window
            // has no taskbar button to restore it from.
            root->show();
            minimize_window();
            return;
        }
        icon->on_show = [this] { _tray_show(); };
        icon->on_stop = [this] { _tray_stop_bot(); };
        icon->on_quit = [this] { _tray_quit(); };
        tray_icon = std::move(icon);
    }
    append_log(QStringLiteral("تم تصغير التطبيق للخلفية، البوت مستمر بالعمل\n"), QStringLiteral("SYSTEM"));
}

void TorvanekBot::_tray_show() {
    // Posted rather than called, because _restore_from_tray destroys the icon whose callback is
    // still running. The zero timer lets that callback return first. _timers is the context
    // object, so the call lapses once that object is gone.
    QTimer::singleShot(0, _timers.get(), [this] { guarded("showing the launcher again", [this] { _restore_from_tray(); }); });
}

void TorvanekBot::_tray_stop_bot() {
    QTimer::singleShot(0, _timers.get(), [this] { guarded("stopping the engine", [this] { stop_bot(); }); });
}

void TorvanekBot::_tray_quit() {
    // Posted for the same reason: _quit_from_tray destroys the icon as well.
    QTimer::singleShot(0, _timers.get(), [this] { guarded("quitting the launcher", [this] { _quit_from_tray(); }); });
}

void TorvanekBot::_restore_from_tray() {
    tray_icon.reset();
    root->show();
    root->raise();
    // raise() changes the stacking order; this call asks the system to make the window the active
    // one too.
    platform::SetForegroundWindow(_hwnd());
}

void TorvanekBot::_quit_from_tray() {
    // The engine is ended without a question, as the menu entry is itself the decision.
    if (engine_running()) _kill_bot_process();
    tray_icon.reset();
    // Set before close(), so the root's event filter lets the close event pass instead of running
    // on_close.
    closing_ = true;
    root->close();
    // The window was hidden already, so its close is no last window closing: the main loop
    // is ended here, and with it the process and its hotkeys. Outside a loop, exit() would
    // only make the next loop end at once.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

void TorvanekBot::_tray_notify(const QString& message, const QString& title) {
    // Without a tray icon the message is dropped. Note the order: this method takes the message
    // first, show_message takes the title first.
    if (!tray_icon) return;
    guarded("showing a tray message", [&] { tray_icon->show_message(title, message); });
}

namespace {

// The tooltip window: a frameless label on top, shown without taking the focus.
QWidget* open_tooltip_window(QWidget* owner, const QString& text, QPoint at) {
    const auto& p = palette();
    // The owner is the parent, so the tip goes when its widget goes. The last flag keeps the tip
    // from taking the keyboard focus.
    auto* win = new QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                       Qt::WindowDoesNotAcceptFocus);
    win->setObjectName(QStringLiteral("TorvanekTooltip"));
    win->setAttribute(Qt::WA_ShowWithoutActivating);
    win->setAutoFillBackground(true);
    QPalette own = win->palette();
    own.setColor(win->backgroundRole(), qcolour(p.BORDER));
    win->setPalette(own);
    auto* frame = new QVBoxLayout(win);
    // The window is filled with the border colour and the label leaves one pixel free around it,
    // which draws the thin border.
    frame->setContentsMargins(1, 1, 1, 1);
    auto* label = new QLabel(text, win);
    label->setFont(to_qfont(FONT_LABEL));
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; padding: 4px 8px; }")
                             .arg(QString::fromStdString(p.BG_CARD_HOVER), QString::fromStdString(p.TEXT_PRIMARY)));
    frame->addWidget(label);
    // Sized to the label before it is moved and shown, so it does not appear at a default size
    // first.
    win->adjustSize();
    win->move(at);
    win->show();
    return win;
}

// Hides at once and deletes later, because it is called from event handlers. Clearing the pointer
// lets the next open make a new window without waiting for the deletion. A null pointer is
// accepted.
void close_tooltip_window(QPointer<QWidget>& win) {
    if (win) {
        win->hide();
        win->deleteLater();
    }
    win = nullptr;
}

// The bounding box of a drawn item, in the canvas's pixels.
QRectF item_box(const canvas_item& item) {
    switch (item.kind) {
        case item_kind::polygon: return item.path.boundingRect();
        case item_kind::oval:
        // Normalised because the corners may have been given in either order, and a box of
        // negative size would hold no point.
        case item_kind::rectangle: return item.box.normalized();
        case item_kind::line: {
            QPolygonF points;
            for (const auto& p : item.points) points << p;
            // Half the stroke is added on each side. The bounding box of a horizontal line has no
            // height, and the pointer could not hit it otherwise.
            return points.boundingRect().adjusted(-item.width / 2, -item.width / 2, item.width / 2, item.width / 2);
        }
        case item_kind::text: {
            // A text item's position is its middle, so half of the measured size is taken off to
            // reach the top left corner.
            const QFontMetricsF metrics(item.font);
            const double w = metrics.horizontalAdvance(item.text), h = metrics.height();
            return {item.at.x() - w / 2, item.at.y() - h / 2, w, h};
        }
        case item_kind::image: {
            QPointF top_left = item.at;
            if (item.anchor == widgets::image_anchor::center)
                top_left -= QPointF(item.image.width() / 2.0, item.image.height() / 2.0);
            return {top_left, QSizeF(item.image.size())};
        }
    }
    return {};
}

// The canvas tooltips of one canvas: each item belongs to the attachment that claimed it last.
class canvas_tooltips : public QObject {
public:
    // Becomes a child of the canvas and is deleted with it. Tracking is switched on because the
    // tips depend on moves made with no button held.
    explicit canvas_tooltips(Canvas* canvas) : QObject(canvas), canvas_(canvas) {
        canvas->setMouseTracking(true);
        canvas->installEventFilter(this);
    }
    ~canvas_tooltips() override {
        // Windows that have already been deleted have left null pointers, which
        // close_tooltip_window accepts.
        for (auto& a : attachments_) close_tooltip_window(a.win);
    }
    void attach(const std::vector<int>& ids, const QString& text, int y) {
        attachments_.push_back({text, y, {}});
        // Stores an index, not a pointer, because the vector may move its elements as it grows. An
        // item 7 claimed by the first attachment and again by the second shows the second one's
        // text from then on.
        for (const int id : ids) owner_[id] = attachments_.size() - 1;  // replaces an earlier claim
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != canvas_) return false;
        if (event->type() == QEvent::MouseMove) {
            const QPointF at = static_cast<QMouseEvent*>(event)->position();
            std::optional<int> now;
            // Goes from the highest id down, so where two items overlap the one with the higher id
            // shows its tip.
            for (auto it = owner_.rbegin(); it != owner_.rend(); ++it) {
                // Items may have been removed from the canvas since they were attached, so
                // has_item is asked before the item is read. Hidden items do not answer.
                if (canvas_->has_item(it->first) && !canvas_->item(it->first).hidden &&
                    item_box(canvas_->item(it->first)).contains(at)) {
                    now = it->first;
                    break;
                }
            }
            // Acts on a change of item, not on each move. The old tip is closed before the new one
            // is opened, because both items may belong to one attachment: closed second, the tip
            // just opened would vanish.
            if (now != over_) {
                if (over_) close_tooltip_window(attachments_[owner_.at(*over_)].win);  // left that item
                over_ = now;
                if (over_) {
                    auto& a = attachments_[owner_.at(*over_)];
                    if (!a.win) {
                        const QPoint corner = canvas_->mapToGlobal(QPoint(0, 0));
                        // The place depends on the canvas's left side and the given y, not on the
                        // pointer, so the tip does not wander with the mouse.
                        a.win = open_tooltip_window(canvas_, a.text, QPoint(corner.x(), corner.y() + a.y));
                    }
                }
            }
        } else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) {
            if (over_) close_tooltip_window(attachments_[owner_.at(*over_)].win);
            over_.reset();
        }
        // The filter only watches: the canvas still gets its events.
        return false;
    }

private:
    struct attachment {
        QString text;
        int y;
        QPointer<QWidget> win;
    };
    Canvas* canvas_;
    std::vector<attachment> attachments_;
    // Item id to index in attachments_. Entries are replaced but not erased, so the at() lookups
    // for over_ find one.
    std::map<int, std::size_t> owner_;
    std::optional<int> over_;
};

// One attachment's tooltip: opened on enter, closed on leave and when the widget is hidden.
class tooltip_attachment : public QObject {
public:
    // The widget becomes the parent, so widget_ stays valid for the life of this object.
    tooltip_attachment(QWidget* widget, QString text) : QObject(widget), widget_(widget), text_(std::move(text)) {
        widget->installEventFilter(this);
    }
    ~tooltip_attachment() override { close(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != widget_) return false;
        switch (event->type()) {
            case QEvent::Enter:
                open();
                break;
            case QEvent::Leave:
            case QEvent::Hide:
                close();
                break;
            default:
                break;
        }
        return false;
    }

private:
    void open() {
        // The tip may still be open when another enter event arrives; it is then left as it is.
        if (win_) return;
        const QPoint at = widget_->mapToGlobal(QPoint(0, 0));
        // Below the widget with a gap of 6 pixels and level with its left side. The gap keeps the
        // tip off the widget, where it would cause a leave event.
        win_ = open_tooltip_window(widget_, text_, QPoint(at.x(), at.y() + widget_->height() + 6));
    }
    void close() { close_tooltip_window(win_); }

    QWidget* widget_;
    QString text_;
    QPointer<QWidget> win_;
};

}  // namespace

// The result of new is not kept because the widget owns the attachment and deletes it.
void TorvanekBot::_add_tooltip(QWidget* widget, const QString& tip) { new tooltip_attachment(widget, tip); }

// Keeps one tracker for a canvas, found again by its name. Claims from several calls have to meet
// in the same object, or a later claim could not replace an earlier one. The static_cast relies on
// the name being given to this class alone.
void TorvanekBot::_add_canvas_tooltip(Canvas* canvas, const std::vector<int>& item_ids, const QString& tip, int y) {
    const QString name = QStringLiteral("TorvanekCanvasTooltips");
    auto* tips = static_cast<canvas_tooltips*>(canvas->findChild<QObject*>(name, Qt::FindDirectChildrenOnly));
    if (tips == nullptr) {
        tips = new canvas_tooltips(canvas);
        tips->setObjectName(name);
    }
    tips->attach(item_ids, tip, y);
}

// ---- window handling -------------------------------------------------------------------------

void TorvanekBot::_setup_borderless() {
    // Comes before the native style is read: changing window flags can make Qt replace the native
    // window, and a style set earlier would be lost with it.
    root->setWindowFlag(Qt::FramelessWindowHint, true);
    // The colour key is the window's shape, remade with the frame (_update_shape).
    guarded("giving the main window its taskbar button", [this] {
        // Still hidden: the taskbar reads the style at the first showing, so no blink.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const platform::HWND hwnd = _hwnd();
        // Reads the current style first so that the bits not named here survive. A tool window
        // gets no taskbar button and an app window does, so one bit is cleared and the other set.
        const platform::LONG style = platform::GetWindowLongW(hwnd, platform::GWL_EXSTYLE);
        platform::SetWindowLongW(hwnd, platform::GWL_EXSTYLE,
                                 (style & ~platform::WS_EX_TOOLWINDOW) | platform::WS_EX_APPWINDOW);
    });
    _maximized = false;
    _normal_geometry.reset();
    _compact = false;
}

// Gives the part of the monitor that the taskbar leaves free, as position and size: edges 0, 0,
// 1920 and 1040 give a 1920 by 1040 area. The position can be negative on a monitor left of the
// primary one. Throws when neither the nearest nor the primary monitor answers.
work_area TorvanekBot::_work_area() const {
    platform::MONITORINFO info;
    platform::HMONITOR monitor = platform::MonitorFromWindow(_hwnd(), platform::MONITOR_DEFAULTTONEAREST);
    if (monitor == 0 || !platform::GetMonitorInfoW(monitor, &info)) {
        // The primary monitor holds the desktop's origin.
        const platform::RECT origin{0, 0, 1, 1};
        monitor = platform::MonitorFromRect(&origin, platform::MONITOR_DEFAULTTOPRIMARY);
        info = platform::MONITORINFO{};
        if (monitor == 0 || !platform::GetMonitorInfoW(monitor, &info))
            throw std::runtime_error("no monitor answers for the main window");
    }
    return {info.rcWork.left, info.rcWork.top, info.rcWork.right - info.rcWork.left, info.rcWork.bottom - info.rcWork.top};
}

void TorvanekBot::toggle_maximize() {
    if (_maximized) {
        if (_normal_geometry) root->setGeometry(*_normal_geometry);
        _maximized = false;
    } else {
        const QRect normal = root->geometry();
        // Asked for before a field is changed. When _work_area throws, the window keeps its state,
        // its geometry and its icon.
        const work_area area = _work_area();
        _normal_geometry = normal;
        root->setGeometry(area.x, area.y, area.w, area.h);
        // The state is kept in this flag and not in Qt's window state: the window is merely given
        // the size of the work area.
        _maximized = true;
    }
    auto& tags = items_.at(_max_button);
    _max_button->edit(tags.at("max_icon")).hidden = _maximized;
    _max_button->edit(tags.at("restore_icon")).hidden = !_maximized;
    _max_button->edit(tags.at("restore_icon2")).hidden = !_maximized;
}

platform::HWND TorvanekBot::_hwnd() const {
    // winId() creates the native window if there is none yet, so this can be called before the
    // first showing.
    const auto native = static_cast<platform::HWND>(root->winId());
    return platform::GetAncestor(native, platform::GA_ROOT);
}

void TorvanekBot::minimize_window() { platform::ShowWindow(_hwnd(), platform::SW_MINIMIZE); }

void TorvanekBot::_watch_and_clamp_window(double deadline) {
    // A maximised window fills its work area on purpose: the fit's margin would shrink it.
    if (!_maximized) clamp_window_to_current_monitor(root);
    // Repeats every 200 ms until the deadline, about twenty checks in the four seconds that the
    // constructor sets. The deadline is handed on unchanged, so the chain ends.
    if (platform::monotonic() < deadline) clamp_job_->start(200, [this, deadline] { _watch_and_clamp_window(deadline); });
}

void TorvanekBot::_bind_window_drag() { drag = drag_record{}; }

std::string TorvanekBot::_edge_at(int x, int y) const {
    // Recomputed from the shell's present size at each call, so there is no stored geometry that
    // could be out of date after a resize.
    const hud_geometry g = _ark_hud_geometry(shell->width(), shell->height(), _nav_slot_count());
    // The outline's corners are cut off, so the corner bands of the bounding box lie outside
    // the drawn frame: a band along each cut, on the drawn side, resizes from that corner.
    static const std::array<const char*, 4> corner_codes{"nw", "ne", "sw", "se"};
    const QPointF at(x, y);
    for (size_t i = 0; i < g.chamfers.size(); ++i) {
        const auto& [a, b] = g.chamfers[i];
        const QPointF along = b - a;
        const double length = std::hypot(along.x(), along.y());
        // t is the place along the cut, 0 at a and 1 at b. With a (0, 20), b (20, 0) and the
        // pointer at (10, 14), t is 320 / 800 = 0.4, the nearest point is (8, 12) and the distance
        // about 2.8. A cut without length gives NaN, which fails both tests below.
        const double t = QPointF::dotProduct(at - a, along) / (length * length);
        const QPointF off = at - (a + t * along);
        // The codes are taken by index, so the geometry has to list its cuts as top left, top
        // right, bottom left, bottom right.
        if (t >= 0 && t <= 1 && std::hypot(off.x(), off.y()) < EDGE) return corner_codes[i];
    }
    const hud_box box = g.frame_box;
    // The vertical letter is added first, so two sides together give "nw" and not "wn", the same
    // spelling as the corner codes. An empty result means the point is on no edge and a drag there
    // moves the window.
    std::string code;
    if (y < box.y0 + EDGE) {
        code += "n";
    } else if (y > box.y1 - EDGE) {
        code += "s";
    }
    if (x < box.x0 + EDGE) {
        code += "w";
    } else if (x > box.x1 - EDGE) {
        code += "e";
    }
    return code;
}

// Records the pointer and the whole window geometry. While the window is maximised the edge is
// left empty, so no resize can start.
void TorvanekBot::press(QPoint global, QPoint local) {
    drag.pressed = true;
    drag.edge = _maximized_now() ? std::string() : _edge_at(local.x(), local.y());
    drag.mx = global.x();
    drag.my = global.y();
    const QRect at = root->geometry();
    drag.x = at.x();
    drag.y = at.y();
    drag.w = at.width();
    drag.h = at.height();
}

void TorvanekBot::drag_to(QPoint global) {
    if (!drag.pressed) return;
    // Measured from the press and not from the previous move. Limits and rounding therefore do not
    // add up, and the edge meets the pointer again when it returns from beyond the minimum size.
    const int dx = global.x() - drag.mx;
    const int dy = global.y() - drag.my;
    if (drag.edge.empty()) {
        if (!_maximized_now()) root->move(drag.x + dx, drag.y + dy);
        return;
    }
    // Read from the root, because the constructor may have lowered the minimum on a small work
    // area.
    const int min_w = root->minimumWidth();
    const int min_h = root->minimumHeight();
    int x = drag.x, y = drag.y, w = drag.w, h = drag.h;
    const auto has = [&](char c) { return drag.edge.find(c) != std::string::npos; };
    if (has('e')) w = std::max(min_w, w + dx);
    if (has('s')) h = std::max(min_h, h + dy);
    if (has('w')) {
        // The right side has to stay still, so x moves by what the width really lost. With x 100,
        // width 1300, minimum 1280 and dx 50, the width stops at 1280 and x becomes 120: the right
        // side remains at 1400. Adding dx itself would push the window along.
        const int nw = std::max(min_w, w - dx);
        x += w - nw;
        w = nw;
    }
    if (has('n')) {
        // The same for the top side, with the bottom held still.
        const int nh = std::max(min_h, h - dy);
        y += h - nh;
        h = nh;
    }
    root->setGeometry(x, y, w, h);
}

void TorvanekBot::motion(QPoint local) {
    const std::string code = _maximized_now() ? std::string() : _edge_at(local.x(), local.y());
    // Looks the edge code up in the table. A code without an entry leaves the cursor as it was.
    for (const auto& [edge, cursor] : CURSORS) {
        if (edge == code) {
            shell->setCursor(QCursor(static_cast<Qt::CursorShape>(cursor_shape(cursor))));
            return;
        }
    }
}

// Fractions are cut off, not rounded: 59.9 gives 00:59 and 3725.9 gives 1:02:05. The hours appear
// from 3600 seconds on and are not padded.
QString TorvanekBot::_format_countdown(double seconds) {
    // Not above 0 (NaN included) is 00:00; a huge number stays a number of hours.
    const double whole = seconds > 0 ? std::floor(std::min(seconds, 1e12)) : 0.0;
    // Converting a double beyond the range of long long is undefined. The cap of 1e12 above comes
    // first, so infinity can be converted too.
    const auto s = static_cast<long long>(whole);
    const long long h = s / 3600, m = s % 3600 / 60, sec = s % 60;
    const auto two = [](long long v) { return QStringLiteral("%1").arg(v, 2, 10, QChar('0')); };
    if (h >= 1) return QStringLiteral("%1:%2:%3").arg(h).arg(two(m), two(sec));
    return QStringLiteral("%1:%2").arg(two(m), two(sec));
}

}  // namespace launcher
