// The engine's supervision: start, stop and the process tree's end, the running and stopped
// indicators, the output reader, the live log with its alerts, the task list, compact mode,
// the global hotkeys and the close flow.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <typeinfo>

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "common/paths.hpp"
#include "constants/default_tables.hpp"
#include "constants/folder_layout.hpp"
#include "constants/fonts_and_sizes.hpp"
#include "constants/palette.hpp"
#include "dialogs/compact_overlay.hpp"
#include "dialogs/confirm_dialogs.hpp"
#include "platform/clock.hpp"
#include "platform/engine_spawn.hpp"
#include "platform/error_text.hpp"
#include "platform/hotkeys.hpp"
#include "platform/input.hpp"
#include "platform/job.hpp"
#include "platform/process.hpp"
#include "platform/window.hpp"
#include "platform/window_show.hpp"
#include "utilities/game_window.hpp"
#include "utilities/guard.hpp"
#include "utilities/hotkey_log.hpp"
#include "utilities/json_store.hpp"
#include "utilities/text_direction.hpp"
#include "utilities/path_text.hpp"
#include "widgets/ark_button.hpp"
#include "widgets/card_frame.hpp"
#include "widgets/ghost_button.hpp"
#include "widgets/heartbeat_monitor.hpp"
#include "widgets/mini_toggle.hpp"
#include "pages/control_page.hpp"
#include "pages/page_parts.hpp"
#include "window/engine_output.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {

namespace fs = std::filesystem;

// What the worker threads post through: a context object of the GUI thread that goes with the
// window, so a call queued for a window that has gone is dropped with the context.
struct supervision_link {
    std::mutex mutex;
    std::unique_ptr<QObject> context;
    TorvanekBot* bot = nullptr;
};

std::shared_ptr<supervision_link> make_supervision_link(TorvanekBot* bot) {
    auto link = std::make_shared<supervision_link>();
    link->context = std::make_unique<QObject>();
    link->bot = bot;
    return link;
}

void close_supervision_link(const std::shared_ptr<supervision_link>& link) {
    if (!link) return;
    std::lock_guard lock(link->mutex);
    link->context.reset();
    link->bot = nullptr;
}

namespace {

QString colour(const std::string& hex) { return QString::fromStdString(hex); }

// A zero-delay call on the GUI thread, after everything posted before it; false once the
// window is gone.
bool post(const std::shared_ptr<supervision_link>& link, const char* what, std::function<void(TorvanekBot&)> call) {
    std::lock_guard lock(link->mutex);
    if (!link->context) return false;
    TorvanekBot* bot = link->bot;
    QMetaObject::invokeMethod(
        link->context.get(), [bot, what, call = std::move(call)] { guarded(what, [&] { call(*bot); }); },
        Qt::QueuedConnection);
    return true;
}

void set_foreground_colour(QLabel* label, const std::string& hex) {
    QPalette own = label->palette();
    own.setColor(QPalette::WindowText, QColor(colour(hex)));
    label->setPalette(own);
}

QLabel* engine_text_label(QWidget* parent, const QString& content, const std::string& fg, const QFont& font) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // engine and station text is never markup
    label->setText(content);
    label->setFont(font);
    label->setAutoFillBackground(true);
    QPalette own = label->palette();
    own.setColor(QPalette::Window, QColor(colour(palette().BG_CARD)));
    own.setColor(QPalette::WindowText, QColor(colour(fg)));
    label->setPalette(own);
    return label;
}

QFont font_of(const char* family, int points, bool bold = false) {
    QFont font = to_qfont(font_spec{family, points});
    font.setBold(bold);
    return font;
}

// Empties a container widget's layout, destroying the widgets in it.
QBoxLayout* emptied_box(QWidget* body) {
    auto* box = qobject_cast<QBoxLayout*>(body->layout());
    if (box == nullptr) {
        delete body->layout();
        box = new QVBoxLayout(body);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
    }
    page_parts::empty_layout(box);
    return box;
}

// A text cut to keep code points followed by "..." when it has more than limit of them.
QString cut(const QString& s, int limit, int keep) {
    const QList<uint> points = s.toUcs4();
    if (points.size() <= limit) return s;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), keep) + QStringLiteral("...");
}


