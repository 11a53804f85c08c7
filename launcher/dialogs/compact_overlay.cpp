#include "dialogs/compact_overlay.hpp"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

#include "common/json_store.hpp"
#include "constants/fonts_and_sizes.hpp"
#include "constants/folder_layout.hpp"
#include "constants/palette.hpp"
#include "dialogs/ark_dialog.hpp"
#include "platform/clock.hpp"
#include "platform/window_show.hpp"
#include "platform/window_style.hpp"
#include "rendering/card.hpp"
#include "rendering/colour.hpp"
#include "rendering/imaging.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/ark_button.hpp"
#include "window/torvanekbot.hpp"

namespace launcher::dialogs {
namespace {

constexpr Qt::WindowFlags passive_window = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                           Qt::WindowDoesNotAcceptFocus;
constexpr int refresh_ms = 1000;

QColor colour(const std::string& hex) { return QColor(QString::fromStdString(hex)); }

void fill(QWidget* widget, const std::string& background) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, colour(background));
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

// Every label of the card: on the card's fill, showing a text or the live value of a variable
// (through show, which makes the display form of the value).
QLabel* label(QWidget* parent, const widgets::text_variable& var, const QString& text, const std::string& fg,
              const font_spec& font, std::function<QString(const QString&)> show = {}, const std::string& bg = {}) {
    auto* l = new QLabel(parent);
    fill(l, bg.empty() ? launcher::palette().ARK_CARD_FILL : bg);
    QPalette colours = l->palette();
    colours.setColor(QPalette::WindowText, colour(fg));
    l->setPalette(colours);
    l->setFont(to_qfont(font));
    if (!show) show = [](const QString& v) { return v; };
    if (var) {
        l->setText(show(var->get()));
        QObject::connect(var.get(), &widgets::TextVariable::changed, l,
                         [l, show](const QString& value) { l->setText(show(value)); });
    } else {
        l->setText(text);
    }
    return l;
}

QHBoxLayout* row(QBoxLayout* rows, int gap_above) {
    rows->addSpacing(gap_above);
    auto* r = new QHBoxLayout;
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(0);
    rows->addLayout(r);
    return r;
}

// A task line reads right to left whatever script its name starts with.
QString name_shown(const QString& value) { return rtl(value == QStringLiteral("-") ? value : name_run(value)); }
QString line_shown(const QString& value) { return rtl(value); }

}  // namespace

