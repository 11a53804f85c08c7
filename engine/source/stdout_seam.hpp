#pragma once
// The engine's standard-output lines (waits, notices, search lines). The engine core's line
// writer takes this place; until then a line goes to std::cout whole, under one lock here.
#include <functional>
#include <string>

namespace source::stdout_seam {

using sink = std::function<void(const std::string& line, bool flush)>;

void print_line(const std::string& line, bool flush = true);
// Where lines go instead (tests collect them); an empty sink restores std::cout.
void set_sink(sink next);

}  // namespace source::stdout_seam
