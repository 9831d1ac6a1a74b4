#include <gtest/gtest.h>

#include <string>

#include "json/json.h"

namespace tallowbox::json {
namespace {

TEST(Parse, KeepsMembersInTextOrderWithDuplicatesAndIntegerKinds) {
    auto v = parse(R"( {"b":1,"a":-2,"b":2.5,"c":[true,null,"x"]} )");
    ASSERT_TRUE(v) << v.error().message;
    Value expected(Value::Object{{"b", Value(1)},
                                 {"a", Value(-2)},
                                 {"b", Value(2.5)},
                                 {"c", Value(Value::Array{Value(true), Value(), Value("x")})}});
    EXPECT_EQ(*v, expected);
    EXPECT_EQ(v->object()[0].value.kind(), Value::Kind::Unsigned);
    EXPECT_EQ(v->object()[1].value.kind(), Value::Kind::Signed);
    ASSERT_NE(find_member(*v, "b"), nullptr);
    EXPECT_EQ(*find_member(*v, "b"), Value(2.5));
    EXPECT_EQ(find_member(*v, "B"), nullptr);
    EXPECT_EQ(find_member(Value(1), "b"), nullptr);
}

TEST(Parse, MalformedTextGetsAMessageAndPosition) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
        {"[1,2", "EOF while parsing a list at line 1 column 4"},
        {R"({"a":)", "EOF while parsing a value at line 1 column 5"},
        {R"("abc)", "EOF while parsing a string at line 1 column 4"},
        {"{} x", "trailing characters at line 1 column 4"},
        {"[1] [2]", "trailing characters at line 1 column 5"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"\n\n  nul ", "expected ident at line 3 column 6"},
        {"1e999", "number out of range at line 1 column 5"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"\"\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 2"},
        {"\"\xFF\"", "invalid unicode code point at line 1 column 2"},
        {std::string(129, '['), "recursion limit exceeded at line 1 column 129"},
    };
    for (const auto& [text, message] : cases) {
        auto v = parse(text);
        ASSERT_FALSE(v) << text;
        EXPECT_EQ(v.error().message, message) << text;
    }
    EXPECT_TRUE(parse(std::string(128, '[') + std::string(128, ']')));
}

TEST(ErrorText, FoundValueDescriptions) {
    EXPECT_EQ(invalid_type_text(Value(5), "a string"), "invalid type: integer `5`, expected a string");
    EXPECT_EQ(invalid_type_text(Value(false), "u64"), "invalid type: boolean `false`, expected u64");
    EXPECT_EQ(invalid_type_text(Value("a\"\n\x01"), "u8"), "invalid type: string \"a\\\"\\n\\u{1}\", expected u8");
    EXPECT_EQ(invalid_value_text(Value(256), "u8"), "invalid value: integer `256`, expected u8");
    EXPECT_EQ(invalid_type_text(Value(Value::Object{}), "a sequence"), "invalid type: map, expected a sequence");
    const std::string_view three[] = {"a", "b", "c"};
    EXPECT_EQ(unknown_variant_text("d", three), "unknown variant `d`, expected one of `a`, `b`, `c`");
    EXPECT_EQ(unknown_field_text("d", std::span(three, 1)), "unknown field `d`, expected `a`");
}

}  // namespace
}  // namespace tallowbox::json
