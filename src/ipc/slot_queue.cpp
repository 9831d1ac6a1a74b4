#include "ipc/slot_queue.h"

#include <utility>

namespace tallowbox::ipc {

void SlotQueue::enter(std::function<void()> start) {
    {
        std::lock_guard lock(mutex_);
        if (held_) {
            parked_.push_back(std::move(start));
            return;
        }
        held_ = true;
    }
    start();
}

void SlotQueue::leave() {
    std::function<void()> next;
    {
        std::lock_guard lock(mutex_);
        if (parked_.empty()) {
            held_ = false;
            return;
        }
        next = std::move(parked_.front());
        parked_.pop_front();
    }
    next();
}

}  // namespace tallowbox::ipc
