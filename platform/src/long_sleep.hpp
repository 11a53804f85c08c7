#pragma once
// A sleep of any length in steps of at most a day. A duration<double> of more than about
// 9.2e9 s does not fit the clocks' 64-bit nanosecond ticks: converted whole it overflows and
// the sleep ends at once. A time no clock can count sleeps for good.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace platform::detail {

inline constexpr double LONGEST_SLEEP_STEP = 86400;

// The steps a sleep of these seconds is made of, handed one at a time to `step`; stops early
// when `step` returns false (for tests). Nothing for a time that is not above 0 or not finite.
template <class Step>
void sleep_steps(double seconds, Step&& step) {
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    for (double left = seconds; left > 0;) {
        const double now = std::min(left, LONGEST_SLEEP_STEP);
        if (!step(now)) return;
        left -= now;  // far beyond the clocks' range this no longer moves: the sleep never ends
    }
}

// The whole time on the steady clock; sleep_until may wake early on the scheduler's tick.
inline void sleep_saturated(double seconds) {
    sleep_steps(seconds, [](double step) {
        using clock = std::chrono::steady_clock;
        const auto until =
            clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(step));
        while (clock::now() < until) std::this_thread::sleep_until(until);
        return true;
    });
}

}  // namespace platform::detail
