/*
 * A small logging system in which the dots in logger names form a tree under one root. log()
 * checks the level against the nearest one set on the way up, builds a single record and passes it
 * to the logger's handlers and then to those of its ancestors. The root holds an in-memory record
 * list from the start; load() adds the log file there and the screenshot handler on "Dudez", and
 * restore_initial_configuration() takes these two off again. Level names, the node map, handler
 * lists, handlers and set-up state have separate locks.
 */
#include "source/logs/dudezlogs.hpp"

#include <map>
#include <stdexcept>

#include "common/paths.hpp"
#include "platform/clock.hpp"
#include "platform/error_text.hpp"
#include "source/console_output.hpp"

namespace source::logs::dudezlogs {

namespace detail {

// Handles and child nodes point here with raw pointers, so a node is never erased from the tree
// once created. The level is atomic and read without handlers_lock, which guards only the vector.
struct logger_node {
    std::string name;
    logger_node* parent = nullptr;
    std::atomic<int> level{NOTSET_LEVEL};
    std::mutex handlers_lock;
    std::vector<std::shared_ptr<handler>> handlers;

    // Lets log() call handlers without holding the list's lock; a handler removed meanwhile stays
    // alive until the copy is gone.
    std::vector<std::shared_ptr<handler>> copy_handlers() {
        std::lock_guard lock(handlers_lock);
        return handlers;
    }
};

}  // namespace detail

namespace {

using detail::logger_node;

// --- level names ---

struct level_names {
    std::mutex lock;
    std::map<int, std::string> names{{TEMPLATE_LEVEL, "TEMPLATE"}, {DEBUG_LEVEL, "DEBUG"},
                                     {INFO_LEVEL, "INFO"},         {WARNING_LEVEL, "WARNING"},
                                     {ERROR_LEVEL, "ERROR"},       {CRITICAL_LEVEL, "CRITICAL"},
                                     {NOTSET_LEVEL, "NOTSET"}};
};

// A local static is built at first use, so level names also work while other files' globals are
// still being initialised.
level_names& registered_levels() {
    static level_names table;
    return table;
}

// --- the in-memory record list ---

class capture_handler final : public handler {
public:
    std::vector<captured_record> records() const {
        std::lock_guard lock(handler_lock());
        return records_;
    }
    void clear() {
        std::lock_guard lock(handler_lock());
        records_.clear();
    }
    void set_on(bool on) { on_.store(on); }

protected:
    void emit(const log_record& record) override {
        if (!on_.load()) return;
        // Appended without locking here, because handle() already holds the handler's lock around
        // emit().
        records_.push_back({record.logger_name, record.level, record.function, record.message});
    }

private:
    std::vector<captured_record> records_;
    // Switching this off drops new records but keeps those already in the list.
    std::atomic<bool> on_{true};
};

// --- the logger tree ---

struct logger_tree {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<logger_node>> nodes;
    logger_node root;
    std::shared_ptr<capture_handler> capture = std::make_shared<capture_handler>();

    logger_tree() {
        root.name = "root";
        // The root is the last node effective_level() asks, so this level serves loggers with none
        // set on themselves or a nearer ancestor.
        root.level.store(logging_level);
        root.handlers.push_back(capture);
    }

