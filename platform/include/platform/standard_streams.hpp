#pragma once
// A program started from a desktop may lack standard input, output or error; a console
// program's output may be a console window, a pipe or a file.
#include <string_view>

namespace platform {

// Connects each missing standard stream to the null device, so that a later open file does
// not take its place and an error report goes nowhere instead of into that file.
void ensure_standard_streams();

}  // namespace platform

namespace platform {

// Makes a console that shows this program's output read it as UTF-8 (the Windows console
// otherwise reads the OEM code page). Nothing changes where output is not a console.
void use_utf8_console();

}  // namespace platform

namespace platform {

enum class standard_stream { output, error };

// Writes UTF-8 text to standard output or error, and with `flush` pushes it to the reader at
// once. A Windows console gets it through WriteConsoleW, so every character shows whatever the
// console's code page (the C runtime hands a console UTF-8 byte by byte, which garbles all but
// ASCII); a pipe or a file, and every stream on POSIX, gets the bytes through the C runtime's
// stream as they are.
void write_standard(standard_stream which, std::string_view utf8, bool flush);

}  // namespace platform
