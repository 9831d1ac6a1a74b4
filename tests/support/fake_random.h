#pragma once
// Random bytes a test can predict.

#include <cstdint>
#include <span>

#include "platform/random.h"

namespace tallowbox::testing {

// Counts up from a seed: predictable and different on every call.
class FakeRandom final : public platform::Random {
public:
    mutable std::uint8_t next = 0;
    void fill(std::span<std::uint8_t> out) const override {
        for (auto& byte : out) byte = next++;
    }
};

}  // namespace tallowbox::testing
