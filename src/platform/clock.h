#pragma once
// Time, behind a seam so tests can fix it: the wall clock for timestamps, a steady clock for
// measuring waits, and sleeping.

#include <chrono>
#include <thread>

namespace tallowbox::platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
    virtual std::chrono::steady_clock::time_point steady_now() const = 0;
    virtual void sleep_for(std::chrono::milliseconds duration) const = 0;
};

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
    std::chrono::steady_clock::time_point steady_now() const override { return std::chrono::steady_clock::now(); }
    void sleep_for(std::chrono::milliseconds duration) const override { std::this_thread::sleep_for(duration); }
};

const Clock& clock();

}  // namespace tallowbox::platform
