// Processes: Toolhelp for names, QueryFullProcessImageNameW for paths, CreateProcessW for
// starts (WaitForSingleObject for a waited one) and ShellExecuteW for URIs.
#include "platform/error_text.hpp"
#include "win32/command_line.hpp"
#include "win32/process_errors.hpp"
#include "win32/win32_backend.hpp"
// after the layer's headers
#include <shellapi.h>
#include <tlhelp32.h>

namespace platform::win32 {

namespace {

// The process, or why it cannot be opened (set as the thread's last process error).
unique_handle open_process(DWORD access, std::uint32_t pid) {
    unique_handle process(::OpenProcess(access, FALSE, pid));
    if (!process) set_last_process_error(process_error_of(::GetLastError()));
    return process;
}

std::optional<std::string> image_path(::HANDLE process) {
    std::wstring buffer(32768, L'\0');
    ::DWORD size = static_cast<::DWORD>(buffer.size());
    if (!::QueryFullProcessImageNameW(process, 0, buffer.data(), &size)) return std::nullopt;
    return narrow(buffer.data(), size);
}

}  // namespace

std::vector<process_info> win32_backend::processes() {
    std::vector<process_info> out;
    unique_handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return out;
    ::PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (bool more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        process_info info;
        info.pid = entry.th32ProcessID;
        info.name = narrow(entry.szExeFile, std::wcslen(entry.szExeFile));
        if (unique_handle p{::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID)}) {
            info.executable_path = image_path(p.get()).value_or("");
        }
        out.push_back(std::move(info));
    }
    return out;
}

std::optional<std::string> win32_backend::process_executable_path(std::uint32_t pid) {
    const unique_handle process = open_process(PROCESS_QUERY_LIMITED_INFORMATION, pid);
    if (!process) return std::nullopt;
    return image_path(process.get());
}

bool win32_backend::terminate_process(std::uint32_t pid, std::uint32_t exit_code) {
    const unique_handle process = open_process(PROCESS_TERMINATE, pid);
    if (!process) return false;
    // Not waited for: the caller checks for the process itself when it needs to.
    return ::TerminateProcess(process.get(), exit_code) != FALSE;
}

std::optional<std::uint32_t> win32_backend::start_detached(const std::string& program,
                                                           const std::vector<std::string>& arguments,
                                                           const std::string& working_directory) {
    std::wstring line = command_line(program, arguments);
    const std::wstring folder = wide(working_directory);
    ::STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ::PROCESS_INFORMATION started{};
    // No creation flag: nothing hides the program's window or detaches it from the desktop.
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
        set_last_start_error(system_error_text(static_cast<int>(::GetLastError())));
        return std::nullopt;
    }
    unique_handle process(started.hProcess);
    unique_handle thread(started.hThread);
    return started.dwProcessId;
}

std::optional<int> win32_backend::start_and_wait(const std::string& program, const std::vector<std::string>& arguments) {
    std::wstring line = command_line(program, arguments);
    ::STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ::PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        return std::nullopt;
    }
    unique_handle process(started.hProcess);
    unique_handle thread(started.hThread);
    if (::WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0) return std::nullopt;
    ::DWORD code = 0;
    if (!::GetExitCodeProcess(process.get(), &code)) return std::nullopt;
    return static_cast<int>(code);
}

bool win32_backend::open_uri(const std::string& uri) {
    const std::wstring target = wide(uri);
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

}  // namespace platform::win32
