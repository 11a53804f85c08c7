#pragma once
// Where the controls meet time, chance and the font: one-shot timers (at most one pending per
// owner), the heartbeat's uniform source and the label measure. Tests put manual stand-ins in.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <QFont>
#include <QPointer>
#include <QString>

class QObject;
class QTimer;

namespace launcher::widgets {

// A child of its owner that its holder deletes as it goes, or that goes with the owner if that
// goes first: the owner or context of timers and queued calls into the holder, so none of them
// runs once either has gone.
class timer_context {
public:
    explicit timer_context(QObject* owner);
    ~timer_context() { end(); }
    timer_context(const timer_context&) = delete;
    timer_context& operator=(const timer_context&) = delete;

    QObject* get() const { return object_.data(); }
    void end();  // deletes it now, and with it its timers and its pending calls

private:
    QPointer<QObject> object_;
};

// One pending callback at most: a new start replaces the pending one. The callback runs
// guarded and never after the owner is gone.
class one_shot_timer {
public:
    one_shot_timer(QObject* owner, std::string_view what);
    ~one_shot_timer();
    one_shot_timer(const one_shot_timer&) = delete;
    one_shot_timer& operator=(const one_shot_timer&) = delete;

    void start(int delay_ms, std::function<void()> callback);
    void cancel();
    bool pending() const;

    struct manual_entry;

private:
    QObject* owner_;
    std::string what_;
    QPointer<QTimer> timer_;
    std::shared_ptr<manual_entry> manual_;
};

// A whole number from lo to hi, both included, uniformly.
int uniform_int(int lo, int hi);
// The pixel width of a text in a font.
int label_width(const QString& text, const QFont& font);

namespace testing {

// While one exists, every timer started waits here until the test fires it.
class manual_timers {
public:
    manual_timers();
    ~manual_timers();
    manual_timers(const manual_timers&) = delete;
    manual_timers& operator=(const manual_timers&) = delete;

    const std::vector<int>& delays() const;  // of every start, in order
    std::size_t pending() const;
    bool fire_next();                 // the oldest pending one; false when none
    int fire_all(int limit = 10000);  // until none is pending; how many ran
};

void set_uniform_source(std::function<int(int, int)> source);  // empty: the real one
void set_label_measure(std::function<int(const QString&, const QFont&)> measure);  // empty: the font's

}  // namespace testing

}  // namespace launcher::widgets
