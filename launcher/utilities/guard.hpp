#pragma once
// No exception leaves a timer callback, a slot or a thread entry: it is reported on standard
// error with where it happened, and the launcher goes on.
#include <functional>
#include <string_view>

namespace launcher {

void guarded(std::string_view where, const std::function<void()>& work) noexcept;

}  // namespace launcher
