#pragma once
// Commands that need the same session slot run one after another, but one that arrives while
// another holds the slot does not wait on a thread: it is parked here, and the holder's end
// starts the oldest parked one. A launch that holds the slot for up to 90 s while it waits for
// the game then parks the page's polls instead of taking every worker thread with them.

#include <deque>
#include <functional>
#include <mutex>

namespace tallowbox::ipc {

class SlotQueue {
public:
    // Calls `start` now when the slot is free, else when it comes to its turn; `start` must hand
    // its work to a thread and return at once, and that work must call leave() when it ends.
    void enter(std::function<void()> start);
    // Ends the current holder's turn: starts the oldest parked command, or frees the slot.
    void leave();

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> parked_;
    bool held_ = false;
};

}  // namespace tallowbox::ipc