// The snapshot's values as the view uses them; a value of the wrong type ends the update.
const common::json& must_be(const common::json& v, bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("the queue snapshot's ") + what + " is not what the engine writes");
    return v;
}
QString name_of(const common::json& v, const char* what) {
    if (v.is_null()) return {};
    must_be(v, v.is_string(), what);
    return QString::fromStdString(v.get<std::string>());
}
double seconds_of(const common::json& entry) {
    if (!entry.contains("remaining")) return 0.0;
    const auto& r = must_be(entry.at("remaining"), entry.at("remaining").is_number(), "remaining");
    return r.get<double>();
}
QString count_text(const common::json& counts, const std::string& name) {
    if (!counts.contains(name)) return QStringLiteral("0");
    const auto& c = counts.at(name);
    if (c.is_string()) return QString::fromStdString(c.get<std::string>());
    return QString::fromStdString(c.dump());
}

// The names of a station file's records.
std::vector<QString> station_names(const fs::path& path) {
    const common::json list = load_json(path, common::json::array());
    std::vector<QString> names;
    if (list.is_object()) return names;  // its keys are no records
    must_be(list, list.is_array(), "station file");
    for (const auto& entry : list) {
        if (entry.is_object() && entry.contains("name") && entry.at("name").is_string())
            names.push_back(QString::fromStdString(entry.at("name").get<std::string>()));
    }
    return names;
}

const QRegularExpression& level_pattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(\b(ERROR|WARNING|DEBUG|INFO|CRITICAL)\b(?:\s*-\s*([a-zA-Z_]\w*)\s*-)?)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& record_pattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\d{2}:\d{2}:\d{2}\s*-\s*(?:ERROR|WARNING|CRITICAL)\s*-\s*\w+\s*-\s*(.+)$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

std::string error_text(const std::exception& e) { return std::string(typeid(e).name()) + ": " + e.what(); }

}  // namespace

// ---- process control -------------------------------------------------------------------------

bool TorvanekBot::engine_running() const { return process && !process->exit_code().has_value(); }

void TorvanekBot::start_bot() {
    // A start that does not go ahead puts the switch back to what runs.
    const auto refused = [this] {
        if (start_toggle) start_toggle->set(engine_running());
    };
    if (engine_running()) {
        show_toast(QStringLiteral("البوت شغّال أصلاً"), "warning");
        refused();
        return;
    }
    const fs::path exe = layout().ENGINE_EXE;
    std::error_code ec;
    if (!fs::exists(exe, ec)) {
        show_toast(QStringLiteral("ما لقيت ملف تشغيل البوت هنا:") + "\n" + qt_text(exe), "error");
        refused();
        return;
    }
    // The log as the last run left it, marked before the new one can empty it and write.
    log_mark log_start = log_end(_engine_log_path);
    std::shared_ptr<platform::piped_child> spawned;
    try {
        const platform::HANDLE job = job_handle.value_or(0);
        platform::piped_spawn result = spawn_engine(job, common::path_to_utf8(exe), {}, common::path_to_utf8(layout().DUDEZ_DIR));
        if (!result.child) {
            show_toast(QString::fromStdString(result.error), "error");
            refused();
            return;
        }
        spawned = result.child;
        process = spawned;
        // Joined at the spawn; one outside the group is kept in the group's state.
        if (!spawned->joined()) assign_process_to_job(job_handle, spawned->pid());
        _start_reader(spawned);
        bot_start_time = platform::time_now();
        _bot_start_monotonic = platform::monotonic();
        error_count = 0;
        warning_count = 0;
        last_action = QStringLiteral("-");
        suicide_count = 0;
        round_count = 0;
        stat_suicide_var->set(QString::number(suicide_count) + QStringLiteral(" انتحار"));
        stat_rounds_var->set(QString::number(round_count) + QStringLiteral(" جولة"));
        _engine_log_offset = log_start.offset;
        _engine_log_seen = std::move(log_start.seen);
        _engine_log_partial.clear();
        alerts.clear();
        _refresh_alerts_view();
        // The new run shows its own tasks once it has any: none of the last run's.
        _current_task.reset();
        _next_task.reset();
        _show_no_tasks();
        set_status(true);
        append_log(QStringLiteral("تم تشغيل البوت\n"), QStringLiteral("SYSTEM"));
        show_toast(QStringLiteral("تم تشغيل البوت بنجاح"), "success");
        const bool compact = !app_state.is_object() || !app_state.contains("compact_on_start") ||
                             truthy(app_state.at("compact_on_start"));
        if (compact) _compact_job->start(600, [this] { enter_compact_mode(); });
    } catch (const std::exception& e) {
        // A half-made start leaves no engine playing behind a window that shows an error.
        if (spawned) {
            _kill_bot_process();
            guarded("showing the stopped engine", [this] { set_status(false); });
        }
        show_toast(QString::fromStdString(platform::exception_text(e)), "error");
    }
}

