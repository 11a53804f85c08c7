// quorvel: the engine. No arguments; the working directory is the bot folder.
#include "platform/backend.hpp"
#include "source/error_guard.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/start_up.hpp"

int main() {
    source::logs::dudezlogs::set_capturing(false);  // the in-memory record list is for tests
    return source::error_guard::run_guarded("main", [] {
        try {
            platform::install(platform::make_desktop_backend());
        } catch (const platform::desktop_unreachable& e) {
            source::start_up::set_unreachable_desktop(e.what());
        }
        return source::start_up::start();
    });
}
