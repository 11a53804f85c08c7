#include "win32/command_line.hpp"

#include "win32/win32_backend.hpp"

namespace platform::win32 {

std::wstring quote_argument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped; elsewhere they stand.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // Doubled before the closing quote, so it is not read as an escaped quote.
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

std::wstring command_line(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    std::wstring out = quote_argument(program);
    for (const auto& a : arguments) out += L" " + quote_argument(a);
    return out;
}

std::wstring command_line(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::wstring> wide_arguments;
    for (const auto& a : arguments) wide_arguments.push_back(wide(a));
    return command_line(wide(program), wide_arguments);
}

}  // namespace platform::win32
