/*
 * Hands out jobs by advancing one index under the mutex, while helpers and the thread in finish()
 * all run the same loop. With four threads, the first three add() calls each start a helper and
 * finish() supplies the fourth.
 */
#include "core/jobs_in_order.h"

#include <utility>

namespace tallowbox {

JobsInOrder::JobsInOrder(std::size_t threads) : threads_(threads) {}

JobsInOrder::~JobsInOrder() {
    {
        const std::lock_guard lock(mutex_);
        all_added_ = true;
        // Nothing more starts: the jobs not yet under way are given up.
        next_ = jobs_.size();
    }
    more_.notify_all();
    for (auto& helper : helpers_) {
        // After finish() the helpers are joined already, and joining one again would throw.
        if (helper.joinable()) helper.join();
    }
}

void JobsInOrder::add(std::function<bool()> job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    more_.notify_one();
    // A helper for each of the first jobs, so a list of one job starts none beside the caller.
    if (helpers_.size() + 1 < threads_) helpers_.emplace_back([this] { run_jobs(); });
}

bool JobsInOrder::failed() {
    const std::lock_guard lock(mutex_);
    return first_failure_ != kNone;
}

std::optional<std::size_t> JobsInOrder::finish() {
    {
        const std::lock_guard lock(mutex_);
        all_added_ = true;
    }
    more_.notify_all();
    run_jobs();
    for (auto& helper : helpers_) helper.join();
    // Read without the lock: every thread that could write it has been joined.
    if (first_failure_ == kNone) return std::nullopt;
    return first_failure_;
}

void JobsInOrder::run_jobs() {
    for (;;) {
        std::size_t index = 0;
        const std::function<bool()>* job = nullptr;
        {
            std::unique_lock lock(mutex_);
            more_.wait(lock, [&] { return next_ < jobs_.size() || all_added_ || first_failure_ != kNone; });
            // On a failure this leaves even with jobs still queued.
            if (next_ == jobs_.size() || first_failure_ != kNone) return;
            index = next_++;
            job = &jobs_[index];
        }
        // The job runs outside the lock, so others can take or add jobs meanwhile.
        if ((*job)()) continue;
        {
            const std::lock_guard lock(mutex_);
            // Jobs under way can fail out of order: if job 5 fails before job 3, 3 is kept.
            if (index < first_failure_) first_failure_ = index;
        }
        more_.notify_all();
        return;
    }
}

std::optional<std::size_t> run_jobs_in_order(std::size_t count, std::size_t threads,
                                             const std::function<bool(std::size_t)>& job) {
    JobsInOrder jobs(threads);
    // `i` is copied because the job may run after the loop has moved on.
    for (std::size_t i = 0; i < count; ++i) jobs.add([&job, i] { return job(i); });
    return jobs.finish();
}

}  // namespace tallowbox
