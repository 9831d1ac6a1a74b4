#pragma once
// A clock a test moves by hand. The fake's sleep passes time at once, so a test of a long wait
// takes no real time.

#include <chrono>

#include "platform/clock.h"

namespace tallowbox::testing {

// Both clocks stand still until a test moves them or something sleeps; a sleep moves both on
// by its duration. Not for use from several threads at once.
class FakeClock final : public platform::Clock {
public:
    mutable std::chrono::system_clock::time_point time{};
    mutable std::chrono::steady_clock::time_point steady{};
    std::chrono::system_clock::time_point now() const override { return time; }
    std::chrono::steady_clock::time_point steady_now() const override { return steady; }
    void sleep_for(std::chrono::milliseconds duration) const override {
        time += duration;
        steady += duration;
    }
};

}  // namespace tallowbox::testing
