/*
 * Checks the generated window icon by its byte count and by sampling pixels from its corners,
 * background and symbol.
 */
#include "assets/window_icon.h"

#include <gtest/gtest.h>

namespace tallowbox {
namespace {

std::array<std::uint8_t, 4> pixel(int x, int y) {
    const auto& icon = window_icon_rgba();
    // Rows follow one another from the top, four bytes a pixel with alpha last: 32 by 32 by 4
    // makes the 4096 bytes.
    const int at = (y * kWindowIconSize + x) * 4;
    return {icon[at], icon[at + 1], icon[at + 2], icon[at + 3]};
}

TEST(WindowIcon, DarkRoundedSquareWithTransparentCornersAndTheVioletSymbol) {
    EXPECT_EQ(window_icon_rgba().size(), 4096u);
    using P = std::array<std::uint8_t, 4>;
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) EXPECT_EQ(pixel(x, y)[3], 0);
    EXPECT_EQ(pixel(2, 16), (P{0x15, 0x15, 0x1C, 0xFF}));
    EXPECT_EQ(pixel(9, 10), (P{0x75, 0x57, 0xFF, 0xFF}));
    EXPECT_EQ(pixel(16, 15), (P{0x15, 0x15, 0x1C, 0xFF}));  // the plus cut out of the face
}

}  // namespace
}  // namespace tallowbox
