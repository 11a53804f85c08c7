/*
 * Gives timers, random numbers and text widths one place each where a test can step in. While the
 * global manual queue exists, start() puts its callback there for fire_next to run; otherwise it
 * uses a QTimer. The random source and the measure are looked up at every call, and an empty
 * override falls through to the real one.
 */
#include "widgets/seams.hpp"

#include <deque>
#include <random>

#include <QFontMetrics>
#include <QTimer>

#include "utilities/guard.hpp"

namespace launcher::widgets {

// Shared by the timer and the queue: cancel() only clears alive, and the queue passes over the
// dead entry when it reaches it.
struct one_shot_timer::manual_entry {
    int delay = 0;
    std::function<void()> callback;
    bool alive = true;
};

namespace {

struct manual_queue {
    std::vector<int> delays;
    std::deque<std::shared_ptr<one_shot_timer::manual_entry>> entries;
};
manual_queue* manual = nullptr;

std::function<int(int, int)>& uniform_override() {
    static std::function<int(int, int)> source;
    return source;
}
std::function<int(const QString&, const QFont&)>& measure_override() {
    static std::function<int(const QString&, const QFont&)> measure;
    return measure;
}

}  // namespace

timer_context::timer_context(QObject* owner) : object_(new QObject(owner)) {}

// The QPointer is null once the object is gone, and deleting null does nothing, so this may run
// again or after the owner has deleted it.
void timer_context::end() { delete object_.data(); }

one_shot_timer::one_shot_timer(QObject* owner, std::string_view what) : owner_(owner), what_(what) {}

one_shot_timer::~one_shot_timer() {
    cancel();
    delete timer_.data();
}

void one_shot_timer::start(int delay_ms, std::function<void()> callback) {
    cancel();
    // The callback carries its own copy of the name and so does not depend on this object.
    const std::string what = what_;
    auto guarded_callback = [what, callback = std::move(callback)] { guarded(what, callback); };
    if (manual) {
        manual_ = std::make_shared<manual_entry>(manual_entry{delay_ms, std::move(guarded_callback), true});
        manual->delays.push_back(delay_ms);
        manual->entries.push_back(manual_);
        return;
    }
    if (!timer_) {
        timer_ = new QTimer(owner_);
        timer_->setSingleShot(true);
    }
    // The QTimer is reused, so the former callback must be disconnected or it would run along with
    // the new one.
    QObject::disconnect(timer_, &QTimer::timeout, nullptr, nullptr);
    QObject::connect(timer_, &QTimer::timeout, owner_, std::move(guarded_callback));
    timer_->start(delay_ms);
}

void one_shot_timer::cancel() {
    if (manual_) manual_->alive = false, manual_.reset();
    if (timer_) timer_->stop();
}

bool one_shot_timer::pending() const { return (manual_ && manual_->alive) || (timer_ && timer_->isActive()); }

int uniform_int(int lo, int hi) {
    if (uniform_override()) return uniform_override()(lo, hi);
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(lo, hi)(engine);
}

int label_width(const QString& text, const QFont& font) {
    if (measure_override()) return measure_override()(text, font);
    return QFontMetrics(font).horizontalAdvance(text);
}

namespace testing {

manual_timers::manual_timers() { manual = new manual_queue; }
manual_timers::~manual_timers() {
    delete manual;
    manual = nullptr;
}

const std::vector<int>& manual_timers::delays() const { return manual->delays; }

std::size_t manual_timers::pending() const {
    std::size_t n = 0;
    for (const auto& entry : manual->entries) n += entry->alive;
    return n;
}

bool manual_timers::fire_next() {
    while (!manual->entries.empty()) {
        auto entry = manual->entries.front();
        manual->entries.pop_front();
        if (!entry->alive) continue;
        // Popped and marked before the call, so the callback can start the same timer again and
        // add a fresh entry.
        entry->alive = false;
        entry->callback();
        return true;
    }
    return false;
}

int manual_timers::fire_all(int limit) {
    // The limit ends the loop when callbacks keep starting new timers.
    int ran = 0;
    while (ran < limit && fire_next()) ++ran;
    return ran;
}

void set_uniform_source(std::function<int(int, int)> source) { uniform_override() = std::move(source); }
void set_label_measure(std::function<int(const QString&, const QFont&)> measure) {
    measure_override() = std::move(measure);
}

}  // namespace testing

}  // namespace launcher::widgets
