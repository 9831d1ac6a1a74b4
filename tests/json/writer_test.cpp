/*
 * Pins the exact text the JSON writer produces and checks that the reader restores the same
 * values. One populated Entry is written in both layouts and read back, while smaller tests drive
 * the streaming Writer, the float formatter and the enum names directly. The expected strings are
 * byte for byte, so a change in field order, spacing or escaping fails here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/test_records.h"

namespace tallowbox::json_test {
namespace {

// Builds a fresh Entry on each call. Some members stay at their defaults, so the output also shows
// empty optionals and an empty list.
Entry full_entry() {
    Entry e;
    // Mixes characters that need escaping (quote, backslash, tab, control 1) with ones that pass
    // through: the slash, a two-byte UTF-8 letter and 0x7F.
    e.id = "a\"\\\t\x01/\xC3\xA9\x7F";
    e.schemaVersion = 2;
    e.enabled = true;
    // 18446744073709551615 has no exact double, so a detour through floating point would show in
    // the text.
    e.size = std::numeric_limits<std::uint64_t>::max();
    e.position = 0;
    e.ratio = 1.5;
    e.launch = Launch{std::nullopt, {"-x"}};
    e.diagnostics = {Diagnostic{"C", Severity::kWarning, "m"}};
    e.health = Health::kNotDetected;
    e.settings = {{"k", 7}};
    return e;
}

TEST(Writer, CompactWritesEveryMemberInTableOrder) {
    // The literal leaves raw mode for the middle piece because raw strings do not process \x
    // escapes.
    EXPECT_EQ(json::write_compact(full_entry()),
              R"({"id":"a\"\\\t\u0001/)"
              "\xC3\xA9\x7F"
              R"(","profileId":null,"schemaVersion":2,"enabled":true,)"
              R"("size":18446744073709551615,"position":0,"ratio":1.5,"tags":[],)"
              R"("launch":{"targetId":null,"arguments":["-x"]},"note":null,)"
              R"("diagnostics":[{"code":"C","severity":"warning","message":"m"}],"health":"not-detected",)"
              R"("method":null,"settings":{"k":7}})");
}

TEST(Writer, PrettyUsesTwoSpacesAndReadsBackEqual) {
    const std::string pretty = json::write_pretty(full_entry());
    EXPECT_EQ(pretty,
              "{\n"
              "  \"id\": \"a\\\"\\\\\\t\\u0001/\xC3\xA9\x7F\",\n"
              "  \"profileId\": null,\n"
              "  \"schemaVersion\": 2,\n"
              "  \"enabled\": true,\n"
              "  \"size\": 18446744073709551615,\n"
              "  \"position\": 0,\n"
              "  \"ratio\": 1.5,\n"
              "  \"tags\": [],\n"
              "  \"launch\": {\n"
              "    \"targetId\": null,\n"
              "    \"arguments\": [\n"
              "      \"-x\"\n"
              "    ]\n"
              "  },\n"
              "  \"note\": null,\n"
              "  \"diagnostics\": [\n"
              "    {\n"
              "      \"code\": \"C\",\n"
              "      \"severity\": \"warning\",\n"
              "      \"message\": \"m\"\n"
              "    }\n"
              "  ],\n"
              "  \"health\": \"not-detected\",\n"
              "  \"method\": null,\n"
              "  \"settings\": {\n"
              "    \"k\": 7\n"
              "  }\n"
              "}");
    // Comparing text alone would miss a value that is written and read differently, so both
    // layouts must also parse back to an equal Entry.
    auto back = json::read_text<Entry>(pretty);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, full_entry());
    auto compact_back = json::read_text<Entry>(json::write_compact(full_entry()));
    ASSERT_TRUE(compact_back);
    EXPECT_EQ(*compact_back, *back);
}

TEST(Writer, EmptyContainersNonFiniteFloatsAndInvalidText) {
    json::Writer w(json::Layout::Pretty);
    w.begin_array();
    w.begin_object();
    w.end_object();
    // JSON has no NaN or infinity, so both become null.
    w.floating(std::nan(""));
    w.floating(-std::numeric_limits<double>::infinity());
    // 0xFF can never occur in UTF-8; it is replaced by U+FFFD, the bytes EF BF BD.
    w.string("bad\xFF");
    w.end_array();
    EXPECT_EQ(w.text(), "[\n  {},\n  null,\n  null,\n  \"bad\xEF\xBF\xBD\"\n]");
}

TEST(Writer, FloatsInShortestRoundTripForm) {
    // Whole numbers keep a ".0", and negative zero keeps its sign. The exponent form begins
    // between 1e-5 and 1e-6 on the small side and is in use at 1e16 on the large side.
    const std::pair<double, const char*> cases[] = {
        {2.0, "2.0"},         {1e3, "1000.0"},
        {1.5, "1.5"},         {0.001, "0.001"},
        {1e-5, "0.00001"},    {1e-6, "1e-6"},
        {1e16, "1e16"},       {1.5e300, "1.5e300"},
        {-0.0, "-0.0"},       {0.1 + 0.2, "0.30000000000000004"},
        {123.456, "123.456"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(json::float_text(value), text) << text;
}

TEST(Writer, SinglePrecisionFloatsInTheirOwnShortestForm) {
    // Formatting a float as a double would expose its rounding: 0.1f would come out as
    // 0.10000000149011612 instead of 0.1.
    const std::pair<float, const char*> cases[] = {
        {0.1f, "0.1"},
        {12.5f, "12.5"},
        {100.0f, "100.0"},
        {0.0f, "0.0"},
        {1.0f / 3.0f, "0.33333334"},
        {std::numeric_limits<float>::infinity(), "null"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(json::write_compact(value), text) << text;
    EXPECT_EQ(*json::read_text<float>("0.25"), 0.25f);
    // The largest float is about 3.4e38, so 1e39 must be refused, not turned into infinity.
    EXPECT_FALSE(json::read_text<float>("1e39"));
}

TEST(WireEnums, SameStringsWhateverTheSide) {
    EXPECT_EQ(json::wire_name(Health::kNotDetected), "not-detected");
    EXPECT_EQ(json::from_wire_name<Health>("incomplete"), Health::kIncomplete);
    // Names match by exact case, and an unknown one gives nullopt.
    EXPECT_EQ(json::from_wire_name<Method>("Steam"), std::nullopt);
    EXPECT_EQ(json::write_compact(std::optional<Method>()), "null");
    EXPECT_EQ(json::write_compact(Method::kDirect), "\"direct\"");
}

}  // namespace
}  // namespace tallowbox::json_test
