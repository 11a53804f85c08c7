// The control page's live parts: the statistics tick with the recovery counts read from the
// engine's log, the resolution status, the status pulse, the pego row state and the
// brightness buttons' worker.
#include <algorithm>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMetaObject>

#include "constants/folder_layout.hpp"
#include "constants/palette.hpp"
#include "pages/capture_files.hpp"
#include "pages/control_page.hpp"
#include "pages/page_parts.hpp"
#include "platform/clock.hpp"
#include "utilities/brightness.hpp"
#include "utilities/game_window.hpp"
#include "utilities/guard.hpp"
#include "utilities/json_store.hpp"
#include "utilities/text_direction.hpp"
#include "widgets/ark_button.hpp"
#include "widgets/seams.hpp"
#include "window/engine_output.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {
namespace {

// "للدقة A" / "للدقتين A وB" / "للدقات A، B وC", each size read left to right.
QString for_sizes(const QStringList& sizes) {
    QString out = sizes.size() == 1 ? QStringLiteral("للدقة ") : sizes.size() == 2 ? QStringLiteral("للدقتين ") : QStringLiteral("للدقات ");
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        if (i > 0) out += i + 1 == sizes.size() ? QStringLiteral(" و") : QStringLiteral("، ");
        out += ltr_run(sizes[i]);
    }
    return out;
}

// The listed sizes whose image folder is empty, each once: the built-in ones lack only their
// images, the others their images and regions. Empty when every size has images.
QString missing_templates_note(const std::vector<QString>& listed, const std::filesystem::path& assets_dir) {
    QStringList built_in, custom, seen;
    for (const QString& size : listed) {
        if (seen.contains(size)) continue;
        seen << size;
        QString key = size;
        key.replace(QStringLiteral("×"), QStringLiteral("x"));
        if (holds_template_images(assets_dir, key.toStdString())) continue;
        (is_built_in_size(key.toStdString()) ? built_in : custom) << size;
    }
    QStringList lines;
    if (!built_in.isEmpty())
        lines << QStringLiteral("ما فيه صور قوالب بعد ") + for_sizes(built_in) +
                     QStringLiteral(" - التقط صورها بصفحة \"التقاط القوالب\" (مكانها جاهز بالبوت)");
    if (!custom.isEmpty())
        lines << QStringLiteral("ما فيه صور قوالب بعد ") + for_sizes(custom) +
                     QStringLiteral(" - التقط صورها ومكانها بصفحة \"التقاط القوالب\"");
    return lines.join(QChar('\n'));
}

// The bytes of a UTF-8 text with every byte that starts no valid sequence dropped.
std::string drop_undecodable(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const auto cont = [&](size_t i) { return i < bytes.size() && (at(i) & 0xC0) == 0x80; };
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char b = at(i);
        size_t n = 0;
        if (b < 0x80) n = 1;
        else if (b >= 0xC2 && b <= 0xDF) n = cont(i + 1) ? 2 : 0;
        else if (b >= 0xE0 && b <= 0xEF) {
            const bool second_ok = cont(i + 1) && !(b == 0xE0 && at(i + 1) < 0xA0) && !(b == 0xED && at(i + 1) > 0x9F);
            n = second_ok && cont(i + 2) ? 3 : 0;
        } else if (b >= 0xF0 && b <= 0xF4) {
            const bool second_ok = cont(i + 1) && !(b == 0xF0 && at(i + 1) < 0x90) && !(b == 0xF4 && at(i + 1) > 0x8F);
            n = second_ok && cont(i + 2) && cont(i + 3) ? 4 : 0;
        }
        if (n == 0) {
            ++i;
            continue;
        }
        out.append(bytes, i, n);
        i += n;
    }
    return out;
}

// Brightness steps run one at a time: exchanges with one monitor must not overlap.
struct brightness_queue {
    struct step {
        const TorvanekBot* window;  // the one whose press it is
        std::function<void()> run;
    };
    std::mutex lock;
    std::condition_variable step_ended;
    std::deque<step> steps;
    const TorvanekBot* running_for = nullptr;  // the window of the step under way
    bool running = false;
};

brightness_queue& brightness_steps() {
    static auto* queue = new brightness_queue;  // outlives a worker still running at exit
    return *queue;
}

void run_brightness_steps() {
    auto& queue = brightness_steps();
    for (;;) {
        std::function<void()> step;
        {
            std::lock_guard<std::mutex> held(queue.lock);
            if (queue.steps.empty()) {
                queue.running = false;
                return;
            }
            step = std::move(queue.steps.front().run);
            queue.running_for = queue.steps.front().window;
            queue.steps.pop_front();
        }
        guarded("adjusting the screen brightness", step);
        {
            std::lock_guard<std::mutex> held(queue.lock);
            queue.running_for = nullptr;
        }
        queue.step_ended.notify_all();
    }
}

}  // namespace

