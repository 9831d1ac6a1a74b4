#pragma once
// The default window icon: the brand cartridge on a dark rounded square, 32 x 32 RGBA, rows top to
// bottom (4,096 bytes).

#include <array>
#include <cstdint>

namespace tallowbox {

inline constexpr int kWindowIconSize = 32;

using WindowIconPixels = std::array<std::uint8_t, kWindowIconSize * kWindowIconSize * 4>;

const WindowIconPixels& window_icon_rgba();

}  // namespace tallowbox
