#pragma once
// A small fixed pool of worker threads for the banded template match, made on first use.
// The calling thread takes part in its own batch, so a batch finishes even while the
// workers are busy with another caller's.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace source::utility::template_::pipeline {

class band_pool {
public:
    static band_pool& instance();

    explicit band_pool(unsigned workers);
    band_pool(const band_pool&) = delete;
    band_pool& operator=(const band_pool&) = delete;
    ~band_pool();

    // Threads a batch can use, the caller's included.
    int width() const { return static_cast<int>(threads_.size()) + 1; }
    // Runs every job and returns when all are done; rethrows the first job's exception.
    void run_all(const std::vector<std::function<void()>>& jobs);

private:
    struct batch;
    void work();

    // A plain flag under the mutex ends the workers: a stop token's wake-up through
    // condition_variable_any was lost at exit under mingw-w64's threads, and the join hung.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::deque<std::shared_ptr<batch>> queue_;
    std::vector<std::jthread> threads_;
};

}  // namespace source::utility::template_::pipeline
