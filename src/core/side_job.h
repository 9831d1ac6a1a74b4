#pragma once
// Work a caller wants done while it goes on with its own. One long-lived helper thread takes it,
// unless the caller reaches it first: nothing waits for a thread to start, and a helper busy with
// someone else's job never holds a caller up, since the caller then runs its job itself.

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <utility>

namespace tallowbox {

namespace side_job_detail {
// Queues `job` for the helper thread; dropped when the thread cannot run (the caller claims it).
void post_to_helper(std::function<void()> job);
}  // namespace side_job_detail

template <class T>
class SideJob {
public:
    // `job` may use the caller's locals: finish() or the destructor waits while the helper runs it.
    // A job not offered to the helper is made by finish(): for small work, waking the helper
    // costs more than the work.
    explicit SideJob(std::function<T()> job, bool offered = true) : claim_(std::make_shared<Claim>(std::move(job))) {
        result_ = claim_->task.get_future();
        if (!offered) return;
        side_job_detail::post_to_helper([claim = claim_] {
            if (!claim->taken.exchange(true)) claim->task();
        });
    }
    SideJob(const SideJob&) = delete;
    SideJob& operator=(const SideJob&) = delete;

    // Left unfinished, the job is withdrawn, or awaited when the helper has begun it.
    ~SideJob() {
        if (claim_->taken.exchange(true) && result_.valid()) result_.wait();
    }

    // The job's result, made here when the helper has not begun it; an exception it threw is
    // thrown here. Once only.
    T finish() {
        if (!claim_->taken.exchange(true)) claim_->task();
        return result_.get();
    }

private:
    struct Claim {
        explicit Claim(std::function<T()> job) : task(std::move(job)) {}
        std::atomic<bool> taken = false;
        std::packaged_task<T()> task;
    };
    std::shared_ptr<Claim> claim_;
    std::future<T> result_;
};

}  // namespace tallowbox
