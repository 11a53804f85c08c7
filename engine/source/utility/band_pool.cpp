#include "source/utility/band_pool.hpp"

#include <algorithm>
#include <atomic>
#include <exception>

namespace source::utility::template_::pipeline {

struct band_pool::batch {
    // A worker can take the batch from the queue after the caller has returned and dropped
    // the jobs: it may touch `jobs` only after claiming an index below `count`.
    const std::vector<std::function<void()>>* jobs = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::exception_ptr error;

    void drain() {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= count) return;
            try {
                (*jobs)[i]();
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!error) error = std::current_exception();
            }
            if (done.fetch_add(1) + 1 == count) {
                std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
    }
};

band_pool& band_pool::instance() {
    // One core stays with the caller. Eight tiles of a large poll run in one round; twelve or
    // fifteen threads made it slower and dearer on a busy 15-core machine (measured), as the
    // tiles then contend for the caches.
    static band_pool pool(std::clamp(std::thread::hardware_concurrency(), 2u, 8u) - 1);
    return pool;
}

band_pool::band_pool(unsigned workers) {
    threads_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) {
        threads_.emplace_back([this] { work(); });
    }
}

band_pool::~band_pool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    threads_.clear();  // joins
}

void band_pool::run_all(const std::vector<std::function<void()>>& jobs) {
    if (jobs.empty()) return;
    auto b = std::make_shared<batch>();
    b->jobs = &jobs;
    b->count = jobs.size();
    const std::size_t helpers = std::min(jobs.size() - 1, threads_.size());
    if (helpers > 0) {
        {
            std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < helpers; ++i) queue_.push_back(b);
        }
        if (helpers == 1) {
            wake_.notify_one();
        } else {
            wake_.notify_all();
        }
    }
    b->drain();
    {
        std::unique_lock lock(b->mutex);
        b->finished.wait(lock, [&] { return b->done.load() == jobs.size(); });
    }
    if (b->error) std::rethrow_exception(b->error);
}

void band_pool::work() {
    for (;;) {
        std::shared_ptr<batch> next;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        next->drain();
    }
}

}  // namespace source::utility::template_::pipeline
