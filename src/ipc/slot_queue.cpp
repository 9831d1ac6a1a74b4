/*
 * Gives each key to one holder at a time: a key present in `held_` is taken, and its queue keeps
 * the waiting starts in order.
 */
#include "ipc/slot_queue.h"

#include <utility>

namespace tallowbox::ipc {

void SlotQueues::enter(const std::string& key, std::function<void()> start) {
    {
        std::lock_guard lock(mutex_);
        auto [slot, free] = held_.try_emplace(key);
        if (!free) {
            slot->second.push_back(std::move(start));
            return;
        }
    }
    // Called after unlocking, because `start` may itself enter another slot.
    start();
}

void SlotQueues::leave(const std::string& key) {
    std::function<void()> next;
    {
        std::lock_guard lock(mutex_);
        auto slot = held_.find(key);
        if (slot == held_.end()) return;
        if (slot->second.empty()) {
            held_.erase(slot);
            return;
        }
        // The key stays in `held_`, so no newcomer gets in before `next`.
        next = std::move(slot->second.front());
        slot->second.pop_front();
    }
    next();
}

}  // namespace tallowbox::ipc
