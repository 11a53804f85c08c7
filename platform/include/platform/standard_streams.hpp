#pragma once
// A program started from a desktop may lack standard input, output or error.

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
