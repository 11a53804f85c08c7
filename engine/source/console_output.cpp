/*
 * Repairs each line's encoding, then hands it to the installed sink or, with none installed, to
 * the process's streams. One mutex guards both the sink variable and the writing, so a change of
 * sink waits for a line under way.
 */
#include "source/console_output.hpp"

#include <cstdio>
#include <mutex>

#include "platform/standard_streams.hpp"
#include "platform/utf.hpp"

namespace source::console_output {
namespace {

std::mutex output_lock;
line_sink installed_sink;

// Invalid UTF-8 becomes U+FFFD; valid text passes unchanged.
std::string with_replacement(std::string_view text) {
    return platform::code_points_to_utf8(platform::utf8_to_code_points(text));
}

// A console window gets the text as characters, a pipe (the launcher) or a file as bytes.
void write_to_process_streams(stream which, const std::string& line, bool flush_now) {
    platform::write_standard(which == stream::out ? platform::standard_stream::output : platform::standard_stream::error,
                             line + '\n', flush_now);
}

void write_line(stream which, std::string_view line, bool flush_now) {
    const std::string text = with_replacement(line);
    // The text is repaired before the lock is taken, so other threads wait only for the writing.
    // The mutex is not recursive: a sink must not print through these functions itself.
    std::lock_guard lock(output_lock);
    if (installed_sink) {
        installed_sink(which, text, flush_now);
    } else {
        write_to_process_streams(which, text, flush_now);
    }
}

}  // namespace

void print_line(std::string_view line, bool flush_now) { write_line(stream::out, line, flush_now); }

void print_error_line(std::string_view line) { write_line(stream::err, line, true); }

void flush() {
    std::lock_guard lock(output_lock);
    if (!installed_sink) std::fflush(stdout);
}

line_sink set_line_sink(line_sink sink) {
    std::lock_guard lock(output_lock);
    // After the swap the parameter holds the former sink, ready to be returned.
    std::swap(installed_sink, sink);
    return sink;
}

}  // namespace source::console_output
