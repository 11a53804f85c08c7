#pragma once
// How the client reports: a line sink with a level, the error of a run that cannot go on,
// and the masking that keeps the token out of every line.
#include <functional>
#include <stdexcept>
#include <string>

namespace discord {

enum class log_level { info, warning, error };

using log_sink = std::function<void(log_level, const std::string& line)>;

// Writes warnings and errors to standard error, one whole line at a time under one lock:
// "discord WARNING: ..." / "discord ERROR: ...". Information lines are dropped.
log_sink standard_error_sink();

// The text with every occurrence of the secret replaced by "[token hidden]".
std::string hide_secret(std::string text, const std::string& secret);

// A sink that hides the secret before it hands a line on.
log_sink hiding_sink(log_sink next, std::string secret);

// The run cannot go on: Discord refused the token or the intents, or forbids reconnecting.
class fatal_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace discord
