// What the launcher's desktop tests under Wine need from inside Windows. First argument:
//   game-window W H         a window titled like the game's, W x H at 0,0; prints "ready", runs
//                           until it is closed or killed
//   screenshot OUT.png      the whole screen through BitBlt, as a PNG
//   processes               "PID NAME" of every process (Toolhelp), one a line
//   key NAME.exe VK [MODS]  brings the biggest visible window of the program NAME.exe to the
//                           front and presses the virtual key VK (decimal) with SendInput;
//                           MODS: any of "c" (Ctrl), "s" (Shift), "a" (Alt). Exit 1: no window
//   terminate NAME.exe      TerminateProcess of every process of that name; exit 1: none found
//   in-job NAME.exe         prints "in a job" or "no job" for each process of that name
//   temp                    prints the user's temporary folder
//   click X Y               a left click at the screen point with SendInput
//   version-info FILE.exe   the program's version resource as GetFileVersionInfoW reads it:
//                           "Fixed=A.B.C.D", then "Name=value" of its strings; exit 1: none
//   with-temp DIR PROGRAM [ARGS...]
//                           starts PROGRAM with TEMP and TMP set to DIR (Wine takes a new
//                           program's TEMP from the registry, a child inherits it), waits for it
//                           and exits with its exit code
#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::vector<std::pair<DWORD, std::wstring>> processes() {
    std::vector<std::pair<DWORD, std::wstring>> out;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return out;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snap, &entry); more; more = Process32NextW(snap, &entry)) {
        out.emplace_back(entry.th32ProcessID, entry.szExeFile);
    }
    CloseHandle(snap);
    return out;
}

std::vector<DWORD> pids_named(const std::wstring& name) {
    std::vector<DWORD> out;
    for (const auto& [pid, exe] : processes()) {
        if (_wcsicmp(exe.c_str(), name.c_str()) == 0) out.push_back(pid);
    }
    return out;
}

std::string utf8(const std::wstring& w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

LRESULT CALLBACK game_procedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH fill = CreateSolidBrush(RGB(40, 60, 80));
        FillRect(dc, &r, fill);
        DeleteObject(fill);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

int game_window(int width, int height) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = game_procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"UnrealWindow";
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    if (!RegisterClassW(&wc)) return 4;
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"ARK: Survival Ascended", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                height, nullptr, nullptr, wc.hInstance, nullptr);
    if (!hwnd) return 5;
    std::printf("ready\n");
    std::fflush(stdout);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

// PNG with stored (uncompressed) deflate blocks: no compression library needed.
std::uint32_t crc32(const unsigned char* data, std::size_t size, std::uint32_t crc = 0) {
    static std::uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
}

std::string png(int width, int height, const std::vector<unsigned char>& bgra) {
    std::string raw;
    raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');
        const unsigned char* row = bgra.data() + static_cast<std::size_t>(y) * 4 * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            raw.push_back(static_cast<char>(row[4 * x + 2]));
            raw.push_back(static_cast<char>(row[4 * x + 1]));
            raw.push_back(static_cast<char>(row[4 * x + 0]));
        }
    }
    std::string z = "\x78\x01";
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        z.push_back(at + n == raw.size() ? '\x01' : '\x00');
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw, at, n);
    }
    put32(z, (b << 16) | a);
    std::string header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    std::string out = "\x89PNG\r\n\x1a\n";
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", "");
    return out;
}

int screenshot(const wchar_t* path) {
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return 6;
    HGDIOBJ old = SelectObject(memory, bitmap);
    const BOOL copied = BitBlt(memory, 0, 0, w, h, screen, x, y, SRCCOPY | CAPTUREBLT);
    GdiFlush();
    std::vector<unsigned char> pixels(static_cast<const unsigned char*>(bits),
                                      static_cast<const unsigned char*>(bits) + 4 * static_cast<std::size_t>(w) * h);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!copied) return 7;
    const std::string bytes = png(w, h, pixels);
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 8;
    DWORD written = 0;
    const BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
    return ok && written == bytes.size() ? 0 : 8;
}

struct window_search {
    std::vector<DWORD> pids;
    HWND best = nullptr;
    long area = 0;
};

BOOL CALLBACK consider(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<window_search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (!IsWindowVisible(hwnd)) return TRUE;
    for (DWORD wanted : search->pids) {
        if (pid != wanted) continue;
        RECT r;
        if (!GetWindowRect(hwnd, &r)) continue;
        const long area = static_cast<long>(r.right - r.left) * (r.bottom - r.top);
        if (area > search->area) {
            search->area = area;
            search->best = hwnd;
        }
    }
    return TRUE;
}

void send_key(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
}

