/*
 * Provides a log sink for standard error and a wrapper that masks a secret in each line before
 * passing it on.
 */
#include "discord/errors.hpp"

#include <iostream>
#include <mutex>

namespace discord {

log_sink standard_error_sink() {
    return [](log_level level, const std::string& line) {
        if (level == log_level::info) return;
        // Static, so all copies of the sink share one lock and their lines don't interleave.
        static std::mutex output_lock;
        const std::string whole =
            std::string(level == log_level::error ? "discord ERROR: " : "discord WARNING: ") + line + "\n";
        std::lock_guard lock(output_lock);
        std::cerr << whole << std::flush;
    };
}

std::string hide_secret(std::string text, const std::string& secret) {
    if (secret.empty()) return text;
    static const std::string mask = "[token hidden]";
    // Searching resumes after the inserted mask; otherwise a secret such as "token", which the
    // mask contains, would loop forever.
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + mask.size())) {
        text.replace(at, secret.size(), mask);
    }
    return text;
}

log_sink hiding_sink(log_sink next, std::string secret) {
    return [next = std::move(next), secret = std::move(secret)](log_level level, const std::string& line) {
        if (next) next(level, hide_secret(line, secret));
    };
}

}  // namespace discord
