#pragma once
// The engine's shared logger "Dudez". Every engine module logs through `logger`:
//   source::logs::dudezlogs::logger.error("unable to open up the objects inventory");
// The calling function's name is taken from the call site.
#include <exception>
#include <source_location>
#include <string>
#include <vector>

namespace source::logs::dudezlogs {

inline constexpr int TEMPLATE_LEVEL = 5;
inline constexpr int DEBUG_LEVEL = 10;
inline constexpr int INFO_LEVEL = 20;
inline constexpr int WARNING_LEVEL = 30;
inline constexpr int ERROR_LEVEL = 40;
inline constexpr int CRITICAL_LEVEL = 50;

class logger_handle {
public:
    explicit logger_handle(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    void log(int level, const std::string& message,
             std::source_location where = std::source_location::current()) const;
    void template_(const std::string& message, std::source_location where = std::source_location::current()) const {
        log(TEMPLATE_LEVEL, message, where);
    }
    void debug(const std::string& message, std::source_location where = std::source_location::current()) const {
        log(DEBUG_LEVEL, message, where);
    }
    void info(const std::string& message, std::source_location where = std::source_location::current()) const {
        log(INFO_LEVEL, message, where);
    }
    void warning(const std::string& message, std::source_location where = std::source_location::current()) const {
        log(WARNING_LEVEL, message, where);
    }
    void error(const std::string& message, std::source_location where = std::source_location::current()) const {
        log(ERROR_LEVEL, message, where);
    }
    void critical(const std::string& message, std::source_location where = std::source_location::current()) const {
        log(CRITICAL_LEVEL, message, where);
    }

private:
    std::string name_;
};

// "Dudez"
extern const logger_handle logger;

// What reached the log, for tests: level, bare function name, message.
struct captured_record {
    std::string logger;
    int level = 0;
    std::string function;
    std::string message;
};
std::vector<captured_record> captured_records();
void clear_captured_records();

}  // namespace source::logs::dudezlogs
