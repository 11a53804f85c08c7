/*
 * Sends each line to the installed sink, or to std::cout without one. The mutex is held during the
 * sink's call, so a sink must not call back here.
 */
#include "source/stdout_seam.hpp"

#include <iostream>
#include <mutex>

namespace source::stdout_seam {
namespace {

std::mutex output_mutex;
sink installed;

}  // namespace

void print_line(const std::string& line, bool flush) {
    std::lock_guard lock(output_mutex);
    if (installed) {
        installed(line, flush);
        return;
    }
    std::cout << line << '\n';
    if (flush) std::cout.flush();
}

void set_sink(sink next) {
    std::lock_guard lock(output_mutex);
    installed = std::move(next);
}

}  // namespace source::stdout_seam
