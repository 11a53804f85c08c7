#pragma once
// The engine's output as the launcher reads it: bytes cut into lines (a line feed, a carriage
// return or both end one, delivered with one line feed; a last line without an end comes
// without one), decoded as UTF-8 with U+FFFD for what does not decode, and told apart as
// queue snapshots ("STATUS_JSON:" and one JSON value) or log lines.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "common/json_store.hpp"

namespace platform {
class piped_child;
}

namespace launcher {

class line_splitter {
public:
    // The lines that these bytes complete. A carriage return at the end of the bytes waits
    // for the next byte, which may be its line feed.
    std::vector<QString> feed(std::string_view bytes);
    // What is left once the output has ended: a last line, with its line feed when a lone
    // carriage return ended it.
    std::optional<QString> finish();

private:
    std::string pending_;
    bool carriage_return_ = false;
};

struct engine_line {
    bool snapshot = false;
    QString text;           // a log line as read, line end included
    common::json value;     // a snapshot's parsed value
};

// A snapshot line whose JSON does not parse (or has more after it) gives nothing.
std::optional<engine_line> classify_engine_line(const QString& line);

// Reads the child's output to its end, handing on each line in order; stops early when a hand
// over is refused (the window is gone) or a read fails. True when the output ended.
bool read_engine_output(platform::piped_child& child, const std::function<bool(engine_line)>& hand_on);

// The engine's log file as it grows, read in pieces: the records of the alerting levels
// (ERROR, CRITICAL, WARNING) that these bytes complete, each its record line followed by the
// lines that carry on its message (a traceback), line ends as "\n". The bytes after the last
// line end wait in partial for the next piece; lines before the first record of a piece are
// the end of a record already handed on and are passed over.
std::vector<QString> take_alerting_records(std::string& partial, std::string_view bytes);

// Where a reader of the engine's log stands: the bytes before offset are read, seen holds the
// last of them. The engine empties the log as each run starts and on /start while it runs; a
// log that no longer holds seen just before offset is a new one, to be read from its start.
struct log_mark {
    std::uintmax_t offset = 0;
    std::string seen;
};

// The mark at the log's end as it is now; at its start when there is no log to read.
log_mark log_end(const std::filesystem::path& file);

struct log_gain {
    std::string bytes;     // what the log holds past the mark, or all of a new log
    bool new_log = false;  // the log was emptied since the mark
};

// Reads what the log gained since the mark and moves the mark past it; none, the mark kept,
// when the file is missing or cannot be read.
std::optional<log_gain> read_log_gain(const std::filesystem::path& file, log_mark& mark);

}  // namespace launcher
