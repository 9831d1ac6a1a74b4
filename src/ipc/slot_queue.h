#pragma once
// Commands that need the same session slot run one after another, but one that arrives while
// another holds the slot does not wait on a thread: it is parked here, and the holder's end
// starts the oldest parked one. A launch that holds the slot for up to 90 s while it waits for
// the game then parks the page's polls instead of taking every worker thread with them. Slots are
// named by text, so there can be one per profile; a slot nobody holds takes no room.

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace tallowbox::ipc {

class SlotQueues {
public:
    // Calls `start` now when the slot `key` is free, else when it comes to its turn; `start` must
    // hand its work to a thread and return at once, and that work must call leave(key) when it ends.
    void enter(const std::string& key, std::function<void()> start);
    // Ends the current holder's turn: starts the oldest parked command, or frees the slot.
    void leave(const std::string& key);

private:
    std::mutex mutex_;
    // The slots held now, each with the commands parked on it.
    std::map<std::string, std::deque<std::function<void()>>, std::less<>> held_;
};

}  // namespace tallowbox::ipc
