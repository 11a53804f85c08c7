#pragma once
// A program started from a desktop may lack standard input, output or error.

namespace platform {

// Connects each missing standard stream to the null device, so that a later open file does
// not take its place and an error report goes nowhere instead of into that file.
void ensure_standard_streams();

}  // namespace platform