void TorvanekBot::stop_bot() {
    if (engine_running()) {
        _kill_bot_process();
        append_log(QStringLiteral("تم إيقاف البوت\n"), QStringLiteral("SYSTEM"));
        show_toast(QStringLiteral("تم إيقاف البوت"), "info");
    } else {
        show_toast(QStringLiteral("ما فيه بوت شغّال"), "warning");
    }
    process.reset();
    bot_start_time.reset();
    _bot_start_monotonic.reset();
    set_status(false);
    suicide_count = 0;
    round_count = 0;
    stat_suicide_var->set(QString::number(suicide_count) + QStringLiteral(" انتحار"));
    stat_rounds_var->set(QString::number(round_count) + QStringLiteral(" جولة"));
}

void TorvanekBot::_kill_bot_process() {
    bool by_job = false;
    if (job_handle && *job_handle != 0) {
        try {
            platform::TerminateJobObject(*job_handle, 1);
            by_job = true;
        } catch (...) {
        }
    }
    // Without the group, and for an engine that never joined it, the child itself.
    if (process && (!by_job || !process->joined())) {
        try {
            process->terminate();
        } catch (...) {
        }
    }
}

void TorvanekBot::_on_start_toggle(bool running) {
    if (running) {
        start_bot();
    } else {
        stop_bot();
    }
}

void TorvanekBot::set_status(bool running) {
    const auto& p = palette();
    if (start_toggle) start_toggle->set(running);
    status_var->set(running ? QStringLiteral("شغّال") : QStringLiteral("متوقف"));
    set_foreground_colour(status_dot, running ? p.SUCCESS : p.DANGER);
    sidebar_status_text.value().config(running ? p.SUCCESS : p.TEXT_SECONDARY,
                                running ? QStringLiteral("شغّال") : QStringLiteral("متوقف"));
    sidebar_status_dot.value().config(running ? p.SUCCESS : p.DANGER);
    if (running) {
        heartbeat->start();
    } else {
        heartbeat->stop();
    }
    if (compact_btn) compact_btn->setVisible(running);
    if (!running) {
        exit_compact_mode(true);
        _next_task.reset();
        _current_task.reset();
    }
}

void TorvanekBot::_on_process_ended(const std::shared_ptr<platform::piped_child>& run) {
    if (process && process != run) return;  // an earlier run's late notice
    set_status(false);
    if (tray_icon) _tray_notify(QStringLiteral("البوت توقف عن العمل"), QStringLiteral("TORVANEKBOT"));
}

void TorvanekBot::_start_reader(std::shared_ptr<platform::piped_child> run) {
    std::thread([link = _link, run = std::move(run)] {
        try {
            const bool ended = read_engine_output(*run, [&](engine_line line) {
                if (line.snapshot) {
                    return post(link, "showing a queue snapshot",
                                [value = std::move(line.value)](TorvanekBot& bot) { bot.update_tasks_view(value); });
                }
                return post(link, "showing an engine line", [t = std::move(line.text)](TorvanekBot& bot) { bot.append_log(t); });
            });
            if (ended) post(link, "the engine's end", [run](TorvanekBot& bot) { bot._on_process_ended(run); });
        } catch (...) {
            // The window is gone or the pipe failed: the reader ends quietly.
        }
    }).detach();
}

