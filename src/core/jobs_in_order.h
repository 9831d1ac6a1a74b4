#pragma once
// Independent jobs of a list run on a few threads: a folder of thousands of files is copied, merged
// or read faster on several, where one thread waits on each file in turn. The jobs are handed out in
// the list's order, so a failure stops the list about where one thread would have stopped it. The
// list may still be growing while its first jobs run: a copy's walk finds files while the files it
// found already are copied.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tallowbox {

// Runs each added job, in the order added, on up to `threads` threads, the one that calls finish()
// among them; a job answers whether it succeeded. No job after a failed one is started, so what ran
// is what one thread would have run, give or take the few jobs already under way. What a job
// touches must outlive the list. Destroyed before finish(), it starts no further job and waits for
// those under way.
class JobsInOrder {
public:
    explicit JobsInOrder(std::size_t threads);
    JobsInOrder(const JobsInOrder&) = delete;
    JobsInOrder& operator=(const JobsInOrder&) = delete;
    ~JobsInOrder();

    // Called by one thread, the one that calls finish().
    void add(std::function<bool()> job);
    // Whether a job failed already: the caller can stop finding more.
    bool failed();
    // No more jobs come: runs jobs beside the other threads until every job has run or one has
    // failed, and all have stopped. Answers the position of the first failed job in the order added.
    std::optional<std::size_t> finish();

private:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    void run_jobs();

    const std::size_t threads_;
    std::mutex mutex_;
    std::condition_variable more_;
    std::deque<std::function<bool()>> jobs_;  // a deque: a job under way stays where it is as more come
    std::size_t next_ = 0;
    bool all_added_ = false;
    std::size_t first_failure_ = kNone;
    std::vector<std::thread> helpers_;
};

// Runs job(i) for each i below `count` as a JobsInOrder of `threads` threads does; answers the
// lowest index whose job failed, if any.
std::optional<std::size_t> run_jobs_in_order(std::size_t count, std::size_t threads,
                                             const std::function<bool(std::size_t)>& job);

}  // namespace tallowbox
