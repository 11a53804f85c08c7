#pragma once
// The engine's log: a small named-logger facility and the shared logger "Dudez".
// Every engine module logs through `logger`:
//   source::logs::dudezlogs::logger.error("unable to open up the objects inventory");
// The calling function's bare name is taken from the call site. Records go to the handlers
// of their logger and of each ancestor up to the root; the root writes source/logs/logs.txt,
// "Dudez" saves a screenshot for each ERROR and CRITICAL record.
#include <array>
#include <atomic>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace source::logs::dudezlogs {

// --- levels ---
inline constexpr int NOTSET_LEVEL = 0;
inline constexpr int TEMPLATE_LEVEL = 5;
inline constexpr int DEBUG_LEVEL = 10;
inline constexpr int INFO_LEVEL = 20;
inline constexpr int WARNING_LEVEL = 30;
inline constexpr int ERROR_LEVEL = 40;
inline constexpr int CRITICAL_LEVEL = 50;
// Threshold of "Dudez" and of the root.
inline constexpr int logging_level = DEBUG_LEVEL;

void add_level_name(int level, std::string name);
// The registered name, or "Level <n>" for a number without one.
std::string level_name(int level);

// --- records and their text ---
struct log_record {
    std::string logger_name;
    int level = 0;
    std::string level_name;
    std::string function;  // bare name of the function that logged, without class or namespace
    std::string message;
    double created = 0;  // wall clock, seconds since the epoch
};

// "14:03:07 - ERROR - open - unable to open up the objects inventory", then CR LF; every
// line break inside is written as CR LF too.
std::string format_record(const log_record& record);
// Every LF not already preceded by CR becomes CR LF.
std::string with_crlf(std::string_view text);
// "void source::ASA::inventories::open(int)" -> "open".
std::string bare_function_name(std::string_view signature);

// --- handlers ---
// A handler takes the records at or above its threshold, one at a time under a lock of its own.
class handler {
public:
    explicit handler(int level = NOTSET_LEVEL) : level_(level) {}
    virtual ~handler() = default;
    handler(const handler&) = delete;
    handler& operator=(const handler&) = delete;

    int level() const { return level_.load(); }
    void set_level(int level) { level_.store(level); }
    // Emits under the handler's lock. A failure is reported on standard error and the record
    // dropped; nothing reaches the caller.
    void handle(const log_record& record) noexcept;

protected:
    virtual void emit(const log_record& record) = 0;
    std::mutex& handler_lock() const { return lock_; }

private:
    mutable std::mutex lock_;
    std::atomic<int> level_;
};

// Appends each record's line to a file and flushes it. Writes always land at the file's
// current end, so after someone empties the file the next record starts at its beginning.
class file_handler final : public handler {
public:
    explicit file_handler(const std::filesystem::path& path);  // throws when it cannot be opened
    // Empties the file under the handler's lock, so no record is cut in two; throws when the
    // file cannot be emptied.
    void empty_file();

protected:
    void emit(const log_record& record) override;

private:
    std::filesystem::path path_;
    std::ofstream file_;
};

// --- error screenshots ---
inline constexpr const char* SCREENSHOT_DIR = "source/logs/screenshots";
inline constexpr double SCREENSHOT_MIN_GAP = 5.0;
inline constexpr std::size_t SCREENSHOT_KEEP = 100;
// Success notices that are logged at CRITICAL and must not leave a screenshot.
inline constexpr std::array<std::string_view, 2> NOT_A_FAILURE{"render pod", "joined back into the server"};

// Saves a half-size JPEG of display monitor 1 for each ERROR and CRITICAL record (at most
// one per SCREENSHOT_MIN_GAP seconds), indexes it in index.txt and keeps the newest
// SCREENSHOT_KEEP images. Never fails: a failure is kept in last_error().
class ErrorScreenshotHandler final : public handler {
public:
    ErrorScreenshotHandler();
    double last_attempt() const;  // wall-clock time of the last shot attempt, 0 before the first
    std::optional<std::string> last_error() const;

protected:
    void emit(const log_record& record) override;

private:
    void take_shot(const log_record& record, double now);

    double _last = 0;
    std::optional<std::string> last_error_;
};

// The parts of a screenshot's name and index line.
std::string screenshot_slug(std::string_view message);
std::string screenshot_function_part(std::string_view function);
// stamp, level name, function part and slug joined by underscores, with ".jpg" behind.
std::string screenshot_file_name(std::string_view stamp, const log_record& record);
// Backslash, tab, LF and CR written as \\, \t, \n, \r, so an index line keeps its fields.
std::string escape_index_field(std::string_view text);

// --- loggers ---
namespace detail {
struct logger_node;
}

class logger_handle {
public:
    // Loggers are created on first request and shared by name; "" is the root. A dotted name
    // ("Dudez.vision") lies below its prefixes, which are created with it.
    explicit logger_handle(const std::string& name);
    const std::string& name() const;

    void set_level(int level) const;  // NOTSET_LEVEL: take the parent's
    int level() const;
    int effective_level() const;
    bool is_enabled_for(int level) const;
    void add_handler(std::shared_ptr<handler> h) const;
    void remove_handler(const std::shared_ptr<handler>& h) const;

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
    detail::logger_node* node_;
};

logger_handle get_logger(const std::string& name);

// "Dudez"
extern const logger_handle logger;

// --- errors as text ---
// "std::runtime_error: boom" for one error; "unknown error" for one that is not a std::exception.
std::string describe_exception(const std::exception_ptr& error);
// The error's own message: what() of a std::exception, else "unknown error".
std::string exception_message(const std::exception_ptr& error);
// Traceback lines for a record's message: where the error was caught (when given), the
// error's kind and message, then every error it was raised from.
std::string traceback_text(const std::exception_ptr& error, std::string_view where = {});

// --- the log's set-up ---
inline constexpr const char* LOG_FILE = "source/logs/logs.txt";

// Once per process, with the automation layer: empties the log file (its folder must exist
// and is not created), gives the root the file handler and "Dudez" its screenshot handler.
// Throws when the file cannot be emptied; nothing is configured then.
void load();
// Empties the log file, between two records once the file handler is installed; the records
// that follow start at its beginning. Throws when the file cannot be emptied.
void empty_log_file();
// Back to the state before load(): no file handler, no screenshot handler. For tests.
void restore_initial_configuration();

// What reached the root, kept in memory for tests: level, bare function name, message.
struct captured_record {
    std::string logger;
    int level = 0;
    std::string function;
    std::string message;
};
std::vector<captured_record> captured_records();
void clear_captured_records();
// The program switches the in-memory list off, so a long run does not grow it.
void set_capturing(bool on);

}  // namespace source::logs::dudezlogs