// ---- live log and alerts ---------------------------------------------------------------------

void TorvanekBot::append_log(const QString& line, const std::optional<QString>& tag) { _log_line(line, tag, line, true); }

void TorvanekBot::_take_engine_record(const QString& record) {
    // The alert holds the record's message: its first line without the time, level and name,
    // then the lines that carry it on.
    const qsizetype first_end = record.indexOf(QLatin1Char('\n'));
    QString rest = first_end < 0 ? QString() : record.mid(first_end + 1);
    while (!rest.isEmpty() && rest.back().isSpace()) rest.chop(1);  // a traceback keeps its indents
    const QString alert_text = rest.isEmpty() ? record : _simplify_log_line(record.left(first_end)) + "\n" + rest;
    // The task list names what runs: the record's function name does not replace it.
    _log_line(record, std::nullopt, alert_text, false);
}

void TorvanekBot::_log_line(const QString& line, const std::optional<QString>& tag, const QString& alert_text,
                            bool names_last_action) {
    const QRegularExpressionMatch match = level_pattern().match(line);
    std::optional<QString> display = tag;
    QString level;
    if (match.hasMatch()) {
        level = match.captured(1);
        if (!display) display = level == QStringLiteral("CRITICAL") ? QStringLiteral("ERROR") : level;
        if (level == QStringLiteral("ERROR") || level == QStringLiteral("CRITICAL")) {
            ++error_count;
            _add_alert(QStringLiteral("ERROR"), alert_text);
        } else if (level == QStringLiteral("WARNING")) {
            ++warning_count;
            _add_alert(QStringLiteral("WARNING"), alert_text);
        }
        if (names_last_action && !match.captured(2).isEmpty()) last_action = match.captured(2);
    }
    log_placeholder->hide();
    std::vector<std::string> tags;
    if (display) tags.push_back(display->toStdString());
    tags.push_back("RTL");
    log_text->insert_end(line, tags);
    log_text->verticalScrollBar()->setValue(log_text->verticalScrollBar()->maximum());
}

QString TorvanekBot::_simplify_log_line(const QString& line) {
    const QString stripped = line.trimmed();
    const QRegularExpressionMatch match = record_pattern().match(stripped);
    return match.hasMatch() ? match.captured(1) : stripped;
}

void TorvanekBot::_add_alert(const QString& kind, const QString& line) {
    const QString message = _simplify_log_line(line);
    if (message.isEmpty()) return;
    alerts.insert(alerts.begin(),
                  alert_entry{kind, message, QString::fromStdString(platform::format_local_time(platform::time_now(), "%H:%M:%S"))});
    if (alerts.size() > 30) alerts.resize(30);
    _refresh_alerts_view();
}

void TorvanekBot::_refresh_alerts_view() {
    const auto& p = palette();
    QBoxLayout* box = emptied_box(alerts_body);
    if (alerts.empty()) {
        auto* none = engine_text_label(alerts_body, QStringLiteral("✅ ما فيه أخطاء أو تحذيرات حتى الآن"), p.TEXT_MUTED,
                                 to_qfont(FONT_LABEL));
        none->setContentsMargins(0, 6, 0, 6);
        box->addWidget(none, 0, Qt::AlignRight | Qt::AlignAbsolute);
        if (_alerts_unlisted) _alerts_unlisted(0);
        return;
    }
    const std::size_t shown = std::min<std::size_t>(alerts.size(), 4);
    for (std::size_t i = 0; i < shown; ++i) {
        const alert_entry& a = alerts[i];
        auto* row = new QWidget(alerts_body);
        row->setObjectName(QStringLiteral("alert_row"));
        row->setLayoutDirection(Qt::RightToLeft);  // the icon at the right edge
        auto* items = new QHBoxLayout(row);
        items->setContentsMargins(0, 3, 0, 3);
        items->setSpacing(0);
        const bool error = a.kind == QStringLiteral("ERROR");
        auto* icon = engine_text_label(row, error ? QStringLiteral("❌") : QStringLiteral("⚠"), error ? p.DANGER : "#f0b132",
                                 font_of("Segoe UI", 11));
        icon->setObjectName(QStringLiteral("alert_icon"));
        auto* message = engine_text_label(row, rtl_line(a.text), p.TEXT_PRIMARY, to_qfont(FONT_LABEL));
        message->setObjectName(QStringLiteral("alert_text"));
        message->setWordWrap(true);
        message->setMaximumWidth(640);
        message->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        auto* time = engine_text_label(row, a.time, p.TEXT_MUTED, font_of("Consolas", 9));
        time->setObjectName(QStringLiteral("alert_time"));
        items->addWidget(icon);
        items->addSpacing(8);
        // The text beside its icon at the right, up to its wrap width; what is left stays
        // between it and the time at the left.
        items->addWidget(message, 16);
        items->addStretch(1);
        items->addWidget(time);
        box->addWidget(row);
    }
    // The older ones are told of under the rows, with those the card has no room for.
    if (_alerts_unlisted) _alerts_unlisted(static_cast<int>(alerts.size() - shown));
}

