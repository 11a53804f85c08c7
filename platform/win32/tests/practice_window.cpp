// The practice game on Windows: one borderless window titled "ARK: Survival Ascended" at (0, 0)
// and the scenario's size that draws the world's screens over a moving textured background and
// answers the engine's input as the game would take it. Posted and sent messages (keys,
// characters, Ctrl+A, clicks) are the engine's window messages; injected input (held keys,
// Ctrl+V, the Alt tap, Up, camera turns) is read as raw input, so a turn is the relative count
// as sent. Keyboard raw input is taken without its legacy messages, which keeps the two apart.
//   practice_game_win32 --scenario FILE --journal FILE --state FILE
#include "scenario.hpp"
#include "world.hpp"

#include "platform/utf.hpp"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using practice::input_event;

constexpr UINT_PTR FRAME_TIMER = 1;
constexpr UINT_PTR TICK_TIMER = 2;

std::string utf8_of(const std::wstring& text) {
    return platform::utf16_to_utf8(std::u16string(text.begin(), text.end()));
}

std::string utf8_of(char32_t c) { return c == 0 ? std::string() : platform::code_points_to_utf8(std::u32string(1, c)); }

// The game's key names, as the X front end names the same keys.
std::string key_name(UINT vk, bool extended = false, UINT make = 0) {
    if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(vk));
    static const char* digits[] = {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
    if (vk >= '0' && vk <= '9') return digits[vk - '0'];
    if (vk >= VK_F1 && vk <= VK_F12) return "F" + std::to_string(vk - VK_F1 + 1);
    switch (vk) {
        case VK_OEM_3: return "Tilde";
        case VK_RETURN: return "Enter";
        case VK_ESCAPE: return "Escape";
        case VK_TAB: return "Tab";
        case VK_SPACE: return "SpaceBar";
        case VK_SHIFT: return make == 0x36 ? "RightShift" : "LeftShift";
        case VK_LSHIFT: return "LeftShift";
        case VK_RSHIFT: return "RightShift";
        case VK_CONTROL: return extended ? "RightControl" : "LeftControl";
        case VK_LCONTROL: return "LeftControl";
        case VK_RCONTROL: return "RightControl";
        case VK_MENU: return extended ? "RightAlt" : "LeftAlt";
        case VK_LMENU: return "LeftAlt";
        case VK_RMENU: return "RightAlt";
        case VK_UP: return "Up";
        case VK_DOWN: return "Down";
        case VK_LEFT: return "Left";
        case VK_RIGHT: return "Right";
        case VK_BACK: return "BackSpace";
        case VK_OEM_MINUS: return "Hyphen";
        case VK_DELETE: return "Delete";
        default: return "Vk" + std::to_string(vk);
    }
}

bool is_control(UINT vk) { return vk == VK_CONTROL || vk == VK_LCONTROL || vk == VK_RCONTROL; }

// What a posted key press types on the US layout, unshifted: a key event carries its text on X too.
std::string text_of_key(UINT vk) {
    const UINT c = MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR) & 0x7FFFFFFF;
    if (c < 0x20 || c == 0x7F) return {};
    const char32_t lower = (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
    return utf8_of(lower);
}

// The key that types a posted character.
std::string key_of_character(char32_t c) {
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return key_name(static_cast<UINT>(c));
    if (c == ' ') return "SpaceBar";
    if (c == '`' || c == '~') return "Tilde";
    if (c == '-' || c == '_') return "Hyphen";
    return "Char" + std::to_string(static_cast<unsigned long>(c));
}

// The clipboard is shared with the engine, which gives up at once on one held elsewhere: held
// here only for the copy, and asked again a few times when the engine holds it.
struct held_clipboard {
    explicit held_clipboard(HWND owner) {
        for (int attempt = 0; attempt < 50 && !open; ++attempt) {
            open = OpenClipboard(owner) != FALSE;
            if (!open) Sleep(10);
        }
    }
    ~held_clipboard() {
        if (open) CloseClipboard();
    }
    held_clipboard(const held_clipboard&) = delete;
    held_clipboard& operator=(const held_clipboard&) = delete;
    bool open = false;
};

void put_on_clipboard(HWND owner, const std::string& text) {
    const std::u16string wide = platform::utf8_to_utf16(text);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(char16_t));
    if (block == nullptr) return;
    auto* target = static_cast<char16_t*>(GlobalLock(block));
    if (target == nullptr) {
        GlobalFree(block);
        return;
    }
    std::copy(wide.begin(), wide.end(), target);
    target[wide.size()] = u'\0';
    GlobalUnlock(block);
    held_clipboard clipboard(owner);
    if (!clipboard.open || !EmptyClipboard() || SetClipboardData(CF_UNICODETEXT, block) == nullptr) {
        std::fprintf(stderr, "practice_game: the clipboard could not be set\n");
        GlobalFree(block);
    }
}

