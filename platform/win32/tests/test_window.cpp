#include "test_window.hpp"

namespace win32_test {

namespace {
const wchar_t* const class_name = L"QvRecordingWindow";
const wchar_t* const child_class_name = L"QvRecordingChild";

void register_classes() {
    static const bool done = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = child_class_name;
        RegisterClassW(&wc);
        return true;
    }();
    (void)done;
}
}  // namespace

test_window::test_window(RECT rect, const wchar_t* title) {
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    released_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, rect, title] { run(rect, title); });
    WaitForSingleObject(ready_, 30000);
}

test_window::~test_window() {
    release();
    if (hwnd_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    if (thread_.joinable()) thread_.join();
    CloseHandle(ready_);
    CloseHandle(released_);
}

void test_window::release() { SetEvent(released_); }

COLORREF test_window::quadrant_colour(int x, int y, int width, int height) {
    const bool right = x >= width / 2, bottom = y >= height / 2;
    if (!right && !bottom) return RGB(200, 30, 40);
    if (right && !bottom) return RGB(20, 180, 60);
    if (!right && bottom) return RGB(10, 50, 220);
    return RGB(250, 240, 5);
}

void test_window::run(RECT rect, const wchar_t* title) {
    register_classes();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &test_window::procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = class_name;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    RegisterClassW(&wc);  // fails harmlessly once registered

    thread_id_ = GetCurrentThreadId();
    hwnd_ = CreateWindowExW(WS_EX_TOPMOST, class_name, title, WS_POPUP | WS_VISIBLE, rect.left, rect.top,
                            rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
    if (hwnd_) {
        child_ = CreateWindowExW(0, child_class_name, L"child", WS_CHILD, 0, 0, 1, 1, hwnd_, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        UpdateWindow(hwnd_);
    }
    SetEvent(ready_);
    if (!hwnd_) return;
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

LRESULT CALLBACK test_window::procedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_NCCREATE) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<test_window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) {
        {
            std::lock_guard lock(self->mutex_);
            self->messages_.push_back({msg, wparam, lparam});
        }
        self->changed_.notify_all();
    }
    switch (msg) {
        case block_thread:
            WaitForSingleObject(self->released_, 20000);
            return 0;
        case answer:
            return static_cast<LRESULT>(wparam * 6);
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT client;
            GetClientRect(hwnd, &client);
            const int w = client.right, h = client.bottom;
            const RECT quarters[] = {{0, 0, w / 2, h / 2}, {w / 2, 0, w, h / 2}, {0, h / 2, w / 2, h}, {w / 2, h / 2, w, h}};
            for (const RECT& q : quarters) {
                HBRUSH brush = CreateSolidBrush(quadrant_colour(q.left, q.top, w, h));
                FillRect(dc, &q, brush);
                DeleteObject(brush);
            }
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
}

std::vector<message> test_window::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

bool test_window::wait_for(const std::function<bool(const message&)>& wanted, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
        for (const auto& m : messages_) {
            if (wanted(m)) return true;
        }
        return false;
    });
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (true) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace win32_test
