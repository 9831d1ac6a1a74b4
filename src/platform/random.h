#pragma once
// Random bytes, behind a seam so tests can make names and ids predictable.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tallowbox::platform {

class Random {
public:
    virtual ~Random() = default;
    virtual void fill(std::span<std::uint8_t> out) const = 0;
};

// OpenSSL's RAND_bytes.
class SystemRandom final : public Random {
public:
    void fill(std::span<std::uint8_t> out) const override;
};

// Counts up from a seed: predictable and different on every call.
class FakeRandom final : public Random {
public:
    mutable std::uint8_t next = 0;
    void fill(std::span<std::uint8_t> out) const override;
};

const Random& random();

}  // namespace tallowbox::platform