std::string clipboard_text(HWND owner) {
    held_clipboard clipboard(owner);
    if (!clipboard.open) return {};
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data == nullptr) return {};
    const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
    if (text == nullptr) return {};
    const std::size_t limit = GlobalSize(data) / sizeof(wchar_t);
    std::size_t length = 0;
    while (length < limit && text[length] != L'\0') ++length;
    std::string out = utf8_of(std::wstring(text, length));
    GlobalUnlock(data);
    return out;
}

// Wine hands raw input the pointer's accelerated counts where Windows gives the device's own:
// acceleration off while the game runs, so a camera turn is the count the engine sent.
class plain_pointer_counts {
public:
    plain_pointer_counts() {
        saved_ = SystemParametersInfoW(SPI_GETMOUSE, 0, previous_, 0) != FALSE;
        int none[3] = {0, 0, 0};
        SystemParametersInfoW(SPI_SETMOUSE, 0, none, 0);
    }
    ~plain_pointer_counts() {
        if (saved_) SystemParametersInfoW(SPI_SETMOUSE, 0, previous_, 0);
    }
    plain_pointer_counts(const plain_pointer_counts&) = delete;
    plain_pointer_counts& operator=(const plain_pointer_counts&) = delete;

private:
    int previous_[3] = {6, 10, 1};
    bool saved_ = false;
};

class game_window {
public:
    game_window(practice::world& w, int width, int height) : world_(w), width_(width), height_(height), backdrop_(width, height) {
        frame_.create(height, width, CV_8UC4);
        started_ = GetTickCount64();
    }

    bool create() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &game_window::procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QvPracticeGame";
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        if (RegisterClassW(&wc) == 0) return false;
        hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"ARK: Survival Ascended", WS_POPUP | WS_VISIBLE, 0, 0, width_,
                                height_, nullptr, nullptr, wc.hInstance, this);
        if (hwnd_ == nullptr) return false;
        const RAWINPUTDEVICE devices[2] = {
            {0x01, 0x02, 0, hwnd_},              // the mouse: turns; its clicks stay messages
            {0x01, 0x06, RIDEV_NOLEGACY, hwnd_}  // the keyboard: injected keys only as raw input
        };
        if (!RegisterRawInputDevices(devices, 2, sizeof devices[0])) {
            std::fprintf(stderr, "practice_game: raw input refused (error %lu)\n", GetLastError());
            return false;
        }
        SetForegroundWindow(hwnd_);
        SetTimer(hwnd_, FRAME_TIMER, 150, nullptr);
        SetTimer(hwnd_, TICK_TIMER, 20, nullptr);
        return true;
    }

    double now() const { return static_cast<double>(GetTickCount64() - started_) / 1000.0; }

