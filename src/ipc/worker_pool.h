#pragma once
// A set of threads that run posted jobs in order of arrival. It starts with none and adds a thread
// whenever a job arrives while every thread is busy, up to a cap, so one long job (a launch that
// waits up to 90 s for the game) does not hold up the short ones behind it.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tallowbox::ipc {

class WorkerPool {
public:
    WorkerPool(std::string name, std::size_t max_threads);
    // Runs every job already posted, then joins the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // A job that throws is logged and dropped; the thread lives on.
    void post(std::function<void()> job);

    std::size_t thread_count() const;

private:
    void run();

    const std::string name_;
    const std::size_t max_threads_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace tallowbox::ipc
