#pragma once
// System error texts as UTF-8. On Windows the standard library's message() of a system error
// gives the ANSI code page's bytes (on an Arabic Windows code page 1256), which every UTF-8
// reader of the text (the launcher's messages, the logs) shows as replacement marks.
#include <exception>
#include <string>
#include <system_error>

namespace platform {

// The system's description of a code of its own (GetLastError's on Windows, errno's on POSIX),
// as UTF-8 in the user's language, without a closing stop or line break. Windows: FormatMessageW,
// UTF-16 made UTF-8; POSIX: strerror's text.
std::string system_error_text(int code);
// The description of an error code of any category: a system error as above, any other its
// category's message(), taken as UTF-8 when it is that and from the ANSI code page (Windows)
// or with replacement marks (POSIX) when it is not.
std::string error_text(const std::error_code& error);
// An exception's what(), with the text of a system_error's code (a filesystem_error's too) in
// UTF-8 in place of the one the standard library put there.
std::string exception_text(const std::exception& error);

}  // namespace platform
