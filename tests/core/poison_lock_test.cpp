/*
 * Checks what a lock over an int gives its next holder after an earlier one threw, poisoned it by
 * hand or ended normally. A throw is judged by the lock's policy, while an explicit poison refuses
 * whatever the policy. Refusal shows as an empty guard, so callers test the guard before reaching
 * the value, and a session slot turns it into an error answer.
 */
#include "core/poison_lock.h"

#include <stdexcept>

#include "core/session_slot.h"

#include <gtest/gtest.h>

namespace tallowbox {
namespace {

// Holds the lock, changes the value to 7, then fails by an exception.
template <class Lock>
void fail_while_holding(Lock& lock) {
    try {
        // The guard lives inside the try block, so unwinding destroys it and frees the lock before
        // the handler runs; the caller can then lock again.
        auto guard = lock.lock();
        **guard = 7;
        throw std::runtime_error("read failed");
    } catch (const std::runtime_error&) {
    }
}

// What the next holder finds after a failed one: nothing (refused) or the value.
template <OnThrow kPolicy>
std::optional<int> after_a_throw() {
    // Starting from 3 tells the outcomes apart: 7 is the failed holder's change kept, 0 a fresh
    // value.
    PoisonLock<int, kPolicy> lock(3);
    fail_while_holding(lock);
    auto guard = lock.lock();
    if (!guard) return std::nullopt;
    return **guard;
}

TEST(PoisonLock, AThrowingHolderLeavesWhatItsPolicySays) {
    EXPECT_EQ(after_a_throw<OnThrow::kPoison>(), std::nullopt);
    EXPECT_EQ(after_a_throw<OnThrow::kKeep>(), 7);
    EXPECT_EQ(after_a_throw<OnThrow::kReset>(), 0);
}

TEST(PoisonLock, AnExplicitPoisonRefusesUnderEveryPolicy) {
    PoisonLock<int, OnThrow::kKeep> kept;
    // The temporary guard ends with this statement, so the next call meets a poisoned lock, not a
    // held one.
    kept.lock()->poison();
    EXPECT_FALSE(kept.lock());
    PoisonLock<int, OnThrow::kReset> reset;
    reset.lock()->poison();
    EXPECT_FALSE(reset.try_lock());
}

TEST(PoisonLock, AHolderThatEndsNormallyDuringAnUnwindDoesNotPoison) {
    PoisonLock<int> lock(1);
    struct TakesTheLockWhileUnwinding {
        PoisonLock<int>& lock;
        // Runs while the exception from elsewhere is in flight, yet this guard is both taken and
        // released normally. An exception merely being in flight must not count as the holder's
        // failure.
        ~TakesTheLockWhileUnwinding() { **lock.lock() = 2; }
    };
    try {
        TakesTheLockWhileUnwinding taker{lock};
        throw std::runtime_error("elsewhere");
    } catch (const std::runtime_error&) {
    }
    ASSERT_TRUE(lock.lock());
    EXPECT_EQ(**lock.lock(), 2);
}

TEST(PoisonLock, ASessionSlotRunsItsCommandOrAnswersSessionLockWhenPoisoned) {
    PoisonLock<int, OnThrow::kKeep> slot(3);
    auto add_one = [](int& value) { return Result<int>(++value); };
    EXPECT_EQ(*with_session_slot(slot, add_one), 4);

    slot.lock()->poison();
    auto refused = with_session_slot(slot, add_one);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "SESSION_LOCK");
    EXPECT_EQ(refused.error().message, "Launch state is unavailable.");
}

}  // namespace
}  // namespace tallowbox
