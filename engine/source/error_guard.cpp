/*
 * Runs a piece of work and turns an exception of any type into a console line, a critical log
 * record and a fallback result.
 */
#include "source/error_guard.hpp"

#include <string>

#include "source/console_output.hpp"
#include "source/logs/dudezlogs.hpp"

namespace source::error_guard {
namespace logs = source::logs::dudezlogs;

int run_guarded(std::string_view where, const std::function<int()>& body, int on_error) noexcept {
    try {
        return body();
    } catch (...) {
        // The function is noexcept, so an exception from building or writing the report would end
        // the process without this inner guard. The console line goes first and so does not depend
        // on the log.
        try {
            const auto error = std::current_exception();
            console_output::print_error_line("unhandled error in " + std::string(where) + ": " +
                                             logs::describe_exception(error));
            logs::logger.critical("unhandled error, stopping " + std::string(where) + ":\n" +
                                  logs::traceback_text(error, where));
        } catch (...) {
            // Reporting failed too; the caller still gets its error result.
        }
        return on_error;
    }
}

}  // namespace source::error_guard
