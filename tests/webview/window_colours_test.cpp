/*
 * Ties the native window's colours to the page's tokens.css, so neither can change alone, and
 * checks how a colour number splits into channels.
 */
#include "webview/window_colours.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tallowbox::webview {
namespace {

// The value the page's tokens file gives a custom property, e.g. "#15151c" for "--canvas".
std::string token_value(const std::string& name) {
    std::ifstream file(TALLOWBOX_TESTS_DIR "/../frontend/src/theme/tokens.css");
    std::stringstream text;
    text << file.rdbuf();
    const std::string css = text.str();
    // The indent and colon make this match a declaration, not a var(--text) use or a longer name
    // such as --text-muted.
    const std::string key = "  " + name + ": ";
    const auto at = css.find(key);
    if (at == std::string::npos) return {};
    const auto start = at + key.size();
    return css.substr(start, css.find(';', start) - start);
}

TEST(WindowColours, NativeColoursMatchThePagesTokens) {
    EXPECT_EQ(css_colour(kCanvasColour), token_value("--canvas"));
    EXPECT_EQ(css_colour(kTextColour), token_value("--text"));
}

TEST(WindowColours, ChannelsSplitFromTheValue) {
    const Colour canvas = colour_of(0x15151c);
    EXPECT_EQ(canvas.red, 0x15);
    EXPECT_EQ(canvas.green, 0x15);
    EXPECT_EQ(canvas.blue, 0x1c);
    // Leading zeros must be kept, or this would come out as "#abc".
    EXPECT_EQ(css_colour(0x0a0b0c), "#0a0b0c");
}

}  // namespace
}  // namespace tallowbox::webview
