#pragma once
// The one guard every thread entry and main() run their work through: no exception leaves
// them unreported, and none ends the process by escaping.
#include <functional>
#include <string_view>

namespace source::error_guard {

// Gives `body`'s result; when an exception escapes it, reports it on standard error and in
// the engine log, naming `where`, and gives `on_error` instead.
int run_guarded(std::string_view where, const std::function<int()>& body, int on_error = 1) noexcept;

}  // namespace source::error_guard
