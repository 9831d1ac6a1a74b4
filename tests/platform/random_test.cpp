/*
 * Checks that uuid_v4 formats sixteen bytes from the installed random service as lowercase hex,
 * overwriting only the version and variant bits.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include "platform/services.h"

#include "support/fake_random.h"

namespace tallowbox::platform {
namespace {

TEST(Random, UuidV4LayoutAndVersionBits) {
    testing::FakeRandom random;
    ScopedPlatform scope({.random = &random});
    EXPECT_EQ(uuid_v4(), "00010203-0405-4607-8809-0a0b0c0d0e0f");
    // Byte 0x18 keeps its low six bits under the variant bits and becomes 0x98, while 0x16 becomes
    // 0x46.
    EXPECT_EQ(uuid_v4(), "10111213-1415-4617-9819-1a1b1c1d1e1f");
}

}  // namespace
}  // namespace tallowbox::platform
