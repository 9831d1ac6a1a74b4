#pragma once
// Random bytes, behind a seam so tests can make ids predictable.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tallowbox::platform {

class Random {
public:
    virtual ~Random() = default;
    virtual void fill(std::span<std::uint8_t> out) const = 0;
};

// The system's entropy (fill_random_bytes).
class SystemRandom final : public Random {
public:
    void fill(std::span<std::uint8_t> out) const override;
};

const Random& random();

// A version 4 UUID from random(): lower-case, hyphenated.
std::string uuid_v4();

}  // namespace tallowbox::platform
