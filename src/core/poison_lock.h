#pragma once
// A mutex around a value that reports itself unusable (poisoned) once a holder failed while
// holding it, so the next caller answers with its own error instead of touching half-changed state.

#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace tallowbox {

// What a holder that fails by an exception leaves behind.
enum class OnThrow {
    kPoison,  // the value may be half-changed: every later caller is refused
    kKeep,    // the value is only ever replaced whole, so it is still sound and stays
    kReset,   // the value is a cache that may be half-changed: it starts afresh
};

template <class T, OnThrow kOnThrow = OnThrow::kPoison>
class PoisonLock {
public:
    PoisonLock() = default;
    explicit PoisonLock(T value) : value_(std::move(value)) {}

    class Guard {
    public:
        Guard(Guard&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)),
              lock_(std::move(other.lock_)),
              exceptions_(other.exceptions_) {}
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() {
            // Unwinding through a held guard means its holder failed part-way.
            if (!owner_ || std::uncaught_exceptions() <= exceptions_) return;
            if constexpr (kOnThrow == OnThrow::kPoison) owner_->poisoned_ = true;
            if constexpr (kOnThrow == OnThrow::kReset) owner_->value_ = T{};
        }
        T& operator*() { return owner_->value_; }
        T* operator->() { return &owner_->value_; }
        // For holders that fail without an exception.
        void poison() { owner_->poisoned_ = true; }

    private:
        friend class PoisonLock;
        Guard(PoisonLock* owner, std::unique_lock<std::mutex> lock)
            : owner_(owner), lock_(std::move(lock)), exceptions_(std::uncaught_exceptions()) {}
        PoisonLock* owner_;
        std::unique_lock<std::mutex> lock_;
        int exceptions_;
    };

    // Waits for the lock; nothing when it is poisoned.
    std::optional<Guard> lock() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (poisoned_) return std::nullopt;
        return Guard(this, std::move(lock));
    }

    // The same, but does not wait: nothing when it is held or poisoned. `busy` tells which.
    std::optional<Guard> try_lock(bool* busy = nullptr) {
        std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
        if (busy) *busy = !lock.owns_lock();
        if (!lock.owns_lock() || poisoned_) return std::nullopt;
        return Guard(this, std::move(lock));
    }

private:
    std::mutex mutex_;
    T value_{};
    bool poisoned_ = false;
};

}  // namespace tallowbox