QString format_uptime(long long seconds) {
    if (seconds < 0) seconds = 0;
    const long long h = seconds / 3600, rem = seconds % 3600;
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(rem / 60, 2, 10, QLatin1Char('0'))
        .arg(rem % 60, 2, 10, QLatin1Char('0'));
}

std::string pulse_colour(double t) {
    constexpr int dim[3] = {5, 34, 16};
    constexpr int bright[3] = {33, 216, 99};
    const double phase = (std::sin(t) + 1) / 2;
    int rgb[3];
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<int>(dim[i] + (bright[i] - dim[i]) * phase);
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return text;
}

int count_phrase(const std::string& text, const std::string& phrase) {
    if (phrase.empty()) return 0;
    int count = 0;
    for (size_t at = text.find(phrase); at != std::string::npos; at = text.find(phrase, at + phrase.size())) ++count;
    return count;
}

namespace testing {
bool brightness_idle() {
    auto& queue = brightness_steps();
    std::lock_guard<std::mutex> held(queue.lock);
    return !queue.running && queue.steps.empty();
}
int brightness_steps_of(const void* window) {
    auto& queue = brightness_steps();
    std::lock_guard<std::mutex> held(queue.lock);
    return static_cast<int>(std::count_if(queue.steps.begin(), queue.steps.end(),
                                          [&](const brightness_queue::step& s) { return s.window == window; })) +
           (queue.running_for == window ? 1 : 0);
}
}  // namespace testing

void TorvanekBot::_tick_stats() {
    guarded("the statistics tick", [this] {
        const auto& p = palette();
        if (bot_start_time && engine_running()) {
            // The monotonic reading beside the start time: a clock set back never counts backwards.
            const double elapsed = _bot_start_monotonic ? platform::monotonic() - *_bot_start_monotonic
                                                        : platform::time_now() - *bot_start_time;
            stat_uptime_var->set(format_uptime(static_cast<long long>(elapsed)));
        } else if (!bot_start_time) {
            stat_uptime_var->set(QStringLiteral("\u2014"));
        }
        // First the log's records, so the errors tile shows them in this same tick.
        _tick_recovery_counts();
        // The mark lays the numbers out right to left, each under its word of the heading.
        stat_errors_var->set(QChar(0x200F) + QString::number(error_count) + QStringLiteral(" / ") +
                             QString::number(warning_count));
        if (stat_errors_label) set_label_colour(stat_errors_label, error_count != 0 ? p.DANGER : p.TEXT_PRIMARY);
        stat_action_var->set(last_action);
    });
    if (!_stats_job) _stats_job = std::make_unique<widgets::one_shot_timer>(root, "the statistics tick");
    _stats_job->start(1000, [this] { _tick_stats(); });
}

void TorvanekBot::_tick_recovery_counts() {
    log_mark mark{_engine_log_offset, _engine_log_seen};
    const auto gain = read_log_gain(_engine_log_path, mark);
    if (!gain) return;
    // A new log: the piece of a line left from the old one ends nowhere.
    if (gain->new_log) _engine_log_partial.clear();
    const std::string& bytes = gain->bytes;
    // Stored before anything is counted, so no part of the log is counted twice.
    _engine_log_offset = mark.offset;
    _engine_log_seen = std::move(mark.seen);
    if (!bytes.empty()) {
        const std::string chunk = drop_undecodable(bytes);
        suicide_count += count_phrase(chunk, SUICIDE_PHRASE);
        round_count += count_phrase(chunk, ROUND_PHRASE);
    }
    stat_suicide_var->set(QString::number(suicide_count) + QStringLiteral(" انتحار"));
    stat_rounds_var->set(QString::number(round_count) + QStringLiteral(" جولة"));
    // The engine's errors and warnings reach only this file: those of a run started here count
    // as its output's lines would. A log left by an earlier run, read before any start, does not.
    if (!process) {
        _engine_log_partial.clear();
        return;
    }
    for (const QString& record : take_alerting_records(_engine_log_partial, bytes)) _take_engine_record(record);
}

