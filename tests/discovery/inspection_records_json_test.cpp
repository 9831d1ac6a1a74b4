/*
 * Pins the JSON form of the inspection records in both directions. Writing is compared with exact
 * text; reading goes through tables of texts that must be accepted or refused, for plain fields,
 * enums, numbers and nested records. read_text goes from text to record in one call, while parse
 * followed by read_value does it in two steps.
 */
#include <gtest/gtest.h>

#include "discovery/inspection_records_json.h"

namespace tallowbox {
namespace {

TEST(InspectionRecordsJson, CompactFormWritesEveryKeyAndEscapes) {
    // Empty optionals are written as null and not left out, so a reader finds each key.
    LoadOrderEntry blank{0, "", std::nullopt, LoadOrderEntryState::kMalformed, std::nullopt};
    EXPECT_EQ(json::write_compact(blank),
              R"({"position":0,"raw":"","moduleFilename":null,"state":"malformed","diagnostic":null})");
    Diagnostic text{"C", DiagnosticSeverity::kWarning, "q\" b\\ t\t u\x01 \xC3\xA9 /"};
    EXPECT_EQ(json::write_compact(text),
              "{\"code\":\"C\",\"severity\":\"warning\",\"message\":\"q\\\" b\\\\ t\\t u\\u0001 \xC3\xA9 /\"}");
    EXPECT_NE(json::write_compact(GameInstallation{}).find(R"("version":null,"buildId":null)"), std::string::npos);
}

TEST(InspectionRecordsJson, ReadingRules) {
    struct Case {
        std::string_view text;
        bool ok;
    };
    // Unknown keys are skipped with whatever they hold, but keys and enum names must match in
    // case. An enum may be a string or an object with exactly one key whose value is null. A
    // record may also be an array with its fields by position; then the count must be exact, three
    // for a Diagnostic.
    const Case diagnostics[] = {
        {R"({"code":"C","severity":"info","message":"m","extra":[{"x":1}]})", true},
        {R"({"Code":"C","severity":"info","message":"m"})", false},
        {R"({"code":null,"severity":"info","message":"m"})", false},
        {R"({"code":"C","severity":"Error","message":"m"})", false},
        {R"({"code":"C","severity":"fatal","message":"m"})", false},
        {R"({"code":"C","severity":{"warning":null},"message":"m"})", true},
        {R"({"code":"C","severity":{"warning":1},"message":"m"})", false},
        {R"({"code":"C","severity":{"warning":null,"info":null},"message":"m"})", false},
        {R"(["C","error","m"])", true},
        {R"(["C","error"])", false},
        {R"(["C","error","m",1])", false},
        {R"("C")", false},
    };
    for (const auto& c : diagnostics) EXPECT_EQ(json::read_text<Diagnostic>(c.text).ok(), c.ok) << c.text;

    // The position is an unsigned 64-bit number: 18446744073709551615 is 2^64 - 1 and is read, one
    // more is refused and not wrapped. 1e3 is refused although its value is whole. An object may
    // leave out the optional moduleFilename and diagnostic, but an array must hold all five
    // places, with null for the empty ones.
    const Case entries[] = {
        {R"({"position":18446744073709551615,"raw":"","state":"unknown"})", true},
        {R"([3,"x",null,"resolved",null])", true},
        {R"([3,"x",null,"resolved"])", false},
        {R"([3,"x",null,"resolved",null,null])", false},
        {R"({"position":-1,"raw":"","state":"unknown"})", false},
        {R"({"position":1.5,"raw":"","state":"unknown"})", false},
        {R"({"position":1e3,"raw":"","state":"unknown"})", false},
        {R"({"position":"3","raw":"","state":"unknown"})", false},
        {R"({"position":18446744073709551616,"raw":"","state":"unknown"})", false},
    };
    for (const auto& c : entries) EXPECT_EQ(json::read_text<LoadOrderEntry>(c.text).ok(), c.ok) << c.text;

    // The first text is the accepted form, and each one after it changes a single thing. A null
    // list is not taken as an empty one, and a diagnostic without its message makes the whole mod
    // unreadable.
    const Case mods[] = {
        {R"({"id":"","displayName":"","location":"","moduleFilename":"","source":"native","enabled":true,)"
         R"("runtimeRequirements":[],"nativeExtensions":[],"diagnostics":[]})",
         true},
        {R"({"id":"","displayName":"","location":"","moduleFilename":"","source":"native","enabled":"true",)"
         R"("runtimeRequirements":[],"nativeExtensions":[],"diagnostics":[]})",
         false},
        {R"({"id":"","displayName":"","location":"","moduleFilename":"","source":"Native","enabled":true,)"
         R"("runtimeRequirements":[],"nativeExtensions":[],"diagnostics":[]})",
         false},
        {R"({"id":"","displayName":"","location":"","moduleFilename":"","source":"native","enabled":true,)"
         R"("runtimeRequirements":null,"nativeExtensions":[],"diagnostics":[]})",
         false},
        {R"({"id":"","displayName":"","location":"","moduleFilename":"","source":"native","enabled":true,)"
         R"("runtimeRequirements":[],"nativeExtensions":[],"diagnostics":[{"code":"C","severity":"info"}]})",
         false},
    };
    for (const auto& c : mods) EXPECT_EQ(json::read_text<InstalledMod>(c.text).ok(), c.ok) << c.text;

    // The health name is spelled with a hyphen, "not-detected", so the underscore form must fail.
    auto health = json::read_text<RuntimeComponent>(
        R"({"id":"","displayName":"","kind":"framework","detected":false,"versionSignals":[],)"
        R"("health":"not_detected","dependencies":[],"logSources":[],"diagnostics":[]})");
    EXPECT_FALSE(health.ok());
}

TEST(InspectionRecordsJson, MissingOptionalsAreEmptyAndMissingRequiredFieldsAreNamed) {
    // There is no version key, which reads as an empty optional, and the source is in its object
    // form, which must give the same value as the string "steam".
    auto installation = json::read_text<GameInstallation>(
        R"({"id":"","gameId":"valheim","path":"","source":{"steam":null},"discoveryMethod":"",)"
        R"("validation":{"state":"valid","markersFound":[],"markersMissing":[],"diagnostics":[]},)"
        R"("versionSignals":[],"executables":[],"dataPaths":[],"verifiedAt":""})");
    ASSERT_TRUE(installation.ok());
    EXPECT_EQ(installation->version, std::nullopt);
    EXPECT_EQ(installation->source, InstallationSource::kSteam);

    // Parsing must succeed first, so that the failure below comes from reading the record.
    // validation holds a string where an object belongs; gameId and verifiedAt are absent as well,
    // yet the error has to name the struct expected for validation.
    auto value = json::parse(R"({"id":"","path":"","source":"steam","discoveryMethod":"",)"
                             R"("validation":"valid","versionSignals":[],"executables":[],"dataPaths":[]})");
    ASSERT_TRUE(value.ok());
    auto missing = json::read_value<GameInstallation>(*value);
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find("struct InstallationValidation"), std::string::npos);
}

TEST(InspectionEnums, WireStrings) {
    EXPECT_EQ(json::wire_name(ModSource::kSteamWorkshop), "steam-workshop");
    EXPECT_EQ(json::wire_name(RuntimeHealth::kNotDetected), "not-detected");
    EXPECT_EQ(json::wire_name(ValidationState::kIncomplete), "incomplete");
    EXPECT_EQ(json::wire_name(RuntimeKind::kBaseGame), "base-game");
    // An unknown name, here one differing only in case, gives an empty optional and no default
    // value.
    EXPECT_EQ(json::from_wire_name<InstallationSource>("Steam"), std::nullopt);
}

}  // namespace
}  // namespace tallowbox
