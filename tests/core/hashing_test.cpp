#include <gtest/gtest.h>

#include <string>

#include "core/hashing.h"

namespace tallowbox {
namespace {

TEST(Hashing, ASha256IsSixtyFourHexDigitsOfEitherCase) {
    const std::string digits = sha256_hex("abc");
    struct Case {
        std::string text;
        bool sha256;
    };
    const Case cases[] = {
        {digits, true},
        {"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", true},
        {std::string(64, '0'), true},
        {digits.substr(1), false},
        {digits + "0", false},
        {"g" + digits.substr(1), false},
        {" " + digits.substr(1), false},
        {"sha256:" + digits.substr(7), false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_sha256_hex(c.text), c.sha256) << c.text;
}

}  // namespace
}  // namespace tallowbox
