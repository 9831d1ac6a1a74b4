#include <gtest/gtest.h>

#include "discovery/inspection_records_json.h"

namespace tallowbox {
namespace {

KenshiSnapshot sample_snapshot() {
    KenshiSnapshot s;
    s.schema_version = 1;
    s.id = "4f0c9a0e-1b7e-4e0a-9d4c-2f3b1c0d5e6f";
    s.game_id = "kenshi";
    s.captured_at = "2026-12-14T05:00:00.000Z";
    auto& i = s.installation;
    i.id = "kenshi-1d204febd820c4de";
    i.game_id = "kenshi";
    i.path = "/games/kenshi";
    i.source = InstallationSource::kGog;
    i.discovery_method = "gog-registry";
    i.validation = {ValidationState::kIncomplete,
                    {"kenshi_x64.exe", "data"},
                    {"mods"},
                    {{"INSTALLATION_INCOMPLETE", DiagnosticSeverity::kWarning, "Quote \" back\\ tab\t \x01 é /"}}};
    i.version = "1.0.64";
    i.version_signals = {{"game-version", "1.0.64", "currentVersion.txt"}};
    i.executables = {"/games/kenshi/kenshi_x64.exe"};
    i.verified_at = "2026-12-14T05:00:00.123Z";
    s.load_order = {"/games/kenshi/data/mods.cfg",
                    LoadOrderStatus::kMalformed,
                    {{0, "Foo.mod", "Foo.mod", LoadOrderEntryState::kResolved, std::nullopt},
                     {18446744073709551615ull, "", std::nullopt, LoadOrderEntryState::kMalformed,
                      "A blank load-order entry was preserved."}},
                    {}};
    InstalledMod mod;
    mod.id = "steam-workshop:123:Foo.mod";
    mod.display_name = "Foo";
    mod.location = "/lib/workshop/content/233860/123";
    mod.module_filename = "Foo.mod";
    mod.source = ModSource::kSteamWorkshop;
    mod.enabled = true;
    mod.load_order_position = 0;
    mod.runtime_requirements = {"re-kenshi"};
    mod.native_extensions = {{"preload", "a.dll"}};
    mod.diagnostics = {
        {"NATIVE_CODE", DiagnosticSeverity::kInfo, "RE_Kenshi will load 1 declared native extension for this mod."}};
    s.mods = {mod, InstalledMod{}};
    RuntimeComponent re;
    re.id = "re-kenshi";
    re.display_name = "RE_Kenshi";
    re.kind = RuntimeKind::kFramework;
    re.health = RuntimeHealth::kNotDetected;
    re.dependencies = {"base-kenshi"};
    re.log_sources = {{"re-kenshi-log", "RE_Kenshi log", "/games/kenshi/RE_Kenshi_log.txt", "re-kenshi-text"}};
    s.runtime_components = {re};
    s.warnings = {{"RUNTIME_INCOMPLETE", DiagnosticSeverity::kError, "m"}};
    return s;
}

template <class T>
T read_back(std::string_view text) {
    auto result = json::read_text<T>(text);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    return std::move(result).value();
}

TEST(InspectionRecordsJson, PrettyAndCompactFormsReadBackEqual) {
    auto snapshot = sample_snapshot();
    EXPECT_EQ(read_back<KenshiSnapshot>(json::write_pretty(snapshot)), snapshot);
    EXPECT_EQ(read_back<KenshiSnapshot>(json::write_compact(snapshot)), snapshot);
    KenshiInstallationInspection inspection{snapshot.installation, snapshot.mods, snapshot.load_order,
                                            snapshot.runtime_components, snapshot.warnings};
    EXPECT_EQ(read_back<KenshiInstallationInspection>(json::write_compact(inspection)), inspection);
}

TEST(InspectionRecordsJson, CompactFormWritesEveryKeyAndEscapes) {
    LoadOrderEntry blank{0, "", std::nullopt, LoadOrderEntryState::kMalformed, std::nullopt};
    EXPECT_EQ(json::write_compact(blank),
              R"({"position":0,"raw":"","moduleFilename":null,"state":"malformed","diagnostic":null})");
    Diagnostic text{"C", DiagnosticSeverity::kWarning, "q\" b\\ t\t u\x01 \xC3\xA9 /"};
    EXPECT_EQ(json::write_compact(text),
              "{\"code\":\"C\",\"severity\":\"warning\",\"message\":\"q\\\" b\\\\ t\\t u\\u0001 \xC3\xA9 /\"}");
    KenshiInstallationInspection empty;
    std::string compact = json::write_compact(empty);
    EXPECT_NE(compact.find(R"("version":null,"buildId":null)"), std::string::npos);
    EXPECT_NE(compact.find(R"("mods":[],)"), std::string::npos);
    EXPECT_NE(json::write_pretty(empty).find("\n  \"mods\": [],\n"), std::string::npos);
}

TEST(InspectionRecordsJson, ReadingRules) {
    struct Case {
        std::string_view text;
        bool ok;
    };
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

    auto health = json::read_text<RuntimeComponent>(
        R"({"id":"","displayName":"","kind":"framework","detected":false,"versionSignals":[],)"
        R"("health":"not_detected","dependencies":[],"logSources":[],"diagnostics":[]})");
    EXPECT_FALSE(health.ok());
}

TEST(InspectionRecordsJson, MissingOptionalsAreEmptyAndMissingRequiredFieldsAreNamed) {
    auto installation = json::read_text<KenshiInstallation>(
        R"({"id":"","gameId":"valheim","path":"","source":{"steam":null},"discoveryMethod":"",)"
        R"("validation":{"state":"valid","markersFound":[],"markersMissing":[],"diagnostics":[]},)"
        R"("versionSignals":[],"executables":[],"dataPaths":[],"verifiedAt":""})");
    ASSERT_TRUE(installation.ok());
    EXPECT_EQ(installation->version, std::nullopt);
    EXPECT_EQ(installation->source, InstallationSource::kSteam);

    auto value = json::parse(R"({"id":"","path":"","source":"steam","discoveryMethod":"",)"
                             R"("validation":"valid","versionSignals":[],"executables":[],"dataPaths":[]})");
    ASSERT_TRUE(value.ok());
    auto missing = json::read_value<KenshiInstallation>(*value);
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find("struct InstallationValidation"), std::string::npos);
}

TEST(InspectionRecordsJson, SnapshotRefusesUnknownTopLevelKeysOnly) {
    std::string text = json::write_compact(sample_snapshot());
    auto parsed = json::parse(text);
    ASSERT_TRUE(parsed.ok());
    EXPECT_TRUE(json::read_value<KenshiSnapshot>(*parsed).ok());

    auto with_extra = *parsed;
    with_extra.object().push_back({"zzz", json::Value(1)});
    auto refused = json::read_value<KenshiSnapshot>(with_extra);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("unknown field `zzz`"), std::string::npos) << refused.error().message;

