#include "utilities/hotkey_log.hpp"

#include <fstream>
#include <string>

#include "constants/folder_layout.hpp"
#include "platform/clock.hpp"

namespace launcher {

void _hotkey_log(std::string_view text) { _hotkey_log(layout().HOTKEY_LOG_FILE, text); }

void _hotkey_log(const std::filesystem::path& file, std::string_view text) {
    try {
        const std::string line = platform::format_local_time(platform::time_now(), "%H:%M:%S") + " " +
                                 std::string(text) + "\n";
        std::ofstream out(file, std::ios::app);  // text mode: the platform's line end
        if (!out) return;
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
    } catch (...) {
        // the diagnostic line is lost; the caller goes on
    }
}

}  // namespace launcher
