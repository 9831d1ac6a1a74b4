#include "platform/random.h"

#include <cstdlib>

#include <openssl/rand.h>

#include "platform/services.h"

namespace tallowbox::platform {

void SystemRandom::fill(std::span<std::uint8_t> out) const {
    // Without entropy no temporary name or id is safe; there is nothing sensible to fall back to.
    if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) std::abort();
}

void FakeRandom::fill(std::span<std::uint8_t> out) const {
    for (auto& byte : out) byte = next++;
}

const Random& random() { return *services().random; }

}  // namespace tallowbox::platform