void TorvanekBot::clear_log() {
    log_text->clear();
    log_placeholder->show();
}

void TorvanekBot::clear_alerts() {
    alerts.clear();
    _refresh_alerts_view();
}

void TorvanekBot::_toggle_technical_log() {
    log_visible = !log_visible;
    _log_card->setVisible(log_visible);
    widgets::CanvasItemProxy(log_toggle_btn, log_toggle_btn->label)
        .config(std::nullopt, log_visible ? QStringLiteral("🛠 إخفاء السجل التقني")
                                          : QStringLiteral("🛠 عرض السجل التقني (للدعم الفني)"));
    if (!log_visible || control_scroll == nullptr) return;
    // In a short window the shown card pushes the button below the fold: once the column has
    // its new height, the log is scrolled into view, with the button under it when both fit.
    QMetaObject::invokeMethod(
        _timers.get(),
        [this] {
            guarded("bringing the log into view", [this] {
                if (!log_visible) return;
                QCoreApplication::sendPostedEvents(control_scroll->widget(), QEvent::LayoutRequest);
                control_scroll->ensureWidgetVisible(log_toggle_btn, 0, 0);
                control_scroll->ensureWidgetVisible(_log_card, 0, 0);
            });
        },
        Qt::QueuedConnection);
}

void TorvanekBot::open_error_screenshots() {
    try {
        const fs::path folder = layout().DUDEZ_DIR / "source" / "logs" / "screenshots";
        fs::create_directories(folder);
        bool any = false;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = common::path_to_utf8(entry.path().filename());
            if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".jpg") == 0) any = true;
        }
        if (!any) show_toast(QStringLiteral("ما فيه صور أخطاء للحين - تنحفظ تلقائيًا مع أول خطأ"), "info");
        platform::open_uri(QUrl::fromLocalFile(qt_text(folder)).toString().toStdString());
    } catch (...) {
        // Nothing to show: the launcher goes on.
    }
}

// ---- task list -------------------------------------------------------------------------------

QString TorvanekBot::_render_name() const {
    const auto pick = [](const common::json& record) -> std::optional<QString> {
        if (record.is_object() && record.contains("bed_spawn") && record.at("bed_spawn").is_string())
            return QString::fromStdString(record.at("bed_spawn").get<std::string>());
        return std::nullopt;
    };
    if (auto own = pick(settings)) return *own;
    return pick(DEFAULT_SETTINGS()).value_or(QStringLiteral("DUDEZRENDER"));
}

QString TorvanekBot::_friendly_task_name(const QString& name) const {
    if (name.isEmpty()) return QStringLiteral("-");
    if (name == _render_name()) return QStringLiteral("استراحة في التك بود");
    if (name == QStringLiteral("industry")) return QStringLiteral("الصناعة");
    const QStringList parts = name.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    const std::vector<QString> pego = station_names(layout().PEGO_FILE);
    const std::vector<QString> dudez = station_names(layout().DUDEZ_FILE);
    const auto all_in = [&](const std::vector<QString>& names) {
        return !parts.isEmpty() && std::all_of(parts.begin(), parts.end(), [&](const QString& part) {
            return std::find(names.begin(), names.end(), part) != names.end();
        });
    };
    if (all_in(pego)) return QStringLiteral("البيغو");
    if (all_in(dudez)) return QStringLiteral("الدودز");
    return cut(name, 24, 21);
}

