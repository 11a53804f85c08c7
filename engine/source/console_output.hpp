#pragma once
// The engine's standard output and standard error. Every printed line goes through here:
// each line is written whole under one lock, so lines of two threads never interleave, and
// text that is not valid UTF-8 is written with replacement marks instead of failing.
#include <functional>
#include <string>
#include <string_view>

namespace source::console_output {

enum class stream { out, err };

// Writes the line and a line break; `flush` pushes standard output to the reader at once.
void print_line(std::string_view line, bool flush = false);
// Standard error is unbuffered; its lines need no flush.
void print_error_line(std::string_view line);
void flush();

// Where lines go. The default writes to the process's streams; tests install a capture.
// A sink is called under the output lock, one whole line (without its line break) at a time.
using line_sink = std::function<void(stream, const std::string& line, bool flush)>;
// Installs `sink` (an empty one restores the process's streams) and returns the previous one.
line_sink set_line_sink(line_sink sink);

}  // namespace source::console_output