    std::string inner = text;
    inner.replace(inner.find(R"("kind":"framework")"), 18, R"("kind":"framework","extra":{"a":[1]})");
    EXPECT_TRUE(json::read_text<KenshiSnapshot>(inner).ok());

    std::string bad_diagnostic = text;
    bad_diagnostic.replace(bad_diagnostic.find(R"("severity":"info")"), 17, R"("severity":"INFO")");
    EXPECT_FALSE(json::read_text<KenshiSnapshot>(bad_diagnostic).ok());

    std::string too_new = text;
    too_new.replace(too_new.find(R"("schemaVersion":1)"), 17, R"("schemaVersion":4294967296)");
    EXPECT_FALSE(json::read_text<KenshiSnapshot>(too_new).ok());
}

TEST(InspectionEnums, WireStrings) {
    EXPECT_EQ(json::wire_name(ModSource::kSteamWorkshop), "steam-workshop");
    EXPECT_EQ(json::wire_name(RuntimeHealth::kNotDetected), "not-detected");
    EXPECT_EQ(json::wire_name(ValidationState::kIncomplete), "incomplete");
    EXPECT_EQ(json::wire_name(RuntimeKind::kBaseGame), "base-game");
    EXPECT_EQ(json::from_wire_name<InstallationSource>("Steam"), std::nullopt);
}

}  // namespace
}  // namespace tallowbox
