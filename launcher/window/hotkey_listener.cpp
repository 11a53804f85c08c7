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
    std::atomic<platform::DWORD> thread_id{0};  // 0 until the thread's registrations are through
    bool stopping = false;  // its owner asked it to end
    bool released = false;  // its owner's stop returned while it went on: it calls the layer no more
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

// Whether the thread may make its next call into the layer: never once its owner's stop has
// returned, as the layer (and main) may be gone by then.
bool may_call(hotkey_listener::shared& state) {
    std::lock_guard lock(state.mutex);
    return !state.released;
}

// Whether the thread may begin its next registration: not once it is stopping. The first check
// is also the one of a thread stopped before it ran (a loaded machine may start it after its
// window went): it never reaches the layer, which may be gone by then.
bool may_register(hotkey_listener::shared& state) {
    std::lock_guard lock(state.mutex);
    if (state.stopping) return false;
    state.in_layer = true;
    return true;
}

void listen(const std::shared_ptr<hotkey_listener::shared>& state, const std::filesystem::path& log_file) {
    try {
        constexpr platform::UINT mask = platform::MOD_CONTROL | platform::MOD_SHIFT | platform::MOD_NOREPEAT;
        bool registered_any = false;
        platform::DWORD self = 0;
        for (const auto& [id, vk] : {std::pair{1, 0x4DU}, std::pair{2, 0x53U}}) {
            if (!may_register(*state)) break;
            if (!registered_any) self = platform::GetCurrentThreadId();
            registered_any = true;
            if (!platform::RegisterHotKey(0, id, mask, vk))
                _hotkey_log(log_file, "hotkey " + std::to_string(id) + " unavailable (another app already uses it)");
        }
        // Told only now: a layer may hold a post while a registration waits on a server that
        // does not answer, and the stop has to keep its patience.
        state->thread_id = self;
        // Until the layer's wait takes the quit, also when the stop came meanwhile: the layer
        // lets go of the thread's hotkeys only then.
        platform::MSG msg;
        while (registered_any && may_call(*state)) {
            if (platform::GetMessageW(&msg, 0, 0, 0) <= 0) break;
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

hotkey_listener::hotkey_listener(std::filesystem::path log_file, std::function<void()> first)
    : state_(std::make_shared<shared>()) {
    thread_ = std::thread([state = state_, log_file = std::move(log_file), first = std::move(first)] {
        if (first) first();
        listen(state, log_file);
    });
}

hotkey_listener::~hotkey_listener() { stop(); }

std::optional<int> hotkey_listener::take() {
    std::lock_guard lock(state_->mutex);
    if (state_->presses.empty()) return std::nullopt;
    const int id = state_->presses.front();
    state_->presses.pop_front();
    return id;
}

bool hotkey_listener::stopping() const {
    std::lock_guard lock(state_->mutex);
    return state_->stopping;
}

bool hotkey_listener::thread_ended() const {
    std::lock_guard lock(state_->mutex);
    return state_->ended;
}

bool hotkey_listener::stop(std::chrono::milliseconds patience) {
    if (!thread_.joinable()) return true;
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    if (!state_->in_layer) {
        // Not yet run: it ends by itself without the layer, touching only what it owns.
        lock.unlock();
        thread_.detach();
        return true;
    }
    // The quit is posted once the thread's registrations are through, until the layer takes it
    // in: a thread that has no queue yet is refused.
    constexpr auto period = std::chrono::milliseconds(20);
    bool posted = false;
    for (auto waited = std::chrono::milliseconds(0); waited < patience && !state_->ended; waited += period) {
        if (const platform::DWORD id = state_->thread_id; id != 0 && !posted) {
            lock.unlock();
            posted = platform::PostThreadMessageW(id, platform::WM_QUIT, 0, 0) != 0;
            lock.lock();
        }
        state_->ended_signal.wait_for(lock, period, [this] { return state_->ended; });
    }
    const bool ended = state_->ended;
    if (!ended) state_->released = true;
    lock.unlock();
    if (ended) {
        thread_.join();
    } else {
        thread_.detach();
    }
    return ended;
}

}  // namespace launcher
