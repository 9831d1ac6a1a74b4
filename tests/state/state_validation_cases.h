/*
 * Builds rows of JSON text with the verdict each must get, typically by altering a sample
 * document. Edits that a parsed value can hold go through changed(), which alters a copy and dumps
 * it. What a parsed value cannot hold, such as a repeated key, 2e0 or a bad byte, is spliced into
 * the dumped text, and those splices rely on the compact dump and on ordered_json keeping keys in
 * insertion order. Limits come in pairs, the last value accepted and the first refused: 1000 and
 * 1001 profiles, 16384 and 16385 bytes, 60 and 61 characters.
 */
#pragma once
// The table of state documents and the verdict each must get: accepted, or its fixed message.
// Both validators answer it (the reference and the fast check).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/state_rules.h"
#include "state_documents.h"

namespace tallowbox::testing {

using Json = nlohmann::ordered_json;

// The text is raw rather than a Json value, so a row can hold what no Json value would dump, such
// as a byte order mark or nothing at all.
struct StateCase {
    std::string name;
    std::string text;
    // A view owns nothing, so the characters behind it must outlive the row.
    std::optional<std::string_view> message;  // nothing: accepted
};

// Takes the document by value, so the caller's copy stays as it was. With [] an absent key is
// added, and erasing an absent key does nothing, so a misspelt key in an edit quietly makes a
// different case.
inline std::string changed(Json document, const std::function<void(Json&)>& change) {
    change(document);
    return document.dump();
}

// Splices the literal in unparsed, because a Json number would lose its spelling: -0 would dump as
// 0, and 2e0 as 2.0.
inline std::string with_schema_version(std::string_view literal) {
    auto text = state_v2().dump();
    // The search needs the compact dump, with no blank after the colon; without a match, replace()
    // would throw std::out_of_range.
    auto at = text.find("\"schemaVersion\":2");
    // 17 is the length of the pattern: 13 letters, two quotes, the colon and the digit. It must
    // change with the pattern.
    return text.replace(at, 17, "\"schemaVersion\":" + std::string(literal));
}

// Each position in a decoded state document where a record is, for the unknown-key cases.
inline const std::vector<std::pair<std::string, Json::json_pointer>> kRecordPositions = {
    {"root", Json::json_pointer("")},
    {"settings", Json::json_pointer("/settings")},
    {"installation", Json::json_pointer("/installations/0")},
    {"profile", Json::json_pointer("/profiles/0")},
    {"mod reference", Json::json_pointer("/profiles/0/mods/0")},
    {"runtime reference", Json::json_pointer("/profiles/0/runtimes/0")},
    {"launch", Json::json_pointer("/profiles/0/launch")},
};

inline std::vector<StateCase> document_cases() {
    const auto structure = kStateStructureMessage;
    const auto version = kStateVersionMessage;
    const auto limits = kStateLimitsMessage;
    const auto profile = kStateProfileMessage;
    const std::string valid = state_v2().dump();
    // 60 characters in 120 bytes: 20 of one byte, 20 of two and 20 of three. As a name it is
    // accepted, and with a "b" added it is refused, so a name's limit counts characters, not
    // bytes.
    const std::string sixty_chars = std::string(20, 'a') + [] {
        std::string s;
        for (int i = 0; i < 20; ++i) s += "\xC3\xA9";      // é, two bytes
        for (int i = 0; i < 20; ++i) s += "\xE2\x82\xAC";  // €, three bytes
        return s;
    }();

    // Among the schemaVersion rows, 0, 3 and 4294967296 (2^32, one more than 32 bits hold) get the
    // version message, while a string, null, a negative or 2.0 gets the structure one. A reader
    // that stopped at 32 bits would have to tell the two apart.
    std::vector<StateCase> cases = {
        {"valid version 1", state_v1().dump(), std::nullopt},
        {"valid version 2", valid, std::nullopt},
        {"unusual spacing", state_v2().dump(7), std::nullopt},
        {"surrounding blanks", " \t\r\n" + valid + "\n ", std::nullopt},
        {"byte order mark", "\xEF\xBB\xBF" + valid, structure},
        {"trailing text", valid + " x", structure},
        {"second value", valid + "{}", structure},
        {"invalid UTF-8 in a string",
         [&] {
             auto text = valid;
             // 0xFF occurs nowhere in valid UTF-8, and it goes in after the dump because dump()
             // throws on such a string. The literal is split so that the f of "file" is not read
             // as one more digit of the escape.
             return text.replace(text.find("Profile p0"), 10,
                                 "Pro\xFF"
                                 "file");
         }(),
         structure},
        {"empty text", "", structure},
        {"only blanks", "  \n", structure},
        {"root array", "[]", structure},
        {"root string", "\"state\"", structure},
        {"no schemaVersion", changed(state_v2(), [](Json& d) { d.erase("schemaVersion"); }), structure},
        {"schemaVersion string", with_schema_version("\"2\""), structure},
        {"schemaVersion fraction", with_schema_version("2.0"), structure},
        {"schemaVersion exponent", with_schema_version("2e0"), structure},
        {"schemaVersion minus zero", with_schema_version("-0"), structure},
        {"schemaVersion negative", with_schema_version("-1"), structure},
        {"schemaVersion null", with_schema_version("null"), structure},
        {"schemaVersion 0", with_schema_version("0"), version},
        {"schemaVersion 3", with_schema_version("3"), version},
        {"schemaVersion above u32", with_schema_version("4294967296"), version},
        {"version 1 body under version 2", changed(state_v1(), [](Json& d) { d["schemaVersion"] = 2; }), structure},
        {"duplicate key, later value kept",
         [] {
             // Light is refused on its own, so this text passes only if the dark inserted later
             // wins.
             auto text = changed(state_v2(), [](Json& d) { d["settings"]["theme"] = "light"; });
             auto at = text.find("\"contextPanel\"");
             // Lands after the theme already there only while the sample keeps theme ahead of
             // contextPanel; in the other order this row and the next would swap verdicts.
             return text.insert(at, "\"theme\":\"dark\",");
         }(),
         std::nullopt},
        {"duplicate key, later value refused",
         [] {
             // The sample's own theme is accepted, so a reader that kept the first of two values
             // would wrongly pass this text.
             auto text = state_v2().dump();
             auto at = text.find("\"contextPanel\"");
             return text.insert(at, "\"theme\":\"light\",");
         }(),
         limits},
        {"defaulted booleans absent",
         changed(state_v2(),
                 [](Json& d) {
                     // The defaults stand in for absence only: a null in the same place is refused
                     // in the next row.
                     d["settings"].erase("profileDeleteSkipTyping");
                     d["settings"].erase("sharePlaytimeForCreatorRewards");
                 }),
         std::nullopt},
        {"defaulted boolean null",
         changed(state_v2(), [](Json& d) { d["settings"]["profileDeleteSkipTyping"] = nullptr; }), structure},
        {"required boolean absent", changed(state_v2(), [](Json& d) { d["settings"].erase("contextPanel"); }),
         structure},
        {"lastGameId absent", changed(state_v2(), [](Json& d) { d.erase("lastGameId"); }), std::nullopt},
        {"lastGameId number", changed(state_v2(), [](Json& d) { d["lastGameId"] = 7; }), structure},
        {"installations as object", changed(state_v2(), [](Json& d) { d["installations"] = Json::object(); }),
         structure},
        {"no installations or profiles",
         changed(state_v2(),
                 [](Json& d) {
                     d["installations"] = Json::array();
                     d["profiles"] = Json::array();
                 }),
         std::nullopt},
        {"settings in array form",
         changed(state_v2(),
                 [](Json& d) {
                     // A record may also be an array of its values in field order. These six
                     // include both booleans that the object form may leave out.
                     d["settings"] = Json::array({"dark", true, true, false, true, Json::object()});
                 }),
         std::nullopt},
        {"settings array without defaulted booleans",
         changed(state_v2(),
                 [](Json& d) {
                     // Without names nothing tells which value is missing, so defaults do not help
                     // here: four values instead of six are refused.
                     d["settings"] = Json::array({"dark", true, true, Json::object()});
                 }),
         structure},
        {"installation in array form",
         changed(state_v2(),
                 [](Json& d) {
                     // Nine values; a null still takes its place in the array, and leaving out
                     // even the last value is refused in the next row.
                     d["installations"][0] = Json::array(
                         {"v", "valheim", "/g", "gog", "manual-selection", "unknown", nullptr, nullptr, "t"});
                 }),
         std::nullopt},
        {"installation array of 8",
         changed(state_v2(),
                 [](Json& d) {
                     d["installations"][0] = Json::array(
                         {"v", "valheim", "/g", "gog", "manual-selection", "unknown", nullptr, nullptr});
                 }),
         structure},
        {"profile in array form with nested arrays",
         changed(state_v2(),
                 [](Json& d) {
                     // Thirteen values, with the array form used again inside for the mod, the
                     // runtime and the launch. Json::array is spelled out because nlohmann's
                     // nested braces, as in {{"rt", "*"}}, would build an object instead.
                     d["profiles"][0] = Json::array({"p", "kenshi", "Name", "", "draft", nullptr, nullptr, nullptr,
                                                     Json::array({Json::array({"pkg", "1"})}), Json::array(),
                                                     Json::array({Json::array({"rt", "*"})}),
                                                     Json::array({nullptr, Json::array()}), Json::object()});
                 }),
         std::nullopt},
        {"profile array of 12",
         changed(state_v2(),
                 [](Json& d) {
                     // Twelve of the thirteen: the last value is required, though an empty object
                     // would do for it.
                     d["profiles"][0] = Json::array({"p", "kenshi", "Name", "", "draft", nullptr, nullptr, nullptr,
                                                     Json::array(), Json::array(), Json::array(),
                                                     Json::array({nullptr, Json::array()})});
                 }),
         structure},
        {"mod reference array of 3",
         changed(state_v2(),
                 [](Json& d) {
                     // One more than the pair accepted above, so an array that is too long is
                     // refused like one that is too short.
                     d["profiles"][0]["mods"][0] = Json::array({"a", "b", "c"});
                 }),
         structure},
        {"version 1 installation with source",
         changed(state_v1(), [](Json& d) { d["installations"][0]["source"] = "steam"; }), structure},
        {"version 1 installation without optional fields",
         changed(state_v1(),
                 [](Json& d) {
                     // Version 1 lets both be absent; version 2 refuses a missing verifiedAt in
                     // the next row.
                     d["installations"][0].erase("version");
                     d["installations"][0].erase("verifiedAt");
                 }),
         std::nullopt},
        {"version 2 installation without verifiedAt",
         changed(state_v2(), [](Json& d) { d["installations"][0].erase("verifiedAt"); }), structure},
        {"key differing in case", changed(state_v2(), [](Json& d) { d["profiles"][0]["Id"] = "p0"; }), structure},
        {"override value null",
         changed(state_v2(), [](Json& d) { d["settings"]["installationOverrides"]["kenshi"] = nullptr; }), structure},
        {"profile setting null", changed(state_v2(), [](Json& d) { d["profiles"][0]["settings"]["x"] = nullptr; }),
         structure},
        {"profile setting array",
         changed(state_v2(), [](Json& d) { d["profiles"][0]["settings"]["x"] = Json::array(); }), structure},
        {"profile setting numbers",
         changed(state_v2(),
                 [](Json& d) {
                     // The big value is the largest of 64 unsigned bits, which a signed 64-bit
                     // integer cannot hold. Here the braced pairs are meant to build an object.
                     d["profiles"][0]["settings"] = {{"n", -3}, {"f", 1.5}, {"big", 18446744073709551615u}};
                 }),
         std::nullopt},
        {"launch null", changed(state_v2(), [](Json& d) { d["profiles"][0]["launch"] = nullptr; }), structure},
        {"launch without targetId", changed(state_v2(), [](Json& d) { d["profiles"][0]["launch"].erase("targetId"); }),
         std::nullopt},
        {"launch argument number",
         changed(state_v2(), [](Json& d) { d["profiles"][0]["launch"]["arguments"].push_back(1); }), structure},
        {"last profile fails to decode", changed(state_v2(3), [](Json& d) { d["profiles"][2].erase("mods"); }),
         structure},
        {"theme light", changed(state_v2(), [](Json& d) { d["settings"]["theme"] = "light"; }), limits},
        {"store with capital", changed(state_v1(), [](Json& d) { d["installations"][0]["store"] = "Steam"; }), limits},
        {"version 1 store unknown", changed(state_v1(), [](Json& d) { d["installations"][0]["store"] = "unknown"; }),
         limits},
        {"version 2 source unknown", changed(state_v2(), [](Json& d) { d["installations"][0]["source"] = "unknown"; }),
         std::nullopt},
        {"validationState invalid",
         changed(state_v2(), [](Json& d) { d["installations"][0]["validationState"] = "invalid"; }), limits},
        {"installation path empty", changed(state_v2(), [](Json& d) { d["installations"][0]["path"] = ""; }), limits},
        {"1000 profiles", state_v2(1000).dump(), std::nullopt},
        {"1001 profiles", state_v2(1001).dump(), limits},
        {"override of 16384 bytes",
         changed(state_v2(),
                 [](Json& d) { d["settings"]["installationOverrides"]["kenshi"] = std::string(16'384, 'x'); }),
         std::nullopt},
        {"override of 16385 bytes",
         changed(state_v2(),
                 [](Json& d) { d["settings"]["installationOverrides"]["kenshi"] = std::string(16'385, 'x'); }),
         limits},
        {"override of 16386 bytes in few characters",
         changed(state_v2(),
                 [](Json& d) {
                     std::string value;
                     // 5462 times three bytes is 16386, two over the limit in far fewer than 16384
                     // characters, so this limit counts bytes, unlike that of a name.
                     for (int i = 0; i < 5462; ++i) value += "\xE2\x82\xAC";
                     d["settings"]["installationOverrides"]["kenshi"] = value;
                 }),
         limits},
        {"name of 60 characters", changed(state_v2(), [&](Json& d) { d["profiles"][0]["name"] = sixty_chars; }),
         std::nullopt},
        {"name of 61 characters", changed(state_v2(), [&](Json& d) { d["profiles"][0]["name"] = sixty_chars + "b"; }),
         profile},
        {"name of 59 and two trailing spaces",
         changed(state_v2(), [](Json& d) { d["profiles"][0]["name"] = std::string(59, 'n') + "  "; }), profile},
        {"blank name", changed(state_v2(), [](Json& d) { d["profiles"][0]["name"] = " "; }), profile},
        {"name of ideographic space", changed(state_v2(), [](Json& d) { d["profiles"][0]["name"] = "\xE3\x80\x80"; }),
         profile},
        {"empty profile id", changed(state_v2(), [](Json& d) { d["profiles"][0]["id"] = ""; }), profile},
        {"empty profile game", changed(state_v2(), [](Json& d) { d["profiles"][0]["gameId"] = ""; }), profile},
        {"status not draft", changed(state_v2(), [](Json& d) { d["profiles"][0]["status"] = "Draft"; }), profile},
        {"duplicate profile ids across games",
         changed(state_v2(), [](Json& d) { d["profiles"].push_back(state_profile("p0", "kenshi")); }), profile},
        {"profile rule and theme both broken",
         changed(state_v2(),
                 [](Json& d) {
                     // The two edits break rules with different messages. Expecting the limits one
                     // fixes the precedence: a broken limit is reported ahead of a broken profile
                     // rule.
                     d["profiles"][0]["status"] = "active";
                     d["settings"]["theme"] = "light";
                 }),
         limits},
    };
    // The root's pointer is empty, so d[at] is the document itself. Several others step to element
    // 0 of a list, which the sample must hold: otherwise [] would add an element, and the row
    // would no longer test a whole record with one key too many.
    for (const auto& [where, pointer] : kRecordPositions) {
        cases.push_back({"unknown key in " + where,
                         changed(state_v2(), [at = pointer](Json& d) { d[at]["extra"] = 1; }), structure});
    }
    return cases;
}

}  // namespace tallowbox::testing
