/*
 * Draws the icon in code, pixel by pixel, the first time window_icon_rgba is called, and hands out
 * the same array after that. For each pixel render applies two shape tests in turn: outside the
 * rounded square is transparent, inside the cartridge is violet, and what remains is background.
 */
#include "assets/window_icon.h"

namespace tallowbox {
namespace {

struct Rgba {
    std::uint8_t r, g, b, a;
};

constexpr Rgba kTransparent{0, 0, 0, 0};
constexpr Rgba kBackground{0x15, 0x15, 0x1C, 0xFF};
constexpr Rgba kViolet{0x75, 0x57, 0xFF, 0xFF};

constexpr int kCornerRadius = 7;

bool inside_rounded_square(int x, int y) {
    const int last = kWindowIconSize - 1;
    // Clamping to 7..24 gives the nearest corner centre, or the pixel's own coordinate along the
    // straight edges. Pixel (2, 2) is out, as 25 + 25 = 50 > 49; (3, 2) is in, with 16 + 25 = 41.
    const int cx = x < kCornerRadius ? kCornerRadius : x > last - kCornerRadius ? last - kCornerRadius : x;
    const int cy = y < kCornerRadius ? kCornerRadius : y > last - kCornerRadius ? last - kCornerRadius : y;
    const int dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= kCornerRadius * kCornerRadius;
}

bool in(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

// The cartridge: a body with a label recess at the top, a plus sign cut out of its face and five
// contacts along the bottom edge.
bool cartridge(int x, int y) {
    const bool body = in(x, y, 8, 6, 24, 24) && !in(x, y, 12, 6, 20, 8);
    const bool plus = in(x, y, 15, 11, 17, 20) || in(x, y, 11, 14, 21, 16);
    bool contact = false;
    // Contacts are two pixels wide and start every three: columns 9-10, 12-13 and so on to 21-22,
    // in rows 24 and 25 just below the body.
    for (int i = 0; i < 5; ++i) contact = contact || in(x, y, 9 + i * 3, 24, 11 + i * 3, 26);
    return (body && !plus) || contact;
}

WindowIconPixels render() {
    WindowIconPixels pixels{};
    for (int y = 0; y < kWindowIconSize; ++y) {
        for (int x = 0; x < kWindowIconSize; ++x) {
            const Rgba colour = !inside_rounded_square(x, y) ? kTransparent : cartridge(x, y) ? kViolet : kBackground;
            const int at = (y * kWindowIconSize + x) * 4;
            pixels[at] = colour.r;
            pixels[at + 1] = colour.g;
            pixels[at + 2] = colour.b;
            pixels[at + 3] = colour.a;
        }
    }
    return pixels;
}

}  // namespace

const WindowIconPixels& window_icon_rgba() {
    static const WindowIconPixels pixels = render();
    return pixels;
}

}  // namespace tallowbox
