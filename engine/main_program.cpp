// quorvel: the engine. No arguments; the working directory is the bot folder.
#include <cstdio>
#include <cstdlib>

#include "platform/backend.hpp"
#include "platform/standard_streams.hpp"
#include "source/console_output.hpp"
#include "source/error_guard.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/start_up.hpp"

int main() {
    platform::use_utf8_console();
    source::logs::dudezlogs::set_capturing(false);  // the in-memory record list is for tests
    const int code = source::error_guard::run_guarded("main", [] {
        try {
            platform::install(platform::make_desktop_backend());
        } catch (const platform::desktop_unreachable& e) {
            source::start_up::set_unreachable_desktop(e.what());
        }
        return source::start_up::start();
    });
    // In Discord mode the scheduler's worker thread may still be running when the client stops:
    // end without tearing down the process-wide state it uses. Every log record is flushed
    // as it is written; the printed lines are flushed here.
    source::console_output::flush();
    std::fflush(nullptr);
    std::_Exit(code);
}
