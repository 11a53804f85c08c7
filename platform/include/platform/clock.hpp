#pragma once
// Every sleep and every reading of the time goes through here, so tests run on a virtual clock.
#include <string>

namespace platform {

// Wall clock: seconds since the Unix epoch.
double time_now();
// Monotonic seconds from an arbitrary origin, for waits and intervals.
double monotonic();
// Blocks the calling thread; negative and zero durations return at once.
void sleep(double seconds);
// strftime-style formatting of a wall-clock time in the local time zone.
std::string format_local_time(double epoch_seconds, const std::string& format);

}  // namespace platform