int key(const std::wstring& program, WORD vk, const std::wstring& mods) {
    window_search search;
    search.pids = pids_named(program);
    EnumWindows(consider, reinterpret_cast<LPARAM>(&search));
    if (!search.best) return 1;
    SetForegroundWindow(search.best);
    Sleep(200);
    std::vector<WORD> held;
    for (wchar_t m : mods) {
        if (m == L'c') held.push_back(VK_CONTROL);
        if (m == L's') held.push_back(VK_SHIFT);
        if (m == L'a') held.push_back(VK_MENU);
    }
    for (WORD m : held) send_key(m, false);
    send_key(vk, false);
    Sleep(30);
    send_key(vk, true);
    for (auto it = held.rbegin(); it != held.rend(); ++it) send_key(*it, true);
    std::printf("%s\n", GetForegroundWindow() == search.best ? "pressed in front" : "pressed, not in front");
    return 0;
}

int terminate(const std::wstring& program) {
    int ended = 0;
    for (DWORD pid : pids_named(program)) {
        if (pid == GetCurrentProcessId()) continue;
        HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
        if (!process) continue;
        if (TerminateProcess(process, 1)) ++ended;
        CloseHandle(process);
    }
    return ended > 0 ? 0 : 1;
}

int click(int x, int y) {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    INPUT in[3]{};
    in[0].type = INPUT_MOUSE;
    in[0].mi.dx = static_cast<LONG>((static_cast<long long>(x - left) * 65535) / (width - 1));
    in[0].mi.dy = static_cast<LONG>((static_cast<long long>(y - top) * 65535) / (height - 1));
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    in[1].type = INPUT_MOUSE;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[2].type = INPUT_MOUSE;
    in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &in[0], sizeof(INPUT));
    Sleep(100);
    SendInput(1, &in[1], sizeof(INPUT));
    Sleep(50);
    SendInput(1, &in[2], sizeof(INPUT));
    return 0;
}

int in_job(const std::wstring& program) {
    for (DWORD pid : pids_named(program)) {
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
        if (!process) continue;
        BOOL inside = FALSE;
        const BOOL asked = IsProcessInJob(process, nullptr, &inside);
        CloseHandle(process);
        std::printf("%lu %s\n", static_cast<unsigned long>(pid), !asked ? "unknown" : inside ? "in a job" : "no job");
    }
    return 0;
}

int version_info(const std::wstring& file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) return 1;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return 1;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || fixed == nullptr) return 1;
    std::printf("Fixed=%u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    struct translation {
        WORD language;
        WORD code_page;
    }* translations = nullptr;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length) ||
        length < sizeof(translation)) {
        return 1;
    }
    wchar_t table[16];
    std::swprintf(table, 16, L"%04x%04x", translations->language, translations->code_page);
    for (const wchar_t* name : {L"ProductName", L"ProductVersion", L"FileDescription", L"FileVersion", L"InternalName",
                                L"OriginalFilename"}) {
        wchar_t* value = nullptr;
        const std::wstring key = L"\\StringFileInfo\\" + std::wstring(table) + L"\\" + name;
        if (VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) && value != nullptr) {
            std::printf("%s=%s\n", utf8(name).c_str(), utf8(value).c_str());
        }
    }
    return 0;
}

// One argument of a command line as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

int with_temp(const std::wstring& folder, wchar_t** command, int count) {
    if (!SetEnvironmentVariableW(L"TEMP", folder.c_str()) || !SetEnvironmentVariableW(L"TMP", folder.c_str())) return 9;
    std::wstring line;
    for (int i = 0; i < count; ++i) line += (i == 0 ? L"" : L" ") + quoted(command[i]);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) return 9;
    CloseHandle(started.hThread);
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD code = 9;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hProcess);
    return static_cast<int>(code);
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2) return 2;
    const std::wstring mode = argv[1];
    if (mode == L"game-window" && argc == 4) return game_window(_wtoi(argv[2]), _wtoi(argv[3]));
    if (mode == L"screenshot" && argc == 3) return screenshot(argv[2]);
    if (mode == L"processes") {
        for (const auto& [pid, exe] : processes()) std::printf("%lu %s\n", static_cast<unsigned long>(pid), utf8(exe).c_str());
        return 0;
    }
    if (mode == L"key" && (argc == 4 || argc == 5)) {
        return key(argv[2], static_cast<WORD>(_wtoi(argv[3])), argc == 5 ? argv[4] : L"");
    }
    if (mode == L"terminate" && argc == 3) return terminate(argv[2]);
    if (mode == L"in-job" && argc == 3) return in_job(argv[2]);
    if (mode == L"click" && argc == 4) return click(_wtoi(argv[2]), _wtoi(argv[3]));
    if (mode == L"version-info" && argc == 3) return version_info(argv[2]);
    if (mode == L"with-temp" && argc >= 4) return with_temp(argv[2], argv + 3, argc - 3);
    if (mode == L"temp") {
        wchar_t folder[MAX_PATH + 1];
        const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
        if (n == 0 || n > MAX_PATH) return 9;
        std::printf("%s\n", utf8(folder).c_str());
        return 0;
    }
    return 3;
}
