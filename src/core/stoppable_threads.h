#pragma once
// Threads that must be over before their owner is: each is started with a way to ask it to stop,
// and the owner's destructor asks every one and joins them all. Nothing such a thread uses may be
// destroyed before it, and process-wide objects are destroyed after `main` returns, so a
// background thread the program cannot wait out at exit belongs here instead of being detached.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tallowbox {

class StoppableThreads {
public:
    StoppableThreads() = default;
    StoppableThreads(const StoppableThreads&) = delete;
    StoppableThreads& operator=(const StoppableThreads&) = delete;
    ~StoppableThreads();

    // Runs `body` on a new thread; `stop` must make it end soon and may be called from any
    // thread, also after the body has ended. Threads that have ended are joined here too. False
    // when no thread could be started (`body` is then dropped without running).
    bool start(std::function<void()> body, std::function<void()> stop);

    // Asks every thread to stop and waits for all of them.
    void stop_all();

private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
        std::function<void()> stop;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace tallowbox