CompactOverlay::CompactOverlay(TorvanekBot& owner)
    : QWidget(nullptr, passive_window),
      app(owner),
      current_var(widgets::make_text_variable(QStringLiteral("-"))),
      next_var(widgets::make_text_variable(QStringLiteral("-"))),
      errors_var(widgets::make_text_variable(QStringLiteral("0 أخطاء"))),
      refresh_(this, "compact card refresh") {
    const palette_colours& p = launcher::palette();
    setAttribute(Qt::WA_ShowWithoutActivating);
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(W, H);
    // Gone with the launcher's root window, which is not its native owner.
    if (app.root) QObject::connect(app.root, &QObject::destroyed, this, [this] { delete this; });

    if (imaging::image_library_available()) _card = _ark_card_cutout(W, H);
    const rgb_colour key = parse_colour(p.ARK_HUD_OUTSIDE);
    // The key colour is see-through: the window's shape is the rest of the picture.
    setMask(_card ? shape_of(*_card, key) : QRegion(PAD, PAD - 4, W - 2 * PAD, H - 2 * PAD));

    body = new QWidget(this);
    fill(body, p.ARK_CARD_FILL);
    body->setGeometry(PAD, PAD - 4, W - 2 * PAD, H - 2 * PAD);
    body->raise();
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    QHBoxLayout* header = row(rows, 0);  // right to left: title, dot, then the run time at the far left
    header->addWidget(label(body, {}, QStringLiteral("TORVANEKBOT"), p.ARK_TITLE_CYAN, {"Segoe UI Semibold", 10}));
    header->addSpacing(6);
    dot = label(body, {}, QStringLiteral("\u25CF"), p.SUCCESS, {"Segoe UI", 10});
    header->addWidget(dot);
    header->addStretch(1);
    QLabel* uptime = label(body, app.stat_uptime_var, {}, p.ARK_CARD_TEXT, {"Consolas", 11});
    QFont bold = uptime->font();
    bold.setBold(true);
    uptime->setFont(bold);
    header->addWidget(uptime);

    const auto task_row = [&](const QString& title, const widgets::text_variable& var,
                              std::function<QString(const QString&)> show) {
        QHBoxLayout* r = row(rows, 5);
        r->addWidget(label(body, {}, title, p.TEXT_MUTED, {"Segoe UI", 9}));
        r->addSpacing(8);
        r->addWidget(label(body, var, {}, p.ARK_CARD_TEXT, {"Segoe UI Semibold", 10}, std::move(show)));
        r->addStretch(1);
    };
    task_row(QStringLiteral("الحالية"), current_var, name_shown);
    task_row(QStringLiteral("التالية"), next_var, line_shown);  // the name is isolated in the value

    QHBoxLayout* counters = row(rows, 8);
    const font_spec counter_font{"Segoe UI Semibold", 10};
    for (const auto& [var, fg] : {std::pair{app.stat_rounds_var, std::string("#9FEBFF")},
                                  std::pair{app.stat_suicide_var, std::string("#FFC97A")},
                                  std::pair{errors_var, std::string("#FF8FA3")}}) {
        QLabel* l = label(body, var, {}, fg, counter_font);
        l->setAlignment(Qt::AlignCenter);
        counters->addWidget(l, 1);
    }
    rows->addStretch(1);

    // The controls: two buttons centred at the top, left to right, then the hint.
    controls = new QWidget(nullptr, passive_window);
    controls->setAttribute(Qt::WA_ShowWithoutActivating);
    controls->setLayoutDirection(Qt::LeftToRight);
    fill(controls, p.ARK_HUD_OUTSIDE);
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(6);
    bar->addStretch(1);
    enlarge_button = new widgets::SmallArkButton(
        controls, QStringLiteral("تكبير"), [this] { app.leave_compact_mode(); }, false, p.ARK_HUD_OUTSIDE);
    stop_button = new widgets::SmallArkButton(
        controls, QStringLiteral("\u25A0  إيقاف البوت"), [this] { app.stop_bot_from_overlay(); }, true,
        p.ARK_HUD_OUTSIDE);
    bar->addWidget(enlarge_button);
    bar->addWidget(stop_button);
    bar->addStretch(1);
    column->addLayout(bar);
    // Each half under its button, left to right as the buttons stand: isolated whole, or the
    // Arabic words and the second combination between them would read as one right-to-left run.
    const QString hint_text = ltr_run(QStringLiteral("Ctrl+Shift+M  تكبير")) + QStringLiteral("      ") +
                              ltr_run(QStringLiteral("Ctrl+Shift+S  إيقاف"));
    hint = label(controls, {}, hint_text, "#9FEBFF", {"Segoe UI", 8}, {}, p.ARK_HUD_OUTSIDE);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    hint->setContentsMargins(4, 0, 0, 0);
    column->addWidget(hint);

    _tick();
}

CompactOverlay::~CompactOverlay() { delete controls.data(); }

void CompactOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colour(launcher::palette().ARK_HUD_OUTSIDE));
    if (_card) painter.drawImage(0, 0, *_card);
}

void CompactOverlay::show_passive(int x, int y) {
    setGeometry(x, y, W, H);
    _make_passive(this, true);
    controls->adjustSize();
    const QSize wanted = controls->sizeHint();
    controls->setGeometry(x + 6, y - wanted.height() - 4, wanted.width(), wanted.height());
    // Only the buttons and the hint show: the key colour around them is see-through.
    const QImage drawn = controls->grab().toImage();
    const QRegion shape = shape_of(drawn, parse_colour(launcher::palette().ARK_HUD_OUTSIDE));
    if (!shape.isEmpty()) controls->setMask(shape);
    _make_passive(controls, false);
}

