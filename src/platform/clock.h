#pragma once
// Wall-clock time, behind a seam so tests can fix it.

#include <chrono>

namespace tallowbox::platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
};

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
};

class FakeClock final : public Clock {
public:
    std::chrono::system_clock::time_point time{};
    std::chrono::system_clock::time_point now() const override { return time; }
};

const Clock& clock();

}  // namespace tallowbox::platform
