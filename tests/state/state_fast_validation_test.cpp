/*
 * Holds three judges of a state text to one table of expected messages: validate_state_json as the
 * reference, state_verdict, and fast_state_verdict, which may decline to answer. A case pairs a
 * text with the message of its refusal, or with nullopt when the text is accepted. The table joins
 * the shared document_cases with the tricky ones built here, mostly by editing the dumped text,
 * since a JSON value could not hold equal keys, odd escapes or malformed numbers. A second test
 * demands that the fast judge decides the accepted shared documents itself.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/state_fast_validation.h"
#include "state/state_validation.h"
#include "state_validation_cases.h"

namespace tallowbox {
namespace {

using testing::document_cases;
using testing::state_profile;
using testing::state_v2;
using testing::StateCase;
using testing::with_schema_version;

// `text` with its first `from` replaced by `to`.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    // When `from` is not found the failure is recorded and replace() then throws
    // std::out_of_range, so a case cannot slip through with its text unedited.
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// `levels` arrays nested around `inner`.
std::string nested(int levels, std::string_view inner) {
    // For example, two levels around `1` give `[[1]]`; an empty `inner` leaves the innermost array
    // empty.
    return std::string(static_cast<std::size_t>(levels), '[') + std::string(inner) +
           std::string(static_cast<std::size_t>(levels), ']');
}

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Where the two readers differ in what they take, and the rules that make an earlier equal key
// or an escape matter. The root object is one level of nesting, so 127 arrays under it reach
// the cap of 128.
std::vector<StateCase> tricky_cases() {
    const auto structure = kStateStructureMessage;
    const auto version = kStateVersionMessage;
    const auto limits = kStateLimitsMessage;
    const auto profile = kStateProfileMessage;
    const std::string valid = state_v2().dump();
    // This version is refused by itself, so a second defect added to it shows which check speaks
    // first: the structure message means the reader failed before the version was judged.
    const std::string version_3 = with_schema_version("3");
    // The literal is pasted in raw, which allows numbers no JSON value could carry. The cases sit
    // at the edges of the number types: 18446744073709551616 is 2^64, one more than u64 holds, and
    // -9223372036854775809 is one below the least i64. Both are accepted as settings, while
    // 1.8e308 is more than a double can hold and is refused.
    auto setting = [&](std::string_view literal) {
        return replaced(valid, "\"fov\":90", "\"fov\":" + std::string(literal));
    };
    // The literal brings its own quotes, so a case can write escapes or raw bytes just as they
    // should stand in the text.
    auto name = [&](std::string_view literal) { return replaced(valid, "\"Profile p0\"", literal); };
    // Puts a member right before the document's own settings. The search includes `{"theme"`
    // because profiles have a `settings` key too. When the added member is also called `settings`,
    // it becomes the earlier of two equal keys: its value is dropped, yet its nesting still counts
    // towards the cap.
    auto before_settings = [&](const std::string& text, std::string_view member) {
        return replaced(text, "\"settings\":{\"theme\"", std::string(member) + ",\"settings\":{\"theme\"");
    };
    // Replaces the whole content of the override map. Passing the same key twice with a good and a
    // bad value, in both orders, shows which of the two is judged.
    auto overrides = [&](std::string_view members) {
        return replaced(valid, "\"installationOverrides\":{\"valheim\":\"/games/Valheim\"}",
                        "\"installationOverrides\":{" + std::string(members) + "}");
    };
    // Long enough to be refused with the limits message when it is the value kept, and harmless
    // when a later equal key replaces it.
    const std::string long_override = "\"" + std::string(16'385, 'x') + "\"";
    // Enough members that equal keys are found by sorting rather than pair by pair.
    std::string many_members;
    // Makes k0 to k15, each followed by a comma, so another member has to come after them. With
    // the two `a` members of a case the map has 18.
    for (int i = 0; i < 16; ++i) many_members += "\"k" + std::to_string(i) + "\":\"/g\",";

    // Several rows come in pairs around a boundary. A name of 60 escaped pairs is 120 UTF-16 units
    // and passes, while 61 pairs make 122 and fail. The NUL byte inside the document needs the
    // explicit length 8, seven visible characters and the NUL, because a string built from the
    // literal alone would end before it.
    return {
        // Refusals of the reader come before the version.
        {"version 3, a number beyond a double", replaced(version_3, "\"fov\":90", "\"fov\":1e400"), structure},
        {"version 3, a lone leading surrogate", replaced(version_3, "\"Profile p0\"", "\"\\ud800\""), structure},
        {"version 3, a lone trailing surrogate", replaced(version_3, "\"Profile p0\"", "\"\\udc00\""), structure},
        {"version 3, 128 arrays under an earlier equal key",
         before_settings(version_3, "\"settings\":" + nested(128, "")), structure},
        {"version 3, 127 arrays under an earlier equal key",
         before_settings(version_3, "\"settings\":" + nested(127, "")), version},
        {"127 arrays under an earlier equal key", before_settings(valid, "\"settings\":" + nested(127, "")),
         std::nullopt},
        {"127 arrays around a number under an earlier equal key",
         before_settings(valid, "\"settings\":" + nested(127, "1")), std::nullopt},
        {"128 arrays under an earlier equal key", before_settings(valid, "\"settings\":" + nested(128, "")), structure},
        // Numbers: our reader keeps integers beyond 64 bits as floats, refuses infinite ones.
        {"setting beyond u64", setting("18446744073709551616"), std::nullopt},
        {"setting below i64", setting("-9223372036854775809"), std::nullopt},
        {"setting of 30 digits", setting("123456789012345678901234567890"), std::nullopt},
        {"setting of minus zero", setting("-0"), std::nullopt},
        {"setting that underflows", setting("1e-400"), std::nullopt},
        {"setting of the largest double", setting("1.7976931348623157e308"), std::nullopt},
        {"setting beyond the largest double", setting("1.8e308"), structure},
        {"setting with a leading zero", setting("01"), structure},
        {"setting ending in a point", setting("1."), structure},
        {"setting with a plus", setting("+1"), structure},
        {"setting starting with a point", setting(".5"), structure},
        {"setting with an empty exponent", setting("1e"), structure},
        {"setting of a lone minus", setting("-"), structure},
        {"setting of a cut literal", setting("tru"), structure},
        {"setting of a literal run on", setting("truex"), structure},
        {"schemaVersion of u64 max", with_schema_version("18446744073709551615"), version},
        {"schemaVersion beyond u64", with_schema_version("18446744073709551616"), structure},
        {"schemaVersion 3 before the real one",
         replaced(valid, "{\"schemaVersion\":2", "{\"schemaVersion\":3,\"schemaVersion\":2"), std::nullopt},
        {"schemaVersion -0 after the real one", valid.substr(0, valid.size() - 1) + ",\"schemaVersion\":-0}",
         structure},
        {"schemaVersion 0 after the real one", valid.substr(0, valid.size() - 1) + ",\"schemaVersion\":0}", version},
        {"only a version", "{\"schemaVersion\":5}", version},
        {"a version, cut", "{\"schemaVersion\":5", structure},
        // Equal keys: only the later is read, in records and maps alike.
        {"profiles, a number then the list", before_settings(valid, "\"profiles\":5"), std::nullopt},
        {"override too long, then short", overrides("\"a\":" + long_override + ",\"a\":\"/g\""), std::nullopt},
        {"override short, then too long", overrides("\"a\":\"/g\",\"a\":" + long_override), limits},
        {"override null, then text", overrides("\"a\":null,\"a\":\"/g\""), std::nullopt},
        {"override text, then a number", overrides("\"a\":\"/g\",\"a\":5"), structure},
        {"many overrides, too long then short", overrides(many_members + "\"a\":" + long_override + ",\"a\":\"/g\""),
         std::nullopt},
        {"many overrides, short then too long", overrides(many_members + "\"a\":\"/g\",\"a\":" + long_override),
         limits},
        {"many overrides, text then null", overrides(many_members + "\"a\":\"/g\",\"a\":null"), structure},
        {"profile setting null, then a number", replaced(valid, "\"fov\":90", "\"fov\":null,\"fov\":90"), std::nullopt},
        {"empty key in a profile", replaced(valid, "\"status\":\"draft\"", "\"status\":\"draft\",\"\":1"), structure},
        // Escapes read as the characters they stand for.
        {"key of escapes", replaced(valid, "\"theme\"", "\"\\u0074heme\""), std::nullopt},
        {"schemaVersion key of escapes", replaced(valid, "\"schemaVersion\"", "\"\\u0073chemaVersion\""), std::nullopt},
        {"theme of escapes", replaced(valid, "\"dark\"", "\"d\\u0061rk\""), std::nullopt},
        {"status of uppercase escapes", replaced(valid, "\"draft\"", "\"dr\\u0041ft\""), profile},
        {"profile ids equal once read",
         [&] {
             auto text = testing::changed(
                 state_v2(), [](testing::Json& d) { d["profiles"].push_back(state_profile("PROFILE-1", "kenshi")); });
             return replaced(text, "\"PROFILE-1\"", "\"p\\u0030\"");
         }(),
         profile},
        {"name of 60 escaped pairs", name("\"" + repeated("\\ud83d\\ude00", 60) + "\""), std::nullopt},
        {"name of 61 escaped pairs", name("\"" + repeated("\\ud83d\\ude00", 61) + "\""), profile},
        {"pair in the wrong order", name("\"\\ude00\\ud83d\""), structure},
        {"name of an escaped NUL", name("\"\\u0000\""), std::nullopt},
        {"name of an escaped slash", name("\"a\\/b\""), std::nullopt},
        {"name of an unknown escape", name("\"a\\xb\""), structure},
        {"name of a capital U escape", name("\"\\U0041\""), structure},
        // Bytes our reader refuses or takes as they are.
        {"name of a raw DEL", name("\"a\x7F\""), std::nullopt},
        {"name of a raw control character", name("\"a\x01\""), structure},
        {"name of a raw tab", name("\"a\tb\""), structure},
        {"name of a noncharacter", name("\"a\xEF\xBF\xBF\""), std::nullopt},
        {"name of an overlong encoding", name("\"a\xC0\x80\""), structure},
        {"name of an encoded surrogate", name("\"a\xED\xA0\x80\""), structure},
        {"name beyond U+10FFFF", name("\"a\xF4\x90\x80\x80\""), structure},
        {"name of a cut sequence", name("\"a\xE2\x82\""), structure},
        // Our reader stops at a NUL byte as at the end of the text.
        {"NUL byte and text after the document", valid + std::string(1, '\0') + "x", std::nullopt},
        {"NUL byte inside the document", replaced(valid, "\"fov\":90", std::string("\"fov\":9\0", 8)), structure},
        {"form feed before the document", "\f" + valid, structure},
        {"settings as an array of 7",
         testing::changed(
             state_v2(),
             [](testing::Json& d) {
                 // Six values in the order of the settings' keys, then a seventh that has no key
                 // to belong to.
                 d["settings"] = testing::Json::array({"dark", true, true, false, true, testing::Json::object(), 1});
             }),
         structure},
    };
}

// Gives a verdict the same form as a case's expected message, with nullopt for acceptance, so the
// two compare directly.
std::optional<std::string_view> message_of(const StateVerdict& verdict) {
    if (verdict.ok()) return std::nullopt;
    return verdict.error();
}

// The view is returned after `document` is gone, so error() has to refer to text that lives longer
// than the result.
std::optional<std::string_view> reference_message(std::string_view text) {
    auto document = validate_state_json(text);
    if (document.ok()) return std::nullopt;
    return document.error();
}

std::vector<StateCase> all_cases() {
    auto cases = document_cases();
    // The vector returned by tricky_cases() lives until the loop ends, so its cases can be moved
    // out instead of copied.
    for (auto& c : tricky_cases()) cases.push_back(std::move(c));
    return cases;
}

// The reference is checked against the table as well, so a wrong expectation shows up as such and
// is not blamed on the other two.
TEST(FastStateVerdict, AnswersAsTheReferenceDoes) {
    for (const auto& c : all_cases()) {
        EXPECT_EQ(reference_message(c.text), c.message) << c.name;
        EXPECT_EQ(message_of(state_verdict(c.text)), c.message) << c.name;
        // An empty answer is fine here, since the fast judge may leave a text to the reference. An
        // answer it does give has to be the right one.
        if (auto fast = fast_state_verdict(c.text)) {
            EXPECT_EQ(message_of(*fast), c.message) << c.name;
        }
    }
}

// The common case must not cost the reference's time: every accepted document of the table
// (plain numbers, no nesting at the cap) is decided without it.
TEST(FastStateVerdict, DecidesPlainDocumentsItself) {
    for (const auto& c : document_cases()) {
        // Refused documents are passed over: leaving those undecided costs time but is no failure.
        // Accepted texts among the tricky cases are not demanded either.
        if (!c.message) {
            EXPECT_TRUE(fast_state_verdict(c.text).has_value()) << c.name;
        }
    }
}

}  // namespace
}  // namespace tallowbox
