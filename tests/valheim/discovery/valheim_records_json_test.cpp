/*
 * Pins the exact JSON text of a whole inspection record, nested records included. The test fills
 * some fields, leaves others at their defaults and compares the compact output as one string, so a
 * renamed, missing or reordered key fails it.
 */
#include <gtest/gtest.h>

#include "valheim/discovery/valheim_records_json.h"

namespace tallowbox {
namespace {

TEST(ValheimInspectionJson, EveryKeyInOrderWithNullsForAbsentValues) {
    ValheimInstallationInspection inspection;
    auto& installation = inspection.installation;
    installation.id = "valheim-7e62bf220eb1868d";
    installation.game_id = "valheim";
    installation.path = "C:\\Games\\Valheim";
    installation.source = InstallationSource::kManual;
    installation.discovery_method = "manual-selection";
    // In order: the state, the markers found, the markers missing and the diagnostics.
    installation.validation = {
        ValidationState::kInvalid, {}, {"valheim.exe"}, {{"INSTALLATION_INVALID", DiagnosticSeverity::kError, "x"}}};
    installation.verified_at = "2026-03-01T18:04:05.123Z";
    inspection.load_order = {"p", LoadOrderStatus::kMissing, {}, {}};
    RuntimeComponent component;
    component.id = "bepinex";
    component.display_name = "BepInEx";
    component.kind = RuntimeKind::kFramework;
    component.health = RuntimeHealth::kNotDetected;
    component.dependencies = {"base-valheim"};
    inspection.runtime_components = {component};
    // Fields left unset must still be written: text as "", the flag as false, the load position as
    // null and lists as [].
    InstalledMod mod;
    mod.id = "native:plugins:Foo.dll";
    // The source disagrees with the "native:" prefix of the id on purpose of coverage: each is
    // written from its own field.
    mod.source = ModSource::kSteamWorkshop;
    inspection.mods = {mod};
    // The path holds single backslashes in memory; JSON escapes each one, hence the doubled ones
    // inside the raw string. Enum values appear as words, such as "not-detected".
    EXPECT_EQ(
        json::write_compact(inspection),
        R"({"installation":{"id":"valheim-7e62bf220eb1868d","gameId":"valheim","path":"C:\\Games\\Valheim",)"
        R"("source":"manual","discoveryMethod":"manual-selection","validation":{"state":"invalid","markersFound":[],)"
        R"("markersMissing":["valheim.exe"],"diagnostics":[{"code":"INSTALLATION_INVALID","severity":"error",)"
        R"("message":"x"}]},"version":null,"buildId":null,"versionSignals":[],"executables":[],"dataPaths":[],)"
        R"("verifiedAt":"2026-03-01T18:04:05.123Z"},"mods":[{"id":"native:plugins:Foo.dll","displayName":"",)"
        R"("location":"","moduleFilename":"","source":"steam-workshop","enabled":false,"loadOrderPosition":null,)"
        R"("runtimeRequirements":[],"nativeExtensions":[],"diagnostics":[]}],"loadOrder":{"path":"p",)"
        R"("status":"missing","entries":[],"diagnostics":[]},"runtimeComponents":[{"id":"bepinex",)"
        R"("displayName":"BepInEx","kind":"framework","detected":false,"version":null,"versionSignals":[],)"
        R"("location":null,"health":"not-detected","dependencies":["base-valheim"],"logSources":[],)"
        R"("diagnostics":[]}],"pluginConfigs":[],"warnings":[]})");
}

}  // namespace
}  // namespace tallowbox