    logger_node* get(const std::string& name) {
        // Both spellings mean the root, which lives outside the map and so needs no lock.
        if (name.empty() || name == "root") return &root;
        std::lock_guard guard(lock);
        return get_locked(name);
    }

private:
    // Finds or creates a node, parents first: "a.b.c" asks for "a.b", which asks for "a", whose
    // parent is the root. The caller must hold lock; recursing through get() instead would lock
    // the same std::mutex twice.
    logger_node* get_locked(const std::string& name) {
        if (auto it = nodes.find(name); it != nodes.end()) return it->second.get();
        const auto dot = name.rfind('.');
        logger_node* parent = dot == std::string::npos ? &root : get_locked(name.substr(0, dot));
        auto node = std::make_unique<logger_node>();
        node->name = name;
        node->parent = parent;
        // Kept before the move empties node. The address stays valid as the map grows, because the
        // map owns the node through a pointer.
        auto* raw = node.get();
        nodes.emplace(name, std::move(node));
        return raw;
    }
};

logger_tree& tree() {
    static logger_tree instance;
    return instance;
}

// --- the set-up done by load() ---

struct configuration {
    std::mutex lock;
    bool loaded = false;
    std::shared_ptr<file_handler> file;
    std::shared_ptr<handler> screenshots;
};

configuration& installed() {
    static configuration state;
    return state;
}

}  // namespace

// --- levels ---

void add_level_name(int level, std::string name) {
    auto& table = registered_levels();
    std::lock_guard lock(table.lock);
    // Replaces an earlier name of the level; records already built keep the name they were given.
    table.names[level] = std::move(name);
}

std::string level_name(int level) {
    auto& table = registered_levels();
    std::lock_guard lock(table.lock);
    if (auto it = table.names.find(level); it != table.names.end()) return it->second;
    // An unregistered level 1234 reads "Level 1234".
    return "Level " + std::to_string(level);
}

// --- records ---

std::string with_crlf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a bare line feed gains a carriage return: "a\nb" becomes "a\r\nb", while "a\r\nb"
        // passes unchanged.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

std::string format_record(const log_record& record) {
    std::string line = platform::format_local_time(record.created, "%H:%M:%S");
    line += " - ";
    line += record.level_name;
    line += " - ";
    line += record.function;
    line += " - ";
    line += record.message;
    std::string out = with_crlf(line);
    // Written out in full because the log file is opened in binary mode, where the stream
    // translates no line ends.
    out += "\r\n";
    return out;
}

// Reduces a compiler's signature to the function's own name in three cuts. "void __cdecl
// a::b<int>::run(const int &)" loses its argument list, then "void __cdecl ", then "a::b<int>::",
// which leaves "run". A name with nothing to cut comes back unchanged.
std::string bare_function_name(std::string_view signature) {
    // Cut the argument list: the first '(' that is not inside a template argument list.
    int angle = 0;
    std::size_t end = signature.size();
    for (std::size_t i = 0; i < signature.size(); ++i) {
        const char c = signature[i];
        if (c == '<') ++angle;
        if (c == '>' && angle > 0) --angle;
        if (c == '(' && angle == 0) {
            end = i;
            break;
        }
    }
    std::string_view head = signature.substr(0, end);
    // Cut the return type: everything up to the last blank outside template arguments.
    angle = 0;
    std::size_t begin = 0;
    // Read from the end, '>' enters a template list and '<' leaves it, so the counting is the
    // reverse of the first loop. The blank inside "map<int, long>" is therefore not taken for the
    // end of the return type.
    for (std::size_t i = head.size(); i-- > 0;) {
        const char c = head[i];
        if (c == '>') ++angle;
        if (c == '<' && angle > 0) --angle;
        if (c == ' ' && angle == 0) {
            begin = i + 1;
            break;
        }
    }
    head = head.substr(begin);
    // Cut the namespaces and the class.
    angle = 0;
    // Stops at i = 1, so that head[i - 1] stays within the text.
    for (std::size_t i = head.size(); i-- > 1;) {
        const char c = head[i];
        if (c == '>') ++angle;
        if (c == '<' && angle > 0) --angle;
        if (c == ':' && head[i - 1] == ':' && angle == 0) {
            head = head.substr(i + 1);
            break;
        }
    }
    return std::string(head);
}

// --- handlers ---

void handler::handle(const log_record& record) noexcept {
    try {
        std::lock_guard lock(lock_);
        emit(record);
    } catch (const std::exception& e) {
        console_output::print_error_line("--- Logging error --- a record of " + record.function +
                                         " could not be written: " + platform::exception_text(e));
    } catch (...) {
        console_output::print_error_line("--- Logging error --- a record of " + record.function +
                                         " could not be written");
    }
}

// Append mode creates a missing file but not a missing folder; either way a failed open throws, so
// a constructed handler starts with an open file.
file_handler::file_handler(const std::filesystem::path& path)
    : path_(path), file_(path, std::ios::binary | std::ios::app) {
    if (!file_) throw std::runtime_error("cannot open " + common::path_to_utf8(path) + " for appending");
}

void file_handler::empty_file() {
    std::lock_guard lock(handler_lock());
    // Truncates through a second stream while file_ stays open. Since file_ appends, its next
    // record goes to the new end of the file, not to its old offset.
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot open " + common::path_to_utf8(path_) + " for writing");
}

void file_handler::emit(const log_record& record) {
    const std::string text = format_record(record);
    file_.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushing each record hands it to the system at once and brings a write error to light in the
    // test below.
    file_.flush();
    if (!file_) {
        // A stream left in its error state would refuse all later writes. Clearing it first means
        // a full disk costs this record, while the next one is tried again.
        file_.clear();
        throw std::runtime_error("cannot write to " + common::path_to_utf8(path_));
    }
}

// --- loggers ---

logger_handle::logger_handle(const std::string& name) : node_(tree().get(name)) {}

const std::string& logger_handle::name() const { return node_->name; }

void logger_handle::set_level(int level) const { node_->level.store(level); }

int logger_handle::level() const { return node_->level.load(); }

int logger_handle::effective_level() const {
    for (const logger_node* n = node_; n != nullptr; n = n->parent) {
        const int level = n->level.load();
        if (level != NOTSET_LEVEL) return level;
    }
    return NOTSET_LEVEL;
}

bool logger_handle::is_enabled_for(int level) const { return level >= effective_level(); }

void logger_handle::add_handler(std::shared_ptr<handler> h) const {
    std::lock_guard lock(node_->handlers_lock);
    node_->handlers.push_back(std::move(h));
}

void logger_handle::remove_handler(const std::shared_ptr<handler>& h) const {
    std::lock_guard lock(node_->handlers_lock);
    // Compares pointers: every entry of this handler goes, and one that was not added changes
    // nothing.
    std::erase(node_->handlers, h);
}

void logger_handle::log(int level, const std::string& message, std::source_location where) const {
    // Tested first, so a suppressed call is spared the name parsing, the clock and the handler
    // copies.
    if (!is_enabled_for(level)) return;
    log_record record;
    record.logger_name = node_->name;
    record.level = level;
    record.level_name = level_name(level);
    record.function = bare_function_name(where.function_name());
    record.message = message;
    record.created = platform::time_now();
    // The logger's own handlers first, then each ancestor's, the root's last.
    for (logger_node* n = node_; n != nullptr; n = n->parent) {
        for (const auto& h : n->copy_handlers()) {
            // Past the first test only the handlers' levels count, not those of the ancestor
            // loggers: a DEBUG record that "Dudez" lets through reaches the root's handlers even
            // if the root itself is set higher.
            if (level >= h->level()) h->handle(record);
        }
    }
}

logger_handle get_logger(const std::string& name) { return logger_handle(name); }

namespace {
logger_handle make_dudez() {
    logger_handle dudez("Dudez");
    dudez.set_level(logging_level);
    return dudez;
}
}  // namespace

// Built during program start; this works because the constructor reaches the tree through the
// local static in tree().
const logger_handle logger = make_dudez();

// --- set-up ---

namespace {
void truncate_log_file() {
    const std::filesystem::path file(LOG_FILE);
    std::error_code ec;
    // The folder is not created here; checking it first gives an error that names the folder. With
    // ec passed, a failed lookup counts as no folder instead of throwing its own error.
    if (!std::filesystem::is_directory(file.parent_path(), ec)) {
        throw std::runtime_error("the log folder " + common::path_to_utf8(file.parent_path()) +
                                 " does not exist in the bot folder: cannot open " + common::path_to_utf8(file));
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot open " + common::path_to_utf8(file) + " for writing");
}
}  // namespace

void empty_log_file() {
    auto& state = installed();
    std::lock_guard lock(state.lock);
    // Once installed, the handler empties the file under its own lock, so the truncation cannot
    // fall in the middle of a record.
    if (state.file) {
        state.file->empty_file();
    } else {
        truncate_log_file();
    }
}

void load() {
    auto& state = installed();
    std::lock_guard lock(state.lock);
    if (state.loaded) return;
    // The file work precedes the first add_handler: if the folder is missing or the file cannot be
    // opened, load() throws with the loggers unchanged and loaded still false, and a later call
    // starts over.
    truncate_log_file();
    auto file = std::make_shared<file_handler>(LOG_FILE);
    auto screenshots = std::make_shared<ErrorScreenshotHandler>();
    get_logger("").add_handler(file);
    get_logger("").set_level(logging_level);
    logger.set_level(logging_level);
    // Attached here and not to the root, so it gets records of "Dudez" and its children only,
    // while the file on the root gets those of every logger.
    logger.add_handler(screenshots);
    state.file = std::move(file);
    state.screenshots = std::move(screenshots);
    state.loaded = true;
}

// Takes off the handlers but leaves the levels as they are. A later load() installs new ones and
// empties the log file again; without an earlier load() this does nothing.
void restore_initial_configuration() {
    auto& state = installed();
    std::lock_guard lock(state.lock);
    if (state.file) get_logger("").remove_handler(state.file);
    if (state.screenshots) logger.remove_handler(state.screenshots);
    state.file.reset();
    state.screenshots.reset();
    state.loaded = false;
}

// --- the in-memory record list ---

std::vector<captured_record> captured_records() { return tree().capture->records(); }

void clear_captured_records() { tree().capture->clear(); }

void set_capturing(bool on) { tree().capture->set_on(on); }

}  // namespace source::logs::dudezlogs
