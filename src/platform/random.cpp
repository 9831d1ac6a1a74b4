/*
 * Random bytes come from whichever source the services hold, and uuid_v4 formats 16 of them after
 * fixing the version and variant bits.
 */
#include "platform/random.h"

#include <array>
#include <cstdio>

#include "core/ids.h"
#include "platform/services.h"

namespace tallowbox::platform {

void SystemRandom::fill(std::span<std::uint8_t> out) const { fill_random_bytes(out); }

const Random& random() { return *services().random; }

std::string uuid_v4() {
    std::array<std::uint8_t, 16> b{};
    random().fill(b);
    // The high four bits become the version, 4, so 0xAB turns into 0x4B; below, the top two bits
    // become 10, so 0xFF turns into 0xBF.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

}  // namespace tallowbox::platform
