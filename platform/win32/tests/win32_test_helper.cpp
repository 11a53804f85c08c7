// The other program of the Windows tests. Its first argument says what to do:
//   args OUT ARG...        writes each argument as "[ARG]" on a line of OUT
//   late-args OUT ARG...   the same after 300 ms, then ends with exit code 7
//   sleep                  waits (a minute at most)
//   spawn-after GO PIDFILE once GO exists starts "sleep", writes its pid to PIDFILE, waits
//   in-job OUT             writes 1 when the process runs inside a job from its first instruction
//   piped                  writes to both standard streams, reads its input to the end, ends with 5
//   uri OUT URI            writes the URI (the handler of a test link scheme)
//   streams OUT            connects the missing standard streams, writes through them and to OUT
//   hold-clipboard READY RELEASE  keeps the clipboard open from READY until RELEASE exists
//   dpi                    exit 0 when installing the backend leaves DPI awareness as it was
//                          and the layer's call then makes the process aware
#include "platform/platform.hpp"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Written to a temporary file and renamed, so the tests never read half a file.
void write_whole(const std::wstring& path, const std::string& text) {
    const std::wstring temp = path + L".part";
    HANDLE f = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) ExitProcess(90);
    DWORD written = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);
    MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::string utf8(const std::wstring& w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

int spawn_after(const std::wstring& go, const std::wstring& pid_file) {
    for (int i = 0; i < 3000 && GetFileAttributesW(go.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" sleep";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 91;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    write_whole(pid_file, std::to_string(pi.dwProcessId));
    Sleep(60000);
    return 0;
}

int streams(const std::wstring& out) {
    platform::ensure_standard_streams();
    const bool handles = GetStdHandle(STD_OUTPUT_HANDLE) != nullptr && GetStdHandle(STD_OUTPUT_HANDLE) != INVALID_HANDLE_VALUE &&
                         GetStdHandle(STD_ERROR_HANDLE) != nullptr && GetStdHandle(STD_ERROR_HANDLE) != INVALID_HANDLE_VALUE &&
                         GetStdHandle(STD_INPUT_HANDLE) != nullptr && GetStdHandle(STD_INPUT_HANDLE) != INVALID_HANDLE_VALUE;
    const bool descriptors = _get_osfhandle(1) >= 0 && _get_osfhandle(2) >= 0 && _get_osfhandle(0) >= 0;
    // A file opened now must not take the place of a missing stream.
    const int fd = _wopen(out.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
    if (fd < 0) return 92;
    std::printf("to standard output\n");
    std::fflush(stdout);
    std::fprintf(stderr, "to standard error\n");
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "handle\n", 7, &written, nullptr);
    _write(fd, "file", 4);
    _close(fd);
    if (!handles) return 93;
    if (!descriptors) return 94;
    return 0;
}

int dpi() {
    // Wine starts every process system-aware already; on Windows this one starts unaware. Either
    // way installing and using the backend must leave the awareness as it was.
    const DPI_AWARENESS before = GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext());
    platform::install(platform::make_default_backend());
    (void)platform::monitors();
    (void)platform::GetForegroundWindow();
    (void)platform::capture_region(0, 0, 1, 1);
    if (GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()) != before) return 97;
    if (!platform::SetProcessDPIAware()) return 98;
    return IsProcessDPIAware() ? 0 : 99;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2) return 2;
    const std::wstring mode = argv[1];
    if (mode == L"args" && argc >= 3) {
        std::string text;
        for (int i = 3; i < argc; ++i) text += "[" + utf8(argv[i]) + "]\n";
        write_whole(argv[2], text);
        return 0;
    }
    if (mode == L"late-args" && argc >= 3) {
        Sleep(300);
        std::string text;
        for (int i = 3; i < argc; ++i) text += "[" + utf8(argv[i]) + "]\n";
        write_whole(argv[2], text);
        return 7;
    }
    if (mode == L"sleep") {
        Sleep(60000);
        return 0;
    }
    if (mode == L"spawn-after" && argc == 4) return spawn_after(argv[2], argv[3]);
    if (mode == L"piped") {
        BOOL inside = FALSE;
        IsProcessInJob(GetCurrentProcess(), nullptr, &inside);
        std::printf("out\n");
        std::fflush(stdout);
        std::fprintf(stderr, "err\n");
        std::fflush(stderr);
        char buffer[16];
        DWORD got = 0;
        const BOOL read = ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr);
        std::printf("input %s, %s\n", read && got == 0 ? "empty" : "not empty", inside ? "in a job" : "no job");
        std::fflush(stdout);
        return 5;
    }
    if (mode == L"in-job" && argc == 3) {
        BOOL inside = FALSE;
        IsProcessInJob(GetCurrentProcess(), nullptr, &inside);
        write_whole(argv[2], inside ? "1" : "0");
        return 0;
    }
    if (mode == L"uri" && argc == 4) {
        write_whole(argv[2], utf8(argv[3]));
        return 0;
    }
    if (mode == L"streams" && argc == 3) return streams(argv[2]);
    if (mode == L"dpi") return dpi();
    if (mode == L"hold-clipboard" && argc == 4) {
        // With a window: Wine lets two null-window opens share the clipboard, Windows does not.
        HWND owner = CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
        if (!owner || !OpenClipboard(owner)) return 4;
        write_whole(argv[2], "held");
        for (int i = 0; i < 3000 && GetFileAttributesW(argv[3]) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
        CloseClipboard();
        return 0;
    }
    return 3;
}
