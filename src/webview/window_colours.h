#pragma once
// The page's canvas and text colours (--canvas and --text in frontend/src/theme/tokens.css), which
// the native side paints before a page has drawn, so a window never opens in another colour.

#include <cstdint>
#include <string>

namespace tallowbox::webview {

struct Colour {
    unsigned char red, green, blue;
};

inline constexpr std::uint32_t kCanvasColour = 0x15151c;
inline constexpr std::uint32_t kTextColour = 0xeeedf3;

constexpr Colour colour_of(std::uint32_t rgb) {
    return {static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
            static_cast<unsigned char>(rgb)};
}

// "#rrggbb", for a page script.
inline std::string css_colour(std::uint32_t rgb) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "#";
    for (int shift = 20; shift >= 0; shift -= 4) text += kDigits[(rgb >> shift) & 0xFu];
    return text;
}

}  // namespace tallowbox::webview
