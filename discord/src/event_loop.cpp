/*
 * Implements timers on the Qt event loop, a manual clock that moves only when advanced, and a set
 * that tracks the timers started through it. The set works over either service and cancels what is
 * still pending when it is destroyed.
 */
#include "discord/event_loop.hpp"

#include <algorithm>
#include <limits>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace discord {

namespace {

class event_loop_timers final : public timer_service {
public:
    event_loop_timers() { clock_.start(); }

    double now() const override { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

    timer_id call_after(double seconds, std::function<void()> callback) override {
        const timer_id id = next_id_++;
        auto* timer = new QTimer(&context_);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        // Negative delays become 0 and huge ones stop at the int limit, which keeps the cast below
        // defined; 1.5 seconds gives 1500 ms.
        const double ms = std::clamp(seconds * 1000.0, 0.0, static_cast<double>(std::numeric_limits<int>::max()));
        timer->setInterval(static_cast<int>(ms));
        QObject::connect(timer, &QTimer::timeout, &context_, [this, id, callback = std::move(callback)] {
            // Forgets the timer first, so a callback that cancels its own id does nothing.
            cancel(id);
            callback();
        });
        timers_[id] = timer;
        timer->start();
        return id;
    }

    void cancel(timer_id id) override {
        auto it = timers_.find(id);
        if (it == timers_.end()) return;
        it->second->stop();
        // Deletion is deferred because cancel also runs inside this timer's own timeout signal.
        it->second->deleteLater();
        timers_.erase(it);
    }

private:
    QElapsedTimer clock_;
    QObject context_;
    timer_id next_id_ = 1;
    std::map<timer_id, QTimer*> timers_;
};

}  // namespace

std::shared_ptr<timer_service> make_event_loop_timers() {
    return std::make_shared<event_loop_timers>();
}

timer_id manual_timers::call_after(double seconds, std::function<void()> callback) {
    const timer_id id = next_id_++;
    pending_[id] = entry{now_ + std::max(0.0, seconds), std::move(callback)};
    return id;
}

void manual_timers::cancel(timer_id id) {
    pending_.erase(id);
}

// Runs due callbacks in time order, including ones added along the way. Advancing 5 from 0 with a
// callback at 2 that re-arms itself for 2 more fires at 2 and 4, leaves 6 pending and ends at 5.
void manual_timers::advance(double seconds) {
    const double target = now_ + std::max(0.0, seconds);
    for (;;) {
        auto soonest = pending_.end();
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->second.due <= target && (soonest == pending_.end() || it->second.due < soonest->second.due)) {
                soonest = it;
            }
        }
        if (soonest == pending_.end()) break;
        now_ = std::max(now_, soonest->second.due);
        auto callback = std::move(soonest->second.callback);
        // Erased before the call, so the callback may freely add or cancel timers.
        pending_.erase(soonest);
        callback();
    }
    now_ = target;
}

std::vector<double> manual_timers::pending_delays() const {
    std::vector<double> delays;
    for (const auto& [id, item] : pending_) delays.push_back(item.due - now_);
    std::sort(delays.begin(), delays.end());
    return delays;
}

timer_set::timer_set(std::shared_ptr<timer_service> service) : service_(std::move(service)) {}

timer_set::~timer_set() {
    cancel_all();
}

timer_id timer_set::call_after(double seconds, std::function<void()> callback) {
    // The callback shares ownership of the live set, so erasing its id never touches a destroyed
    // timer_set. The id sits in a shared box because it is known only once the service returns;
    // the service must therefore not run the callback before then.
    auto live = live_;
    auto id = std::make_shared<timer_id>(0);
    *id = service_->call_after(seconds, [live, id, callback = std::move(callback)] {
        live->erase(*id);
        callback();
    });
    live_->insert(*id);
    return *id;
}

void timer_set::cancel(timer_id id) {
    // Ids that have fired, belong elsewhere or are 0 never reach the service.
    if (live_->erase(id) != 0) service_->cancel(id);
}

void timer_set::cancel_all() {
    for (const auto id : *live_) service_->cancel(id);
    live_->clear();
}

}  // namespace discord
