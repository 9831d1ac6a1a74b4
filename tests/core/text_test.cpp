/*
 * Checks the text helpers against fixed inputs: UTF-8 checking and repair, UTF-16 decoding,
 * Unicode trimming, lowering and splitting, then hashes, time formats and random names. Non-ASCII
 * text is written as escaped bytes, so the expected results are exact byte sequences.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/hashing.h"
#include "core/ids.h"
#include "core/text/unicode.h"
#include "core/text/utf16.h"
#include "core/text/utf8.h"
#include "core/time_text.h"

namespace tallowbox {
namespace {

TEST(Utf8, StrictCheckAndLossyDecoding) {
    EXPECT_TRUE(is_valid_utf8("plain \xC3\xA9 \xF0\x9F\x98\x80"));
    // In turn: an overlong two-byte form of "/", the surrogate U+D800, U+110000 just past the last
    // code point, a three-byte sequence missing its last byte, and a byte that UTF-8 never uses.
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\xFF"}) {
        EXPECT_FALSE(is_valid_utf8(bad)) << bad;
    }
    // The literals are split because a hex escape takes in each hex digit that follows: "\x82b"
    // would be read as one escape.
    EXPECT_EQ(utf8_lossy("a\xE2\x82"
                         "b"),
              "a\xEF\xBF\xBD"
              "b");                                                 // truncated sequence: one replacement
    EXPECT_EQ(utf8_lossy("\xFF\xFE"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // two bad bytes: two
}

// ASCII is checked a word at a time: a bad byte or a sequence is found wherever it falls.
TEST(Utf8, EveryPositionAroundTheWordChecks) {
    for (std::size_t at = 0; at < 20; ++at) {
        const std::string ascii(20, 'a');
        // Puts the piece in front of the letter at this position and keeps the 20 letters, so the
        // text grows by the piece's length.
        auto with = [&](std::string_view piece) { return ascii.substr(0, at) + std::string(piece) + ascii.substr(at); };
        EXPECT_TRUE(is_valid_utf8(ascii.substr(0, at)));
        EXPECT_TRUE(is_valid_utf8(with("\xC3\xA9"))) << at;
        EXPECT_FALSE(is_valid_utf8(with("\xFF"))) << at;
        // Here the text ends inside the sequence, whereas the utf8_text check below has a letter
        // following the same two bytes.
        EXPECT_FALSE(is_valid_utf8(ascii.substr(0, at) + "\xE2\x82")) << at;
        EXPECT_EQ(utf8_lossy(with("\xFF")), with("\xEF\xBF\xBD")) << at;
        EXPECT_EQ(utf8_text(with("\xE2\x82")), with("\xEF\xBF\xBD")) << at;
        EXPECT_EQ(utf8_text(with("\xC3\xA9")), with("\xC3\xA9")) << at;
    }
}

TEST(Utf16, MarkedTextsReadAsUtf8) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        std::optional<std::string> text;
    };
    // The s suffix keeps the zero bytes, where a plain literal would end at the first one. In the
    // pair D83D DE00, 0x3D * 0x400 + 0x200 + 0x10000 gives U+1F600, the four bytes F0 9F 98 80.
    // The mark is dropped from the result, and text without a mark comes back as it is.
    const Case cases[] = {
        // "{é😀}" in both byte orders, a surrogate pair among them.
        {"\xFF\xFE{\0\xE9\0\x3D\xD8\x00\xDE}\0"s, "{\xC3\xA9\xF0\x9F\x98\x80}"},
        {"\xFE\xFF\0{\0\xE9\xD8\x3D\xDE\x00\0}"s, "{\xC3\xA9\xF0\x9F\x98\x80}"},
        {"\xFF\xFE\xAC\x20"s, "\xE2\x82\xAC"},
        {"\xEF\xBB\xBF{}", "{}"},
        {"{}", "{}"},
        {"", ""},
        // An odd length, a lone high or low surrogate.
        {"\xFF\xFE{\0}"s, std::nullopt},
        {"\xFF\xFE\x3D\xD8"s, std::nullopt},
        {"\xFF\xFE\x3D\xD8{\0"s, std::nullopt},
        {"\xFF\xFE\x00\xDE"s, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_from_marked_text(c.bytes), c.text) << c.bytes;
}

TEST(Unicode, TrimLowerAndBlank) {
    // U+3000 in front and U+00A0 behind are White_Space too, so trimming has to go by code points
    // and not by single bytes.
    EXPECT_EQ(trim_white_space("\xE3\x80\x80 \t name \xC2\xA0\n"), "name");
    EXPECT_EQ(trim_white_space("\xE2\x80\x8B"
                               "x"),
              "\xE2\x80\x8B"
              "x");  // zero-width space is not White_Space
    EXPECT_TRUE(is_blank(" \xE2\x80\xA8 "));
    // U+0130 lowers to two code points, "i" and U+0307, so two bytes become three: the result can
    // be longer than the input.
    EXPECT_EQ(to_lower_unicode("\xC3\x84RGER \xC4\xB0"), "\xC3\xA4rger i\xCC\x87");
    EXPECT_EQ(to_lower_ascii("\xC3\x84Rger"), "\xC3\x84rger");
    EXPECT_TRUE(equals_ignoring_ascii_case("Kenshi_X64.EXE", "kenshi_x64.exe"));
    EXPECT_FALSE(equals_ignoring_ascii_case("kenshi_x64.exe ", "kenshi_x64.exe"));
    EXPECT_FALSE(equals_ignoring_ascii_case("\xC3\x84", "\xC3\xA4"));
}

TEST(Unicode, SplitAtWhiteSpace) {
    using Words = std::vector<std::string_view>;
    EXPECT_EQ(split_at_white_space("  GET\t\xC2\xA0/a \xE3\x80\x80HTTP/1.1 "), (Words{"GET", "/a", "HTTP/1.1"}));
    EXPECT_EQ(split_at_white_space("\xE2\x80\x8Bx y"), (Words{"\xE2\x80\x8Bx", "y"}));
    // Blank text gives an empty list, not a list with one empty word.
    EXPECT_EQ(split_at_white_space(" \n "), Words{});
    EXPECT_EQ(split_at_white_space(""), Words{});
}

TEST(Hashing, KnownDigests) {
    // With no bytes to mix in, FNV-1a returns its starting value.
    EXPECT_EQ(hex16(fnv1a64("")), "cbf29ce484222325");
    EXPECT_EQ(hex16(fnv1a64("a")), "af63dc4c8601ec8c");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(TimeText, Rfc3339Forms) {
    using namespace std::chrono;
    system_clock::time_point t = sys_days{2026y / 12 / 12} + 18h + 52min + 1s + 123ms;
    EXPECT_EQ(rfc3339_millis_utc(t), "2026-12-12T18:52:01.123Z");
    // The fraction takes 0, 3, 6 or 9 digits, the shortest that loses nothing: 123 ms gives .123,
    // 456 us more gives .123456, and 456700 ns more needs nine digits, .123456700. 5 ms keeps its
    // leading zeros as .005, and a whole second has no fraction.
    EXPECT_EQ(rfc3339_offset_utc(t), "2026-12-12T18:52:01.123+00:00");
    EXPECT_EQ(rfc3339_offset_utc(t + 456us), "2026-12-12T18:52:01.123456+00:00");
    EXPECT_EQ(rfc3339_offset_utc(t + 456700ns), "2026-12-12T18:52:01.123456700+00:00");
    EXPECT_EQ(rfc3339_offset_utc(floor<seconds>(t) + 5ms), "2026-12-12T18:52:01.005+00:00");
    EXPECT_EQ(rfc3339_offset_utc(floor<seconds>(t)), "2026-12-12T18:52:01+00:00");
    EXPECT_EQ(format_utc(t, "%Y%m%dT%H%M%SZ"), "20261212T185201Z");
}

TEST(Ids, RandomAlphanumericIsLettersAndDigitsOnly) {
    constexpr std::string_view kLettersAndDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The name is random, so only its length and its characters can be checked.
    auto name = random_alphanumeric(64);
    EXPECT_EQ(name.size(), 64u);
    EXPECT_EQ(name.find_first_not_of(kLettersAndDigits), std::string::npos) << name;
}

}  // namespace
}  // namespace tallowbox