std::vector<QString> TorvanekBot::_supported_resolutions_list() {
    std::vector<QString> resolutions{QStringLiteral("1920×1080"), QStringLiteral("2560×1440")};
    common::json custom;
    try {
        custom = load_json(layout().JSON_DIR / "roi_regions_custom.json", common::json::object());
    } catch (const json_store_error& error) {
        // The page still builds; the file stays as it is.
        const QString message = page_parts::read_failure(error);
        QMetaObject::invokeMethod(
            _timers.get(), [this, message] { show_toast(message, "warning"); }, Qt::QueuedConnection);
        return resolutions;
    }
    if (custom.is_object()) {
        for (const auto& [key, value] : custom.items()) {
            (void)value;
            QString name = QString::fromStdString(key);
            name.replace(QLatin1Char('x'), QStringLiteral("×"));
            // A capture at a built-in size keys its entries under that size too: each size once.
            if (std::find(resolutions.begin(), resolutions.end(), name) == resolutions.end()) {
                resolutions.push_back(name);
            }
        }
    }
    return resolutions;
}

void TorvanekBot::_tick_resolution_status() {
    guarded("the resolution status", [this] {
        const auto rect = find_ark_window_rect();
        std::optional<QString> active;
        if (rect) active = QString::number((*rect)[2] - (*rect)[0]) + QStringLiteral("×") + QString::number((*rect)[3] - (*rect)[1]);
        for (const auto& [res_str, lbl] : resolution_labels)
            set_label_colour(lbl, active && res_str == *active ? palette().SUCCESS : palette().DANGER);
        _refresh_resolution_note();
    });
    if (!_resolution_job) _resolution_job = std::make_unique<widgets::one_shot_timer>(root, "the resolution status");
    _resolution_job->start(2000, [this] { _tick_resolution_status(); });
}

void TorvanekBot::_refresh_resolution_note() {
    if (resolution_note == nullptr) return;  // before the control page is made
    std::vector<QString> listed;
    for (const auto& [res_str, lbl] : resolution_labels) listed.push_back(res_str);
    const QString note = missing_templates_note(listed, *capture_target_config("main").assets_dir);
    if (resolution_note->text() != note) resolution_note->setText(note);
    resolution_note->setHidden(note.isEmpty());
}

void TorvanekBot::_pulse_status_dot(double t) {
    guarded("the status pulse", [this, t] {
        if (!engine_running()) return;
        const std::string colour = pulse_colour(t);
        if (status_dot) set_label_colour(status_dot, colour);
        if (sidebar_status_dot) sidebar_status_dot->config(colour);
    });
    if (!_pulse_job) _pulse_job = std::make_unique<widgets::one_shot_timer>(root, "the status pulse");
    _pulse_job->start(60, [this, t] { _pulse_status_dot(t + 0.12); });
}

void TorvanekBot::_set_pego_delay_row_state(bool enabled) {
    if (!pego_delay_row_holder) return;
    const auto found = pego_delay_row_holder->find("row");
    if (found == pego_delay_row_holder->end() || found->second == nullptr) return;
    for (auto* child : found->second->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setEnabled(enabled);
    // The drawn entry and button keep their colours when disabled: the row is dimmed instead.
    if (enabled) {
        found->second->setGraphicsEffect(nullptr);
    } else if (found->second->graphicsEffect() == nullptr) {
        auto* dim = new QGraphicsOpacityEffect(found->second);
        dim->setOpacity(0.4);
        found->second->setGraphicsEffect(dim);
    }
}

void TorvanekBot::_do_adjust_brightness(int delta) {
    const std::weak_ptr<int> alive = _alive;
    TorvanekBot* self = this;
    auto step = [delta, alive, self] {
        int count = 0;
        try {
            count = _adjust_screen_brightness(delta);
        } catch (...) {
            return;  // the monitors could not be listed: nothing to tell
        }
        if (count != 0) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive, self] {
                if (alive.expired()) return;
                self->show_toast(QStringLiteral("الشاشة الحالية لا تدعم التحكم بالسطوع من التطبيق - غالبًا تحتاج تفعيل "
                                                "خاصية DDC/CI من إعدادات الشاشة نفسها (OSD) أولاً، وبعض الشاشات لا "
                                                "تدعمها إطلاقًا"),
                                 "error");
            },
            Qt::QueuedConnection);
    };
    auto& queue = brightness_steps();
    std::lock_guard<std::mutex> held(queue.lock);
    queue.steps.push_back({this, std::move(step)});
    if (queue.running) return;
    queue.running = true;
    std::thread(run_brightness_steps).detach();
}

void end_brightness_steps(const TorvanekBot* window) {
    // The window's presses not yet begun are dropped, and one under way is waited for a while:
    // a step left inside the layer would still reach it after the program's static objects go.
    auto& queue = brightness_steps();
    std::unique_lock<std::mutex> held(queue.lock);
    std::erase_if(queue.steps, [window](const brightness_queue::step& s) { return s.window == window; });
    queue.step_ended.wait_for(held, std::chrono::seconds(5), [&] { return queue.running_for != window; });
}

}  // namespace launcher
