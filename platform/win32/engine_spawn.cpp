// The engine's start on Windows: CreateProcessW, suspended until it is in the job, with no
// console window, its standard output and error on one anonymous pipe and its standard input
// the NUL device. Only the write end and NUL are inherited; the read end stays ours alone.
// Also RegisterHotKey, GetMessageW and IsIconic, forwarded as they are.
#include "win32/command_line.hpp"
#include "win32/win32_backend.hpp"

#include <mutex>

#include "platform/error_text.hpp"

namespace platform::win32 {
namespace {

class win32_piped_child : public piped_child {
public:
    win32_piped_child(unique_handle process, unique_handle read_end, std::uint32_t pid, bool joined)
        : process_(std::move(process)), read_end_(std::move(read_end)), pid_(pid), joined_(joined) {}
    std::uint32_t pid() const override { return pid_; }
    bool joined() const override { return joined_; }
    long read(char* buffer, std::size_t size) override {
        ::DWORD got = 0;
        const ::DWORD want = static_cast<::DWORD>(size > 0x10000000 ? 0x10000000 : size);
        if (::ReadFile(read_end_.get(), buffer, want, &got, nullptr)) return static_cast<long>(got);
        return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;  // every writer has let go
    }
    std::optional<int> exit_code() override {
        std::lock_guard l(mutex_);
        if (!code_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0) {
            ::DWORD code = 0;
            code_ = ::GetExitCodeProcess(process_.get(), &code) ? static_cast<int>(code) : -1;
        }
        return code_;
    }
    bool terminate() override { return ::TerminateProcess(process_.get(), 1) != FALSE; }

private:
    unique_handle process_;
    unique_handle read_end_;
    const std::uint32_t pid_;
    const bool joined_;
    std::mutex mutex_;
    std::optional<int> code_;
};

}  // namespace

piped_spawn win32_backend::spawn_piped(HANDLE job, const std::string& program, const std::vector<std::string>& arguments,
                                       const std::string& working_directory) {
    ::SECURITY_ATTRIBUTES inherit{};
    inherit.nLength = sizeof inherit;
    inherit.bInheritHandle = TRUE;
    ::HANDLE read_raw = nullptr;
    ::HANDLE write_raw = nullptr;
    if (!::CreatePipe(&read_raw, &write_raw, &inherit, 0)) {
        return {nullptr, system_error_text(static_cast<int>(::GetLastError()))};
    }
    unique_handle read_end(read_raw);
    unique_handle write_end(write_raw);
    ::SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);
    unique_handle null_input(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!null_input) return {nullptr, system_error_text(static_cast<int>(::GetLastError()))};

    // Only these two handles reach the child, whatever else of ours is inheritable.
    ::SIZE_T attribute_size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &attribute_size);
    std::string attribute_store(attribute_size, '\0');
    auto* attributes = reinterpret_cast<::LPPROC_THREAD_ATTRIBUTE_LIST>(attribute_store.data());
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &attribute_size))
        return {nullptr, system_error_text(static_cast<int>(::GetLastError()))};
    ::HANDLE inherited[2] = {write_end.get(), null_input.get()};
    const bool listed = ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                    sizeof inherited, nullptr, nullptr) != FALSE;

    ::STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = null_input.get();
    startup.StartupInfo.hStdOutput = write_end.get();
    startup.StartupInfo.hStdError = write_end.get();
    startup.lpAttributeList = listed ? attributes : nullptr;
    std::wstring line = command_line(program, arguments);
    const std::wstring folder = wide(working_directory);
    ::PROCESS_INFORMATION started{};
    const ::DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
    const bool created = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                                          folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo,
                                          &started) != FALSE;
    const ::DWORD create_error = ::GetLastError();
    ::DeleteProcThreadAttributeList(attributes);
    if (!created) return {nullptr, system_error_text(static_cast<int>(create_error))};
    unique_handle process(started.hProcess);
    const unique_handle thread(started.hThread);
    write_end = unique_handle();  // the child holds its own copy now
    null_input = unique_handle();
    const bool joined = job != 0 && assign_process_to_job(job, started.dwProcessId);
    if (::ResumeThread(thread.get()) == static_cast<::DWORD>(-1)) {
        const ::DWORD error = ::GetLastError();
        ::TerminateProcess(process.get(), 1);
        return {nullptr, system_error_text(static_cast<int>(error))};
    }
    return {std::make_shared<win32_piped_child>(std::move(process), std::move(read_end), started.dwProcessId, joined),
            {}};
}

bool win32_backend::register_hotkey(HWND hwnd, int id, UINT modifiers, UINT vk) {
    return ::RegisterHotKey(to_hwnd(hwnd), id, modifiers, vk) != FALSE;
}

int win32_backend::get_message(MSG& msg, HWND hwnd, UINT first, UINT last) {
    ::MSG native{};
    const int result = ::GetMessageW(&native, to_hwnd(hwnd), first, last);
    msg.hwnd = from_hwnd(native.hwnd);
    msg.message = native.message;
    msg.wParam = native.wParam;
    msg.lParam = native.lParam;
    msg.time = native.time;
    msg.pt.x = native.pt.x;
    msg.pt.y = native.pt.y;
    return result;
}

bool win32_backend::post_thread_message(DWORD thread_id, UINT msg, WPARAM wparam, LPARAM lparam) {
    return ::PostThreadMessageW(thread_id, msg, wparam, lparam) != FALSE;
}

bool win32_backend::is_iconic(HWND hwnd) { return ::IsIconic(to_hwnd(hwnd)) != FALSE; }

}  // namespace platform::win32
