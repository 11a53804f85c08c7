#include "utilities/guard.hpp"

#include <exception>
#include <iostream>
#include <mutex>
#include <string>

#include "platform/error_text.hpp"

namespace launcher {

void guarded(std::string_view where, const std::function<void()>& work) noexcept {
    std::string problem;
    try {
        work();
        return;
    } catch (const std::exception& e) {
        problem = platform::exception_text(e);
    } catch (...) {
        problem = "unknown error";
    }
    try {
        static std::mutex line_mutex;
        std::lock_guard lock(line_mutex);
        std::cerr << "TORVANEKBOT: " << where << " failed: " << problem << std::endl;
    } catch (...) {
    }
}

}  // namespace launcher