void CompactOverlay::hide() {
    QWidget::hide();
    if (controls) controls->hide();
}

void CompactOverlay::_make_passive(QWidget* win, bool click_through) {
    // In this order: a change of the flags makes the toolkit compute the native styles afresh,
    // and the taskbar reads the extended style only when a window is shown.
    if (!(win->windowFlags() & Qt::WindowStaysOnTopHint)) win->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    platform::HWND hwnd = 0;
    platform::LONG ex = 0;
    try {
        const auto native = static_cast<platform::HWND>(win->winId());  // makes the native window exist
        hwnd = platform::GetAncestor(native, platform::GA_ROOT);
        ex = platform::GetWindowLongW(hwnd, platform::GWL_EXSTYLE);
        ex |= platform::WS_EX_TOOLWINDOW | platform::WS_EX_NOACTIVATE | platform::WS_EX_TOPMOST;
        if (click_through) ex |= platform::WS_EX_TRANSPARENT;
        platform::SetWindowLongW(hwnd, platform::GWL_EXSTYLE, ex);
        platform::SetWindowDisplayAffinity(hwnd, platform::WDA_EXCLUDEFROMCAPTURE);
    } catch (...) {
        hwnd = 0;  // the window stays on top through the toolkit
    }
    win->show();
    if (hwnd == 0) return;
    try {
        // Again once shown: a window manager takes some of these only from a mapped window.
        platform::SetWindowLongW(hwnd, platform::GWL_EXSTYLE, ex);
        platform::SetWindowPos(hwnd, platform::HWND_TOPMOST, 0, 0, 0, 0,
                               platform::SWP_NOSIZE | platform::SWP_NOMOVE | platform::SWP_NOACTIVATE |
                                   platform::SWP_SHOWWINDOW);
    } catch (...) {
        // On top through the toolkit all the same.
    }
}

void CompactOverlay::_tick() {
    // Current line.
    QString current = QStringLiteral("-");
    if (app._current_task && !app._current_task->isEmpty()) {
        current = *app._current_task;
    } else if (!app.last_action.isEmpty()) {
        current = app.last_action;
    }
    current_var->set(current);

    // Next line: the name with its countdown, or after the current one once it is due.
    QString next_name = QStringLiteral("-");
    if (app._next_task && !app._next_task->first.isEmpty()) {
        const auto& [name, due] = *app._next_task;
        next_name = name;
        const double left = due - platform::time_now();
        if (left > 0) {
            next_var->set(name_run(name) + QStringLiteral("  \u23F1 ") + ltr_run(TorvanekBot::_format_countdown(left)));
        } else {
            next_var->set(name_run(name) + QStringLiteral("  (بعد الحالية)"));
        }
    } else {
        next_var->set(QStringLiteral("-"));
    }

    errors_var->set(QString::number(app.error_count) + QStringLiteral(" أخطاء"));

    const bool running = app.engine_running();
    const palette_colours& p = launcher::palette();
    QPalette colours = dot->palette();
    colours.setColor(QPalette::WindowText, colour(running ? p.SUCCESS : p.DANGER));
    dot->setPalette(colours);

    // The mirror, rewritten only when its task lines change; a failed write waits for the next change.
    const std::string mirror = ("current: " + current + "\r\nnext: " + next_name + "\r\n").toStdString();
    if (!_mirrored || *_mirrored != mirror) {
        _mirrored = mirror;
        try {
            common::write_text_atomically(launcher::layout().CARD_MIRROR_FILE,
                                          platform::format_local_time(platform::time_now(), "%H:%M:%S") + "\r\n" + mirror);
        } catch (const std::exception&) {
            // Nobody inside the system reads the file.
        }
    }

    refresh_.start(refresh_ms, [this] { _tick(); });
}

}  // namespace launcher::dialogs
