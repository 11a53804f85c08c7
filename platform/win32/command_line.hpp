#pragma once
// A command line that CommandLineToArgvW (and the C runtime) splits back into the same
// arguments: CreateProcessW takes one string, and no shell is involved.
#include <string>
#include <vector>

namespace platform::win32 {

std::wstring quote_argument(const std::wstring& argument);
std::wstring command_line(const std::wstring& program, const std::vector<std::wstring>& arguments);
// The same from the layer's UTF-8 texts.
std::wstring command_line(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace platform::win32
