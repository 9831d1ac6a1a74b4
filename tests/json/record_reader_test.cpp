#include <gtest/gtest.h>

#include <string>

#include "json/test_records.h"

namespace tallowbox::json_test {
namespace {

using json::ReadMode;

// "ok" or the error text.
template <class T>
std::string outcome(ReadMode mode, std::string_view document) {
    if (mode == ReadMode::Text) {
        auto read = json::read_text<T>(document);
        return read ? "ok" : read.error().message;
    }
    auto parsed = json::parse(document);
    if (!parsed) return "unparsed: " + parsed.error().message;
    auto read = json::read_value<T>(*parsed);
    return read ? "ok" : read.error().message;
}

struct Case {
    std::string (*read)(ReadMode, std::string_view);
    std::string_view document;
    std::string_view from_text;
    std::string_view from_value;
};

TEST(RecordReader, AcceptanceAndErrorTexts) {
    const Case cases[] = {
        {outcome<ModReference>, R"({"packageId":"a","versionId":"b","extra":1})",
         "unknown field `extra`, expected `packageId` or `versionId` at line 1 column 40",
         "unknown field `extra`, expected `packageId` or `versionId`"},
        {outcome<Diagnostic>, R"({"code":"C","severity":"info","message":"m","extra":1})", "ok", "ok"},
        {outcome<Launch>, R"(["x"])", "invalid length 1, expected struct Launch with 2 elements at line 1 column 5",
         "invalid length 1, expected struct Launch with 2 elements"},
        {outcome<Launch>, R"([null,[],1])", "trailing characters at line 1 column 10",
         "invalid length 3, expected fewer elements in array"},
        {outcome<Launch>, R"({"targetId":null,"arguments":[]})", "ok", "ok"},
        {outcome<Launch>, R"({"arguments":[]})", "ok", "ok"},
        {outcome<Launch>, R"([[]])", "invalid type: sequence, expected a string at line 1 column 1",
         "invalid type: sequence, expected a string"},
        {outcome<Launch>, "null", "invalid type: null, expected struct Launch at line 1 column 4",
         "invalid type: null, expected struct Launch"},
        {outcome<Entry>, R"({"id":"a","id":"b"})", "duplicate field `id` at line 1 column 14", "ok"},
        {outcome<ModReference>, R"({"packageId":"a","versionId":"b","zeta":1,"alpha":2})",
         "unknown field `zeta`, expected `packageId` or `versionId` at line 1 column 39",
         "unknown field `alpha`, expected `packageId` or `versionId`"},
        {outcome<Entry>, R"({"id":"a","ProfileId":"p"})",
         "unknown field `ProfileId`, expected one of `id`, `profileId`, `schemaVersion`, `enabled`, `size`, "
         "`position`, `ratio`, `tags`, `launch`, `note`, `diagnostics`, `health`, `method`, `settings` at line 1 "
         "column 21",
         "unknown field `ProfileId`, expected one of `id`, `profileId`, `schemaVersion`, `enabled`, `size`, "
         "`position`, `ratio`, `tags`, `launch`, `note`, `diagnostics`, `health`, `method`, `settings`"},
        {outcome<Entry>, R"({"id":"a","schemaVersion":4294967296})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 36",
         "invalid value: integer `4294967296`, expected u32"},
        {outcome<Entry>, R"({"id":"a","schemaVersion":2.0})",
         "invalid type: floating point `2.0`, expected u32 at line 1 column 29",
         "invalid type: floating point `2.0`, expected u32"},
        {outcome<Entry>, R"({"id":"a","size":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 19",
         "invalid value: integer `-1`, expected u64"},
        {outcome<Entry>, R"({"id":"a","size":-0})",
         "invalid type: floating point `-0.0`, expected u64 at line 1 column 19",
         "invalid type: floating point `-0.0`, expected u64"},
        {outcome<Entry>, R"({"id":"a","position":1e3})",
         "invalid type: floating point `1000.0`, expected u64 at line 1 column 24",
         "invalid type: floating point `1000.0`, expected u64"},
        {outcome<Entry>, R"({"id":"a","size":18446744073709551615,"position":"3"})",
         "invalid type: string \"3\", expected u64 at line 1 column 52", "invalid type: string \"3\", expected u64"},
        {outcome<Entry>, R"({"id":"a","size":18446744073709551616})",
         "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 37",
         "invalid type: floating point `1.8446744073709552e19`, expected u64"},
        {outcome<Entry>, R"({"id":null})", "invalid type: null, expected a string at line 1 column 10",
         "invalid type: null, expected a string"},
        {outcome<Entry>, R"({"id":"a","profileId":null,"note":null,"method":null})", "ok", "ok"},
        {outcome<Entry>, R"({"id":"a","enabled":"true"})",
         "invalid type: string \"true\", expected a boolean at line 1 column 26",
         "invalid type: string \"true\", expected a boolean"},
        {outcome<Entry>, "{\n  \"id\": \"a\",\n  \"tags\": {}\n}",
         "invalid type: map, expected a sequence at line 3 column 10", "invalid type: map, expected a sequence"},
        {outcome<Entry>, R"({"id":"a","settings":{"k":256}})",
         "invalid value: integer `256`, expected u8 at line 1 column 29", "invalid value: integer `256`, expected u8"},
        {outcome<Entry>, R"({"id":"a","settings":[]})", "invalid type: sequence, expected a map at line 1 column 21",
         "invalid type: sequence, expected a map"},
        {outcome<Entry>, R"({"profileId":"p"})", "missing field `id` at line 1 column 17", "missing field `id`"},
        {outcome<Entry>, R"({"id":"a","launch":{}})", "missing field `arguments` at line 1 column 21",
         "missing field `arguments`"},
        {outcome<Entry>, R"({"id":"a","diagnostics":[{"code":"C","severity":"info","message":5}]})",
         "invalid type: integer `5`, expected a string at line 1 column 66",
         "invalid type: integer `5`, expected a string"},
        {outcome<Entry>, R"({"id":"a","health":"not_detected"})",
         "unknown variant `not_detected`, expected one of `healthy`, `disabled`, `incomplete`, `not-detected`, "
         "`unknown` at line 1 column 33",
         "unknown variant `not_detected`, expected one of `healthy`, `disabled`, `incomplete`, `not-detected`, "
         "`unknown`"},
        {outcome<Entry>, R"({"id":"a","method":"Steam"})",
         "unknown variant `Steam`, expected `steam` or `direct` at line 1 column 26",
         "unknown variant `Steam`, expected `steam` or `direct`"},
        {outcome<Entry>, R"({"id":"a","method":{"steam":null}})", "ok", "ok"},
        {outcome<Entry>, R"({"id":"a","method":{"steam":1}})",
         "invalid type: integer `1`, expected unit at line 1 column 29", "invalid type: integer `1`, expected unit"},
        {outcome<Entry>, R"({"id":"a","method":{}})", "expected value at line 1 column 21",
         "invalid value: map, expected map with a single key"},
        {outcome<Entry>, R"({"id":"a","method":{"steam":null,"direct":null}})", "expected value at line 1 column 32",
         "invalid value: map, expected map with a single key"},
        {outcome<Entry>, R"({"id":"a","method":3})", "expected value at line 1 column 20",
         "invalid type: integer `3`, expected string or map"},
        {outcome<ModReference>, R"("x\"y")",
         "invalid type: string \"x\\\"y\", expected struct ModReference at line 1 column 6",
         "invalid type: string \"x\\\"y\", expected struct ModReference"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.read(ReadMode::Text, c.document), c.from_text) << c.document;
        EXPECT_EQ(c.read(ReadMode::Parsed, c.document), c.from_value) << c.document;
    }
}

TEST(RecordReader, ParsedValueKeepsTheLaterDuplicateAndDefaultsMissingFields) {
    auto parsed = json::parse(R"({"id":"first","tags":["t"],"id":"second"})");
    ASSERT_TRUE(parsed);
    auto entry = json::read_value<Entry>(*parsed);
    ASSERT_TRUE(entry) << entry.error().message;
    EXPECT_EQ(entry->id, "second");
    EXPECT_EQ(entry->schemaVersion, 1u);
    EXPECT_EQ(entry->tags, std::vector<std::string>{"t"});
    EXPECT_FALSE(entry->profileId);
}

TEST(RecordReader, ArrayFormFillsFieldsByPositionAndDefaultsOnlyTrailingDefaultedFields) {
    auto launch = json::read_text<Launch>(R"([null, ["-x"]])");
    ASSERT_TRUE(launch) << launch.error().message;
    EXPECT_EQ(*launch, (Launch{std::nullopt, {"-x"}}));

    auto entry = json::read_text<Entry>(R"(["a", "p", 7, true, 5])");
    ASSERT_TRUE(!entry);
    EXPECT_EQ(entry.error().message, "invalid length 5, expected struct Entry with 14 elements at line 1 column 22");
    auto defaults = json::read_text<Entry>(R"(["a", "p", 7, true, 5, null])");
    ASSERT_TRUE(defaults) << defaults.error().message;
    EXPECT_EQ(defaults->size, 5u);
    EXPECT_TRUE(defaults->enabled);
}

}  // namespace
}  // namespace tallowbox::json_test
