/*
 * Checks how parsed JSON turns into the typed records of the state and what the errors say when it
 * does not. The messages are compared word for word, so a change in wording, in the order of the
 * listed keys or in which fault is reported first shows up here. The second test covers Scalar,
 * the value type that takes text, numbers or booleans.
 */
#include <gtest/gtest.h>

#include <string>

#include "state/state_records.h"

namespace tallowbox {
namespace {

// Returns the message of the failed decoding, or the word "decoded" on success, so both outcomes
// compare as text. `text` has to be valid JSON, since faults of syntax are not what is measured.
template <class R>
std::string decoding_error(std::string_view text) {
    auto parsed = json::parse(text);
    EXPECT_TRUE(parsed.ok()) << text;
    auto record = json::read_value<R>(*parsed);
    return record.ok() ? "decoded" : record.error().message;
}

TEST(StateRecords, DecodingErrorsNameTheRecordsAndKeys) {
    EXPECT_EQ(decoding_error<ModReference>(R"({"packageId":"a","versionId":"b","extra":1})"),
              "unknown field `extra`, expected `packageId` or `versionId`");
    // A record may also be written as an array, its values taken by position, so the length
    // matters: one value is too few for Launch and three are too many for RuntimeReference, with a
    // different wording for each.
    EXPECT_EQ(decoding_error<Launch>(R"(["x"])"), "invalid length 1, expected struct Launch with 2 elements");
    EXPECT_EQ(decoding_error<RuntimeReference>(R"(["a","b","c"])"),
              "invalid length 3, expected fewer elements in array");
    EXPECT_EQ(decoding_error<Profile>("7"), "invalid type: integer `7`, expected struct Profile");
    // Keys are matched by case: `Theme` is unknown even though `theme` is present.
    EXPECT_EQ(decoding_error<Settings>(R"({"theme":"dark","contextPanel":true,"restoreWorkspace":true,)"
                                       R"("installationOverrides":{},"Theme":"dark"})"),
              "unknown field `Theme`, expected one of `theme`, `contextPanel`, `restoreWorkspace`, "
              "`profileDeleteSkipTyping`, `sharePlaytimeForCreatorRewards`, `installationOverrides`");
    // `version` and `buildId` are left out too, but the error names `verifiedAt` alone.
    EXPECT_EQ(decoding_error<InstallationV2>(R"({"id":"i","gameId":"g","path":"p","source":"steam",)"
                                             R"("discoveryMethod":"d","validationState":"valid"})"),
              "missing field `verifiedAt`");
    // The keys may come in any order, and `targetId` may be null.
    EXPECT_EQ(decoding_error<Launch>(R"({"arguments":["a"],"targetId":null})"), "decoded");
    EXPECT_EQ(decoding_error<Launch>(R"({"arguments":[{"a":1}]})"), "invalid type: map, expected a string");
}

TEST(StateRecords, ScalarsAreTextNumbersOrBooleans) {
    auto parsed = json::parse(R"({"s":"x","u":3,"n":-2,"f":1.5,"b":false})");
    ASSERT_TRUE(parsed.ok());
    auto map = json::read_value<std::map<std::string, Scalar>>(*parsed);
    ASSERT_TRUE(map.ok());
    EXPECT_EQ(std::get<std::string>(map->at("s").value), "x");
    // Integers arrive as doubles like the rest, so 3 is found under double and there is no
    // separate integer alternative to ask for.
    EXPECT_EQ(std::get<double>(map->at("u").value), 3.0);
    EXPECT_EQ(std::get<double>(map->at("n").value), -2.0);
    EXPECT_EQ(std::get<double>(map->at("f").value), 1.5);
    EXPECT_EQ(std::get<bool>(map->at("b").value), false);
    // Null, an array and an object fit none of the alternatives, and the message is the same for
    // all three.
    for (auto text : {R"({"x":null})", R"({"x":[]})", R"({"x":{}})"}) {
        auto refused = json::read_value<std::map<std::string, Scalar>>(*json::parse(text));
        ASSERT_FALSE(refused.ok()) << text;
        EXPECT_EQ(refused.error().message, "data did not match any variant of untagged enum Scalar");
    }
}

}  // namespace
}  // namespace tallowbox
