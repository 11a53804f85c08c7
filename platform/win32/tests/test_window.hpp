#pragma once
// A window titled like the game's, on a thread of its own, whose procedure records every
// message it gets. It can be told to block its thread, to show how a bounded send gives up.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace win32_test {

struct message {
    UINT msg;
    WPARAM wparam;
    LPARAM lparam;
};

inline constexpr UINT block_thread = WM_APP + 1;  // the procedure waits until release()
inline constexpr UINT answer = WM_APP + 2;        // the procedure answers wParam * 6

class test_window {
public:
    // A visible top-level window at the rectangle, with one child window, filled with the
    // four quadrant colours of quadrant_colour().
    explicit test_window(RECT rect, const wchar_t* title = L"ARK: Survival Ascended");
    ~test_window();
    test_window(const test_window&) = delete;
    test_window& operator=(const test_window&) = delete;

    HWND hwnd() const { return hwnd_; }
    HWND child() const { return child_; }
    DWORD thread_id() const { return thread_id_; }

    std::vector<message> messages() const;
    // Waits up to the limit for a message that the predicate accepts.
    bool wait_for(const std::function<bool(const message&)>& wanted,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    void release();

    // The colour of a client pixel, as the window paints it (COLORREF order: red low).
    static COLORREF quadrant_colour(int x, int y, int width, int height);

private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
    void run(RECT rect, const wchar_t* title);

    std::thread thread_;
    HWND hwnd_ = nullptr;
    HWND child_ = nullptr;
    DWORD thread_id_ = 0;
    HANDLE ready_ = nullptr;
    HANDLE released_ = nullptr;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<message> messages_;
};

// Polls the condition until it holds or the limit passes.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace win32_test
