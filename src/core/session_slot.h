#pragma once
// Taking a lock that a failed holder may have poisoned: the command answers its own error instead
// of touching half-changed state. A game's session slot answers SESSION_LOCK.

#include <type_traits>
#include <utility>

#include "core/command_error.h"
#include "core/poison_lock.h"

namespace tallowbox {

inline constexpr ErrorText kSessionSlotPoisoned{"SESSION_LOCK", "Launch state is unavailable."};

// Runs `use` on the value `lock` guards, holding the lock, and returns what it returns (a Result);
// `poisoned` when the lock is poisoned.
template <class T, OnThrow kOnThrow, class Use>
auto with_lock(PoisonLock<T, kOnThrow>& lock, const ErrorText& poisoned, Use&& use) -> std::invoke_result_t<Use&, T&> {
    auto held = lock.lock();
    if (!held) return command_error(poisoned);
    return use(**held);
}

template <class T, OnThrow kOnThrow, class Use>
auto with_session_slot(PoisonLock<T, kOnThrow>& slot, Use&& use) -> std::invoke_result_t<Use&, T&> {
    return with_lock(slot, kSessionSlotPoisoned, std::forward<Use>(use));
}

}  // namespace tallowbox
