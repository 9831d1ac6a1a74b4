#include "core/files/later_removal.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "core/files/file_steps.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// The thread runs only while there is something to remove, and ends once the queue is empty.
class LaterRemovals {
public:
    ~LaterRemovals() { wait(); }

    void add(fs::path folder) {
        std::thread finished;
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(folder));
            if (running_) return;
            running_ = true;
            finished = std::exchange(thread_, std::thread([this] { work(); }));
        }
        // The one before has left its loop already: joined outside the lock it took last.
        if (finished.joinable()) finished.join();
    }

    void wait() {
        std::thread finished;
        {
            std::unique_lock lock(mutex_);
            idle_.wait(lock, [&] { return !running_; });
            finished = std::move(thread_);
        }
        if (finished.joinable()) finished.join();
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        while (!queue_.empty()) {
            const fs::path folder = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            // One that cannot be removed now is left to the start-up sweep.
            (void)remove_tree(folder);
            lock.lock();
        }
        running_ = false;
        idle_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable idle_;
    std::deque<fs::path> queue_;
    bool running_ = false;
    std::thread thread_;
};

LaterRemovals& later_removals() {
    static LaterRemovals removals;
    return removals;
}

}  // namespace

void remove_tree_later(fs::path folder) { later_removals().add(std::move(folder)); }

void wait_for_later_removals() { later_removals().wait(); }

}  // namespace tallowbox
