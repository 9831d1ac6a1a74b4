#include "ipc/worker_pool.h"

#include <exception>

#include "core/logging.h"

namespace tallowbox::ipc {

WorkerPool::WorkerPool(std::string name, std::size_t max_threads)
    : name_(std::move(name)), max_threads_(max_threads < 1 ? 1 : max_threads) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void WorkerPool::post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // Idle threads already waiting will take the queued jobs; grow only when they cannot.
    // While stopping, the threads being joined finish the queue; none may be added.
    if (jobs_.size() > idle_ && threads_.size() < max_threads_ && !stopping_) {
        threads_.emplace_back([this] { run(); });
    } else {
        wake_.notify_one();
    }
}

std::size_t WorkerPool::thread_count() const {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

void WorkerPool::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty()) return;  // stopping, nothing left
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        try {
            job();
        } catch (const std::exception& error) {
            log::error(log::kMain, name_ + " job stopped unexpectedly: " + error.what());
        } catch (...) {
            log::error(log::kMain, name_ + " job stopped unexpectedly");
        }
        lock.lock();
    }
}

}  // namespace tallowbox::ipc
