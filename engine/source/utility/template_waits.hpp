#pragma once
// The polling waits. Counting polls rather than reading the clock keeps the wait's length
// the same however long each poll takes; the sleeps go through the platform clock.
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/clock.hpp"
#include "source/utility/vision_seams.hpp"

namespace source::utility::template_ {

inline constexpr double POLL_PERIOD = 0.05;
inline constexpr double POLLS_PER_SECOND = 20.0;

namespace await_detail {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// Ordinary equality with false and true: 0 and 0.0 equal false, 1 and 1.0 equal true, and
// a value that is neither (nothing, a pair) equals neither.
template <class T>
bool equals(const T& value, bool truth) {
    if constexpr (std::is_same_v<T, bool>) {
        return value == truth;
    } else if constexpr (std::is_arithmetic_v<T>) {
        return value == (truth ? 1 : 0);
    } else if constexpr (is_optional<T>::value) {
        return value.has_value() && equals(*value, truth);
    } else {
        return false;
    }
}

template <class F, class... Args>
auto poll_while(bool truth, F& func, double sleep_amount, const Args&... args) {
    using result_t = std::invoke_result_t<F&, const Args&...>;
    static_assert(!std::is_void_v<result_t>, "the polled test must return a value");
    const double bound = sleep_amount * vision_seams::lag_offset() * POLLS_PER_SECOND;
    int polls = 0;
    while (equals<result_t>(std::invoke(func, args...), truth)) {
        if (polls >= bound) break;
        platform::sleep(POLL_PERIOD);
        ++polls;
    }
    return std::invoke(func, args...);
}

}  // namespace await_detail

// Polls func(args...) while it returns a value equal to false; returns one more call's result.
template <class F, class... Args>
auto template_await_true(F&& func, double sleep_amount, const Args&... args) {
    return await_detail::poll_while(false, func, sleep_amount, args...);
}

// Polls func(args...) while it returns a value equal to true; returns one more call's result.
template <class F, class... Args>
auto template_await_false(F&& func, double sleep_amount, const Args&... args) {
    return await_detail::poll_while(true, func, sleep_amount, args...);
}

}  // namespace source::utility::template_
