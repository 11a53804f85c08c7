#pragma once
// The event loop's services: one timer facility for every "wait N seconds" of the client and
// of its users (Qt timers in the program, virtual time in tests), and the outcome that
// run_blocking hands back from a worker thread.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace discord {

using timer_id = std::uint64_t;

class timer_service {
public:
    virtual ~timer_service() = default;
    // Monotonic seconds; only differences mean anything.
    virtual double now() const = 0;
    // Calls back once, on the loop, after the given seconds (at once for zero or less).
    virtual timer_id call_after(double seconds, std::function<void()> callback) = 0;
    // A timer that has fired or was cancelled is ignored.
    virtual void cancel(timer_id id) = 0;
};

// Qt timers on the event loop of the thread that calls this.
std::shared_ptr<timer_service> make_event_loop_timers();

// Virtual time for tests: nothing fires until advance() moves past its due time.
class manual_timers final : public timer_service {
public:
    double now() const override { return now_; }
    timer_id call_after(double seconds, std::function<void()> callback) override;
    void cancel(timer_id id) override;

    // Moves time forward, firing every due callback in due order (those that callbacks add too).
    void advance(double seconds);
    // Seconds from now of each pending callback, soonest first.
    std::vector<double> pending_delays() const;
    std::size_t pending_count() const { return pending_.size(); }

private:
    struct entry {
        double due;
        std::function<void()> callback;
    };
    double now_ = 0.0;
    timer_id next_id_ = 1;
    std::map<timer_id, entry> pending_;
};

// The timers one owner started; whatever is still pending is cancelled when the owner goes,
// so no callback outlives the object it calls into.
class timer_set {
public:
    explicit timer_set(std::shared_ptr<timer_service> service);
    ~timer_set();
    timer_set(const timer_set&) = delete;
    timer_set& operator=(const timer_set&) = delete;

    timer_id call_after(double seconds, std::function<void()> callback);
    void cancel(timer_id id);
    void cancel_all();
    double now() const { return service_->now(); }

private:
    std::shared_ptr<timer_service> service_;
    std::shared_ptr<std::set<timer_id>> live_ = std::make_shared<std::set<timer_id>>();
};

// What a blocking call left behind: its value, or the exception it raised.
template <class R>
struct outcome {
    std::optional<R> value;
    std::exception_ptr error;

    bool ok() const { return !error; }
    // The value, or the call's exception raised again.
    const R& get() const {
        if (error) std::rethrow_exception(error);
        return *value;
    }
};

template <>
struct outcome<void> {
    std::exception_ptr error;

    bool ok() const { return !error; }
    void get() const {
        if (error) std::rethrow_exception(error);
    }
};

}  // namespace discord
