// Windows' error texts: FormatMessageW's UTF-16 made UTF-8, whatever the ANSI code page.
#include "platform/error_text.hpp"

#include "src/error_text_parts.hpp"
#include "win32/win32_backend.hpp"

namespace platform {

std::string system_error_text(int code) {
    wchar_t* buffer = nullptr;
    const ::DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<::DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n != 0 && buffer != nullptr) text = without_closing(win32::narrow(buffer, n));
    if (buffer != nullptr) ::LocalFree(buffer);
    if (text.empty()) text = "error " + std::to_string(static_cast<::DWORD>(code));
    return text;
}

std::string error_text(const std::error_code& error) {
    if (error.category() == std::system_category()) return system_error_text(error.value());
    // The C runtime's texts (generic_category) are English; anything else that is not UTF-8
    // is read as the ANSI code page it was made in.
    const std::string message = without_closing(error.message());
    if (is_utf8(message)) return message;
    const int units = ::MultiByteToWideChar(CP_ACP, 0, message.data(), static_cast<int>(message.size()), nullptr, 0);
    std::wstring wide_text(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0) {
        ::MultiByteToWideChar(CP_ACP, 0, message.data(), static_cast<int>(message.size()), wide_text.data(), units);
    }
    return win32::narrow(wide_text);
}

}  // namespace platform
