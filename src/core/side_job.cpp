/*
 * Runs posted jobs one after another, in the order they came, on a single thread. post() and the
 * destructor change the queue and the stop flag under one mutex and then signal the condition
 * variable that run() sleeps on.
 */
#include "core/side_job.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace tallowbox::side_job_detail {
namespace {

// The process's helper thread, started on first use and joined when the process ends.
class HelperThread {
public:
    HelperThread() {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // Without a helper every caller makes its own job.
        }
    }
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;
    ~HelperThread() {
        if (!thread_.joinable()) return;
        {
            // Set under the mutex so that the change cannot fall between run() testing its
            // condition and going to sleep, which would lose the wake-up and leave join() waiting.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void post(std::function<void()> job) {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Tested instead of stopping_, so jobs still queued at the stop are run before the
            // thread ends.
            if (jobs_.empty()) return;
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            // Released while the job runs, so post() does not have to wait for it. An exception
            // leaving the job would end the process; SideJob's packaged_task stores it for the
            // caller instead.
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace

void post_to_helper(std::function<void()> job) {
    static HelperThread helper;
    helper.post(std::move(job));
}

}  // namespace tallowbox::side_job_detail