private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
        if (msg == WM_NCCREATE) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
        }
        auto* self = reinterpret_cast<game_window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self != nullptr && self->hwnd_ == hwnd) {
            if (const auto answer = self->on(msg, wparam, lparam)) return *answer;
        }
        return DefWindowProcW(hwnd, msg, wparam, lparam);
    }

    std::optional<LRESULT> on(UINT msg, WPARAM wparam, LPARAM lparam) {
        switch (msg) {
            case WM_PAINT: paint(); return 0;
            case WM_ERASEBKGND: return 1;
            case WM_TIMER: timer(wparam); return 0;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
            case WM_KEYUP:
            case WM_SYSKEYUP: {
                const auto vk = static_cast<UINT>(wparam & 0xFF);
                const bool press = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
                input_event e;
                e.type = press ? input_event::kind::posted_key : input_event::kind::posted_key_up;
                e.key = key_name(vk);
                e.text = text_of_key(vk);
                e.control = posted_control_;  // the modifiers held before this key, as X reports them
                if (is_control(vk)) posted_control_ = press;
                deliver(e);
                return 0;
            }
            case WM_CHAR: {
                // The character's key pressed and released, as X has no character event.
                const auto c = static_cast<char32_t>(wparam);
                input_event e;
                e.type = input_event::kind::posted_key;
                e.key = key_of_character(c);
                e.text = c >= 0x20 ? utf8_of(c) : std::string();
                deliver(e);
                e.type = input_event::kind::posted_key_up;
                deliver(e);
                return 0;
            }
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN: {
                input_event e;
                e.type = input_event::kind::posted_button;
                e.button = msg == WM_LBUTTONDOWN ? 1 : 3;
                e.x = static_cast<short>(LOWORD(lparam));
                e.y = static_cast<short>(HIWORD(lparam));
                deliver(e);
                return 0;
            }
            case WM_INPUT: raw(reinterpret_cast<HRAWINPUT>(lparam)); return std::nullopt;  // DefWindowProc frees it
            case WM_CLOSE: DestroyWindow(hwnd_); return 0;
            case WM_DESTROY: PostQuitMessage(0); return 0;
            default: return std::nullopt;
        }
    }

    void raw(HRAWINPUT handle) {
        RAWINPUT input{};
        UINT size = sizeof input;
        if (GetRawInputData(handle, RID_INPUT, &input, &size, sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1)) return;
        if (input.header.dwType == RIM_TYPEMOUSE) {
            const RAWMOUSE& m = input.data.mouse;
            // An absolute move places the pointer; only relative counts turn the camera.
            if ((m.usFlags & MOUSE_MOVE_ABSOLUTE) != 0 || (m.lLastX == 0 && m.lLastY == 0)) return;
            input_event e;
            e.type = input_event::kind::raw_motion;
            e.dx = m.lLastX;
            e.dy = m.lLastY;
            deliver(e);
            return;
        }
        if (input.header.dwType != RIM_TYPEKEYBOARD) return;
        const RAWKEYBOARD& k = input.data.keyboard;
        input_event e;
        e.type = (k.Flags & RI_KEY_BREAK) != 0 ? input_event::kind::raw_key_up : input_event::kind::raw_key;
        e.key = key_name(k.VKey, (k.Flags & RI_KEY_E0) != 0, k.MakeCode);
        POINT pointer{};
        if (GetCursorPos(&pointer) && ScreenToClient(hwnd_, &pointer)) {
            e.x = pointer.x;
            e.y = pointer.y;
        }
        if (e.key == "LeftControl") raw_control_ = e.type == input_event::kind::raw_key;
        deliver(e);
        if (e.type == input_event::kind::raw_key && e.key == "V" && raw_control_) {
            // Ctrl+V: the clipboard's text now, in the order of the input.
            input_event paste;
            paste.type = input_event::kind::paste;
            paste.text = clipboard_text(hwnd_);
            deliver(paste);
        }
    }

    void deliver(const input_event& e) {
        if (frozen_) return;
        if (world_.wants_pointer() && e.type == input_event::kind::raw_key_up) world_.set_pointer(e.x, e.y);
        world_.handle(e, now());
        if (auto text = world_.take_clipboard_text()) put_on_clipboard(hwnd_, *text);
        if (world_.changed()) {
            world_.tick(now());
            redraw_now();
        }
    }

    void timer(WPARAM id) {
        if (id == FRAME_TIMER) {
            ++shift_;
            InvalidateRect(hwnd_, nullptr, FALSE);
            return;
        }
        if (id != TICK_TIMER) return;
        world_.tick(now());
        if (world_.changed()) {
            world_.tick(now());
            redraw_now();
        }
        if (world_.take_crash() && !frozen_) {
            // The crash dialog: a window of its own over a game that answers no more.
            CreateWindowExW(0, L"STATIC", L"Crash!", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 200, 480, 200, nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
            frozen_ = true;
        }
    }

    void redraw_now() { RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

    void paint() {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        backdrop_.draw(frame_, shift_);
        world_.render(frame_, now());
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = frame_.cols;
        info.bmiHeader.biHeight = -frame_.rows;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(frame_.cols), static_cast<DWORD>(frame_.rows), 0, 0, 0,
                          static_cast<UINT>(frame_.rows), frame_.data, &info, DIB_RGB_COLORS);
        EndPaint(hwnd_, &ps);
    }

    practice::world& world_;
    const int width_, height_;
    HWND hwnd_ = nullptr;
    cv::Mat frame_;
    practice::backdrop backdrop_;
    int shift_ = 0;
    bool frozen_ = false;
    bool posted_control_ = false;
    bool raw_control_ = false;
    ULONGLONG started_ = 0;
};

std::vector<std::string> arguments() {
    int count = 0;
    wchar_t** list = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> out;
    for (int i = 0; list != nullptr && i < count; ++i) out.push_back(utf8_of(std::wstring(list[i])));
    if (list != nullptr) LocalFree(list);
    return out;
}

std::string argument(const std::vector<std::string>& all, const std::string& name) {
    for (std::size_t i = 1; i + 1 < all.size(); ++i) {
        if (all[i] == name) return all[i + 1];
    }
    return {};
}

}  // namespace

int main() {
    const auto all = arguments();
    const std::string scenario_path = argument(all, "--scenario");
    const std::string journal = argument(all, "--journal");
    const std::string state = argument(all, "--state");
    if (scenario_path.empty() || journal.empty() || state.empty()) {
        std::fprintf(stderr, "usage: ArkAscended.exe --scenario FILE --journal FILE --state FILE\n");
        return 2;
    }
    const practice::scenario s = practice::load_scenario(scenario_path);
    practice::world world(s, journal, state);
    const plain_pointer_counts counts;
    game_window window(world, s.width, s.height);
    if (!window.create()) {
        std::fprintf(stderr, "practice_game: the window could not be made (error %lu)\n", GetLastError());
        return 1;
    }
    world.note("game_started", {{"width", s.width}, {"height", s.height}});
    MSG m;
    // No TranslateMessage: the engine posts its characters itself, as WM_CHAR.
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    return 0;
}
