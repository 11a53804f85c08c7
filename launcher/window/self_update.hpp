#pragma once
// What the self-update needs around the main window: queued calls from its worker threads onto
// the GUI thread, dropped once the window is gone, and the timer queue of its checks and of the
// close for the installer, which tests replace.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class QObject;

namespace launcher {

// Opened with the window, closed when it goes. Workers keep a share of it; every call they
// post runs on the GUI thread, in posting order, only while the window still exists.
class gui_mailbox {
public:
    struct state {
        std::mutex lock;
        bool open = true;
        QObject* context = nullptr;  // lives on the GUI thread
        std::atomic<int> workers{0};
    };
    gui_mailbox();
    ~gui_mailbox();
    gui_mailbox(const gui_mailbox&) = delete;
    gui_mailbox& operator=(const gui_mailbox&) = delete;

    std::shared_ptr<state> share() const { return state_; }
    int workers() const { return state_->workers.load(); }

private:
    std::shared_ptr<state> state_;
};

// Queues the action on the GUI thread, guarded; nothing once the mailbox is closed.
void post_to_gui(const std::shared_ptr<gui_mailbox::state>& box, std::string_view what, std::function<void()> action);
// Runs the action on the calling thread while the mailbox is open (the owner cannot go meanwhile).
void while_open(const std::shared_ptr<gui_mailbox::state>& box, const std::function<void()>& action);
// Runs the work on a new daemon thread, guarded, counted among the mailbox's workers.
void start_worker(const std::shared_ptr<gui_mailbox::state>& box, std::string_view what, std::function<void()> work);

// What the download worker needs, copied on the GUI thread when it starts: the window may go
// while it runs.
struct update_order {
    std::shared_ptr<gui_mailbox::state> box;
    std::string download_url;
    std::string publisher;
    int transfer_timeout_ms = 0;
    std::filesystem::path work_dir;
    std::string accent, danger;  // the status colours
};

namespace update_testing {
// While set, the update's timers (the checks and the close for the installer) go here instead
// of the toolkit's timer queue.
using timer_hook = std::function<void(int delay_ms, std::function<void()> action)>;
void set_update_timer(timer_hook hook);
}  // namespace update_testing

}  // namespace launcher
