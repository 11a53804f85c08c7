#include "window/hotkey_listener.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <typeinfo>
#include <utility>

#include "platform/hotkeys.hpp"
#include "platform/input.hpp"
#include "utilities/hotkey_log.hpp"

namespace launcher {

struct hotkey_listener::shared {
    std::mutex mutex;
    std::condition_variable ended_signal;
    std::deque<int> presses;
    std::atomic<platform::DWORD> thread_id{0};  // 0 until the thread is inside the layer
    std::atomic<bool> stopping{false};
    bool in_layer = false;  // it has begun to call the layer
    bool ended = false;
};

namespace {

void end(hotkey_listener::shared& state) {
    {
        std::lock_guard lock(state.mutex);
        state.ended = true;
    }
    state.ended_signal.notify_all();
}

void listen(const std::shared_ptr<hotkey_listener::shared>& state, const std::filesystem::path& log_file) {
    {
        // Stopped before it ran, as a loaded machine may start it after its window went: it
        // never reaches the layer, which may be gone by now.
        std::lock_guard lock(state->mutex);
        if (state->stopping) {
            state->ended = true;
            return;
        }
        state->in_layer = true;
    }
    try {
        state->thread_id = platform::GetCurrentThreadId();
        constexpr platform::UINT mask = platform::MOD_CONTROL | platform::MOD_SHIFT | platform::MOD_NOREPEAT;
        for (const auto& [id, vk] : {std::pair{1, 0x4DU}, std::pair{2, 0x53U}}) {
            if (!platform::RegisterHotKey(0, id, mask, vk))
                _hotkey_log(log_file, "hotkey " + std::to_string(id) + " unavailable (another app already uses it)");
        }
        platform::MSG msg;
        while (!state->stopping && platform::GetMessageW(&msg, 0, 0, 0) > 0) {
            if (msg.message != platform::WM_HOTKEY) continue;
            std::lock_guard lock(state->mutex);
            state->presses.push_back(static_cast<int>(msg.wParam));
        }
    } catch (const std::exception& e) {
        _hotkey_log(log_file, "hotkey listener stopped: " + std::string(typeid(e).name()) + ": " + e.what());
    } catch (...) {
        _hotkey_log(log_file, "hotkey listener stopped: unknown error");
    }
    end(*state);
}

}  // namespace

hotkey_listener::hotkey_listener(std::filesystem::path log_file) : state_(std::make_shared<shared>()) {
    thread_ = std::thread([state = state_, log_file = std::move(log_file)] { listen(state, log_file); });
}

hotkey_listener::~hotkey_listener() { stop(); }

std::optional<int> hotkey_listener::take() {
    std::lock_guard lock(state_->mutex);
    if (state_->presses.empty()) return std::nullopt;
    const int id = state_->presses.front();
    state_->presses.pop_front();
    return id;
}

bool hotkey_listener::stop() {
    if (!thread_.joinable()) return true;
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    if (!state_->in_layer) {
        // Not yet run: it ends by itself without the layer, touching only what it owns.
        lock.unlock();
        thread_.detach();
        return true;
    }
    // The quit is posted again until it is taken: the thread may not have a queue yet.
    for (int tries = 0; tries < 150 && !state_->ended; ++tries) {
        if (const platform::DWORD id = state_->thread_id; id != 0) {
            lock.unlock();
            platform::PostThreadMessageW(id, platform::WM_QUIT, 0, 0);
            lock.lock();
        }
        state_->ended_signal.wait_for(lock, std::chrono::milliseconds(20), [this] { return state_->ended; });
    }
    const bool ended = state_->ended;
    lock.unlock();
    if (ended) {
        thread_.join();
    } else {
        thread_.detach();
    }
    return ended;
}

}  // namespace launcher