void TorvanekBot::_show_no_tasks() {
    tasks_placeholder = nullptr;  // destroyed with the rest of the body
    QBoxLayout* box = emptied_box(tasks_body);
    auto* none = engine_text_label(tasks_body, QStringLiteral("ما فيه مهام بعد - شغّل البوت يبدأ يعرضها هنا"),
                                   palette().TEXT_MUTED, to_qfont(FONT_LABEL));
    none->setObjectName(QStringLiteral("tasks_placeholder"));
    tasks_placeholder = none;
    none->setAlignment(Qt::AlignCenter);
    none->setContentsMargins(0, 10, 0, 10);
    box->addWidget(none);
}

void TorvanekBot::update_tasks_view(const common::json& snapshot) {
    must_be(snapshot, snapshot.is_object(), "value");
    const common::json empty_list = common::json::array();
    const common::json empty_object = common::json::object();
    const common::json& waiting = snapshot.contains("waiting") ? snapshot.at("waiting") : empty_list;
    const common::json& counts = snapshot.contains("counts") ? snapshot.at("counts") : empty_object;
    must_be(waiting, waiting.is_array(), "waiting");
    must_be(counts, counts.is_object(), "counts");
    const QString render = _render_name();
    const QString running = name_of(snapshot.contains("running") ? snapshot.at("running")
                                    : snapshot.contains("current") ? snapshot.at("current")
                                                                   : common::json(),
                                    "running");
    const QString current = name_of(snapshot.contains("current") ? snapshot.at("current") : common::json(), "current");
    QString now_text;
    if (!running.isEmpty()) {
        now_text = _friendly_task_name(running);
    } else if (!current.isEmpty() && current == render) {
        now_text = QStringLiteral("استراحة في التك بود");
    } else {
        now_text = QStringLiteral("بانتظار المهمة الجاية");
    }
    _current_task = now_text;
    last_action = now_text;
    stat_action_var->set(now_text);

    tasks_placeholder = nullptr;  // destroyed with the rest of the body
    QBoxLayout* box = emptied_box(tasks_body);

    // The next task: real work ahead of the tek-pod rest, which is nearly always due.
    const common::json& active = snapshot.contains("active") ? snapshot.at("active") : empty_list;
    must_be(active, active.is_array(), "active");
    std::vector<QString> due;
    for (const auto& entry : active) {
        must_be(entry, entry.is_object() && entry.contains("name"), "active entry");
        const QString n = name_of(entry.at("name"), "name");
        if (n != running) due.push_back(n);
    }
    std::vector<std::pair<QString, double>> upcoming;
    for (const auto& entry : waiting) {
        must_be(entry, entry.is_object() && entry.contains("name"), "waiting entry");
        const QString n = name_of(entry.at("name"), "name");
        if (n != running) upcoming.emplace_back(n, seconds_of(entry));
    }
    const auto earliest = [](const std::vector<std::pair<QString, double>>& list, auto keep) {
        std::optional<std::pair<QString, double>> best;
        for (const auto& e : list) {
            if (keep(e.first) && (!best || e.second < best->second)) best = e;
        }
        return best;
    };
    std::optional<std::pair<QString, double>> pick;
    const auto real_due = std::find_if(due.begin(), due.end(), [&](const QString& n) { return n != render; });
    if (real_due != due.end()) {
        pick = std::pair{*real_due, 0.0};
    } else if (auto real = earliest(upcoming, [&](const QString& n) { return n != render; })) {
        pick = real;
    } else if (!due.empty()) {
        pick = std::pair{due.front(), 0.0};
    } else {
        pick = earliest(upcoming, [](const QString&) { return true; });
    }
    if (pick) {
        _next_task = std::pair{_friendly_task_name(pick->first), platform::time_now() + pick->second};
    } else {
        _next_task.reset();
    }

    const auto& p = palette();
    if (waiting.empty()) {
        _show_no_tasks();
        return;
    }
    auto* grid_holder = new QWidget(tasks_body);
    grid_holder->setLayoutDirection(Qt::RightToLeft);  // column 0 is the right-hand one
    auto* grid = new QGridLayout(grid_holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    box->addWidget(grid_holder);
    int position = 0;
    for (const auto& entry : waiting) {
        const QString name = entry.contains("name") ? name_of(entry.at("name"), "name") : QString();
        const double remaining = seconds_of(entry);
        auto* row = new QWidget(grid_holder);
        row->setObjectName(QStringLiteral("task_row"));
        row->setAutoFillBackground(true);
        QPalette own = row->palette();
        own.setColor(QPalette::Window, QColor(colour(p.BG_CARD)));
        row->setPalette(own);
        auto* items = new QHBoxLayout(row);
        items->setContentsMargins(position % 2 == 0 ? 16 : 0, 3, 0, 3);
        items->setSpacing(0);
        auto* title = engine_text_label(row, cut(name, 28, 25), p.TEXT_PRIMARY, font_of("Segoe UI Semibold", 11));
        title->setObjectName(QStringLiteral("task_name"));
        auto* runs = engine_text_label(row, QStringLiteral("نُفذت ") + count_text(counts, name.toStdString()) + QStringLiteral(" مرة"),
                                 p.TEXT_MUTED, font_of("Segoe UI", 9));
        runs->setObjectName(QStringLiteral("task_runs"));
        auto* countdown = engine_text_label(row, QStringLiteral("⏱ خلال ") + _format_countdown(remaining),
                                      remaining <= 10 ? p.ACCENT : p.TEXT_SECONDARY, font_of("Consolas", 9, true));
        countdown->setObjectName(QStringLiteral("task_countdown"));
        items->addWidget(title);
        items->addSpacing(10);
        items->addWidget(runs);
        items->addStretch(1);
        items->addWidget(countdown);
        grid->addWidget(row, position / 2, position % 2);
        ++position;
    }
}

// ---- compact mode ----------------------------------------------------------------------------

void TorvanekBot::enter_compact_mode() {
    if (!engine_running()) return;
    if (!compact_overlay) compact_overlay = new dialogs::CompactOverlay(*this);
    std::array<platform::LONG, 4> reference{};
    // A minimised game reports its parking rectangle far off screen: the card goes by the work area.
    const auto game_window = find_ark_window_hwnd();
    const auto game_rect = game_window && !platform::IsIconic(*game_window) ? find_ark_window_rect() : std::nullopt;
    if (game_rect) {
        reference = *game_rect;
    } else {
        const work_area area = _work_area();
        reference = {area.x, area.y, area.x + area.w, area.y + area.h};
    }
    const auto [left, top, right, bottom] = reference;
    (void)right;
    const int x = left + 16;
    const int y = bottom - dialogs::CompactOverlay::H - static_cast<int>((bottom - top) / 10);
    compact_overlay->show_passive(x, y);
    _compact = true;
    if (const auto game = find_ark_window_hwnd()) {
        if (platform::IsIconic(*game)) platform::ShowWindow(*game, platform::SW_RESTORE);
        platform::keybd_event(18, 0, 0, 0);
        platform::keybd_event(18, 0, 2, 0);
        platform::SetForegroundWindow(*game);
    }
    platform::ShowWindow(_hwnd(), platform::SW_SHOWMINNOACTIVE);
}

void TorvanekBot::exit_compact_mode(bool restore) {
    if (compact_overlay) compact_overlay->hide();
    const bool was = _compact;
    _compact = false;  // before the restore, whose map event comes later
    if (restore && was) {
        root->show();
        root->setWindowState(root->windowState() & ~Qt::WindowMinimized);
        platform::ShowWindow(_hwnd(), platform::SW_RESTORE);
        root->raise();
    }
}

void TorvanekBot::leave_compact_mode() {
    if (_compact) {
        exit_compact_mode(true);
        return;
    }
    root->show();
    root->setWindowState(root->windowState() & ~Qt::WindowMinimized);
    platform::ShowWindow(_hwnd(), platform::SW_RESTORE);
    root->raise();
}

void TorvanekBot::toggle_compact_mode() {
    if (_compact || !engine_running()) {
        leave_compact_mode();
    } else {
        enter_compact_mode();
    }
}

void TorvanekBot::stop_bot_from_overlay() {
    if (engine_running()) stop_bot();
}

void TorvanekBot::_on_root_map(const QObject* widget) {
    if (widget != root) return;
    if (_compact) exit_compact_mode(false);
}

// ---- global hotkeys --------------------------------------------------------------------------

void TorvanekBot::_start_global_hotkeys() {
    // The listener owns a copy of the log's path, as the layout may change while it waits; the
    // window stops it as it goes.
    _hotkey_listener = std::make_unique<hotkey_listener>(layout().HOTKEY_LOG_FILE);
    // Drains the presses in order; an action that fails leaves the rest for the next poll.
    _poll_hotkeys = [this] {
        try {
            while (const auto id = _hotkey_listener->take()) {
                if (*id == 1) {
                    toggle_compact_mode();
                } else if (*id == 2) {
                    if (!asking_to_close_) stop_bot_from_overlay();
                }
            }
        } catch (const std::exception& e) {
            _hotkey_log("hotkey action failed: " + error_text(e));
        }
    };
    // A timer of its own, not the controls' one-shot seam: it never stops, and tests call the
    // poll themselves.
    _hotkey_timer = new QTimer(_timers.get());
    _hotkey_timer->setSingleShot(true);
    QObject::connect(_hotkey_timer, &QTimer::timeout, _hotkey_timer, [this] {
        guarded("polling the hotkeys", _poll_hotkeys);
        _hotkey_timer->start(120);
    });
    _hotkey_timer->start(120);
}

// ---- close flow ------------------------------------------------------------------------------

std::optional<QString> TorvanekBot::_ask_close_choice(const QString& title, const QString& message) {
    const auto& p = palette();
    const std::vector<dialogs::choice_entry> choices{
        {QStringLiteral("minimize"), QStringLiteral("تصغير للخلفية"), p.ACCENT, p.ACCENT_HOVER},
        {QStringLiteral("stop"), QStringLiteral("إيقاف وإغلاق"), p.DANGER, p.DANGER_HOVER},
        {QStringLiteral("cancel"), QStringLiteral("إلغاء"), p.GRAY_BTN, p.GRAY_BTN_HOVER},
    };
    const auto answer = dialogs::ask_choice(root, title, message, choices);
    if (!answer) return std::nullopt;
    return answer->toString();
}

namespace {
// The answer of a question asked with the flag set, the flag as it was once answered.
template <typename Ask>
auto asked_with(bool& flag, Ask ask) {
    struct held {
        bool& flag;
        bool was;
        ~held() { flag = was; }
    } hold{flag, flag};
    flag = true;
    return ask();
}
}  // namespace

void TorvanekBot::on_close() {
    if (_compact) exit_compact_mode(true);
    // Each answer acts on the engine as it is once answered: one started meanwhile (the tray, a
    // finished set-up) is asked about in turn.
    for (;;) {
        if (engine_running()) {
            const auto choice = asked_with(asking_to_close_, [this] {
                return choose_on_close(QStringLiteral("تأكيد الإغلاق"), QStringLiteral("البوت لين الحين شغّال، شنو تبي تسوي؟"));
            });
            if (choice == QStringLiteral("minimize")) {
                minimize_to_tray();
                return;
            }
            if (choice != QStringLiteral("stop")) return;
            _kill_bot_process();
            break;
        }
        const bool confirmed = asked_with(asking_to_close_, [this] {
            return ask_confirm(QStringLiteral("إغلاق التطبيق"), QStringLiteral("متأكد تبي تسكّر التطبيق؟"),
                               QStringLiteral("إغلاق"), true);
        });
        if (!confirmed) return;
        if (!engine_running()) break;
    }
    closing_ = true;
    tray_icon.reset();
    if (!in_close_request_) root->close();
}

}  // namespace launcher
