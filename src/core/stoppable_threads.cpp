/*
 * Keeps one entry per thread, with its stop callback and a flag that the thread sets as its last
 * act. start() uses the flags to clear out ended threads before adding a new one, and stop_all()
 * empties the list and waits.
 */
#include "core/stoppable_threads.h"

#include <system_error>

namespace tallowbox {

StoppableThreads::~StoppableThreads() { stop_all(); }

bool StoppableThreads::start(std::function<void()> body, std::function<void()> stop) {
    std::vector<Entry> finished;
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](Entry& entry) {
        if (!entry.ended->load()) return false;
        finished.push_back(std::move(entry));
        return true;
    });
    // They have nothing left to do but return.
    for (auto& entry : finished) entry.thread.join();
    // Shared with the thread because the Entry itself moves when the vector grows or is swapped.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    entries_.reserve(entries_.size() + 1);  // so that a started thread always finds its place
    try {
        std::thread thread([body = std::move(body), ended] {
            body();
            ended->store(true);
        });
        entries_.push_back({std::move(thread), std::move(ended), std::move(stop)});
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void StoppableThreads::stop_all() {
    std::vector<Entry> entries;
    {
        std::lock_guard lock(mutex_);
        // Taken out first so that the callbacks and joins run without the mutex.
        entries.swap(entries_);
    }
    // All are asked before the first join, so the threads wind down side by side.
    for (auto& entry : entries) entry.stop();
    for (auto& entry : entries) entry.thread.join();
}

}  // namespace tallowbox
