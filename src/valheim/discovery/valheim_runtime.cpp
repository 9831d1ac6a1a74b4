/*
 * Builds the runtime report of a Valheim folder: one component for the game and one for BepInEx.
 * For BepInEx, facts are first gathered from the game folder, the profile workspaces and the
 * Doorstop files, then judge_bepinex weighs them in a fixed order of cases, and its verdict is
 * copied into the component. A failed read or listing counts as an absent fact, so the report is
 * built in any case and carries its problems as health values and diagnostics.
 */
#include "valheim/discovery/valheim_runtime.h"

#include "core/display_path.h"
#include "core/files/file_steps.h"
#include "core/text/lines.h"
#include "core/text/text_order.h"
#include "core/text/unicode.h"
#include "discovery/folder_probe.h"
#include "discovery/inspection_text.h"
#include "discovery/pe_version.h"
#include "valheim/discovery/valheim_plugins.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDoorstopConfig = "doorstop_config.ini";
constexpr std::string_view kDoorstopLibrary = "winhttp.dll";

const Diagnostic kDoorstopEnabledInGameFolder{
    "DOORSTOP_ENABLED_IN_GAME_FOLDER", DiagnosticSeverity::kInfo,
    "Game-folder Doorstop is enabled. Tallowbox disables it on the next Play and enables Doorstop only for that "
    "profile launch so F5 console stays single-console."};
const Diagnostic kDoorstopLeftoverWithProfiles{
    "DOORSTOP_LEFTOVER", DiagnosticSeverity::kInfo,
    "Doorstop leftover files remain in the Valheim install. Tallowbox launches BepInEx from each profile workspace "
    "instead."};
const Diagnostic kDoorstopLeftoverWithoutBepInEx{
    "DOORSTOP_LEFTOVER", DiagnosticSeverity::kInfo,
    "Doorstop leftover files remain in the Valheim install, but no BepInEx runtime was found in the game folder or "
    "profile workspaces."};

Diagnostic runtime_incomplete(std::string_view missing_file) {
    return {"RUNTIME_INCOMPLETE", DiagnosticSeverity::kWarning,
            "BepInEx is incomplete; missing: " + std::string(missing_file) + "."};
}

fs::path preloader_of(const fs::path& bepinex) { return bepinex / "core" / "BepInEx.Preloader.dll"; }

RuntimeComponent base_valheim(const fs::path& folder, ValidationState validation) {
    RuntimeComponent component;
    component.id = "base-valheim";
    component.display_name = "Valheim";
    component.kind = RuntimeKind::kBaseGame;
    // Detection and health follow the validation result alone. The version is read either way, so
    // a folder that did not validate can still show one.
    component.detected = validation == ValidationState::kValid;
    component.version = read_file_version(folder / "valheim.exe");
    if (component.version) component.version_signals.push_back({"game-version", *component.version, "valheim.exe"});
    component.location = display_path(folder);
    component.health = component.detected ? RuntimeHealth::kHealthy : RuntimeHealth::kIncomplete;
    // The span of length 1 presents the single constant as a table with one entry.
    component.log_sources = collect_valheim_log_sources(folder, std::span(&kValheimPlayerLog, 1));
    return component;
}

// What the BepInEx judgement looks at.
struct BepInExFacts {
    bool folder = false;            // BepInEx is a folder
    bool preloader = false;         // BepInEx/core/BepInEx.Preloader.dll is a file
    bool doorstop_config = false;   // doorstop_config.ini is a file
    bool doorstop_library = false;  // winhttp.dll is a file
    // First "enabled" key of doorstop_config.ini is true; it matters to the judgement only when
    // both Doorstop files are present.
    bool doorstop_enabled = false;
    std::optional<std::string> game_version;  // of the game folder's BepInEx core
    std::vector<ProfileRuntime> profiles;
    std::optional<std::string> profile_version;  // of the first profile runtime that has one
};

// The defaults describe a folder with no trace of BepInEx, and the last return of judge_bepinex
// relies on them.
struct BepInExVerdict {
    bool detected = false;
    RuntimeHealth health = RuntimeHealth::kNotDetected;
    std::optional<std::string> location;
    std::optional<std::string> version;
    std::vector<Diagnostic> diagnostics;
};

// The first matching case wins: game-folder BepInEx with its preloader, the same without preloader
// when no profile can stand in, profile runtimes, then Doorstop files alone. A game-folder BepInEx
// that lacks its preloader therefore gives way to a ready profile runtime, and the verdict is
// healthy at the profile's path.
BepInExVerdict judge_bepinex(const BepInExFacts& f, const fs::path& folder) {
    const bool any_profile = !f.profiles.empty();
    const bool any_doorstop = f.doorstop_config || f.doorstop_library;
    const std::string game_bepinex = display_path(folder / "BepInEx");
    if (f.folder && f.preloader) {
        // When the game folder yields no version, a profile's version is shown, though the
        // location stays the game folder.
        BepInExVerdict v{
            true, RuntimeHealth::kHealthy, game_bepinex, f.game_version ? f.game_version : f.profile_version, {}};
        if (f.doorstop_config && f.doorstop_library && f.doorstop_enabled) {
            v.diagnostics.push_back(kDoorstopEnabledInGameFolder);
        }
        // One Doorstop file without the other makes the runtime incomplete, but only when no
        // profile exists. With just doorstop_config.ini present, the diagnostic names winhttp.dll.
        // With both files missing the verdict stays healthy.
        if (!any_profile && f.doorstop_config != f.doorstop_library) {
            v.health = RuntimeHealth::kIncomplete;
            v.diagnostics.push_back(runtime_incomplete(f.doorstop_config ? kDoorstopLibrary : kDoorstopConfig));
        }
        return v;
    }
    // The preloader is known to be missing here, because the case that has it returned above.
    if (f.folder && !any_profile) {
        return {true,
                RuntimeHealth::kIncomplete,
                game_bepinex,
                f.game_version,
                {runtime_incomplete("BepInEx.Preloader.dll")}};
    }
    // The location is that of the first profile, while the version is that of the first profile
    // which has one.
    if (any_profile) {
        BepInExVerdict v{
            true, RuntimeHealth::kHealthy, display_path(f.profiles.front().bepinex_dir), f.profile_version, {}};
        if (any_doorstop) v.diagnostics.push_back(kDoorstopLeftoverWithProfiles);
        return v;
    }
    // Doorstop files alone still set detected, with the game folder as location; the health value
    // kNotDetected tells that no runtime was found.
    if (any_doorstop) {
        return {
            true, RuntimeHealth::kNotDetected, display_path(folder), std::nullopt, {kDoorstopLeftoverWithoutBepInEx}};
    }
    return {};
}

RuntimeComponent bepinex(const fs::path& folder, const fs::path& profiles_folder) {
    BepInExFacts facts;
    fs::path game_bepinex = folder / "BepInEx";
    facts.folder = is_folder(game_bepinex);
    facts.preloader = is_plain_file(preloader_of(game_bepinex));
    facts.doorstop_config = is_plain_file(folder / kDoorstopConfig);
    facts.doorstop_library = is_plain_file(folder / kDoorstopLibrary);
    facts.doorstop_enabled = read_doorstop_enabled(folder);
    facts.profiles = collect_profile_runtimes(profiles_folder);
    // Profiles arrive sorted by path, so the pick follows that order and not the order of the
    // directory listing.
    for (auto& profile : facts.profiles) {
        if (profile.version) {
            facts.profile_version = profile.version;
            break;
        }
    }
    facts.game_version = find_bepinex_core_version(game_bepinex);
    BepInExVerdict verdict = judge_bepinex(facts, folder);

    RuntimeComponent component;
    component.id = "bepinex";
    component.display_name = "BepInEx";
    component.kind = RuntimeKind::kFramework;
    component.detected = verdict.detected;
    component.version = verdict.version;
    if (verdict.version) {
        component.version_signals.push_back(
            {"runtime-version", *verdict.version, facts.game_version ? "BepInEx.dll" : "profile BepInEx.dll"});
    }
    if (!facts.profiles.empty()) {
        component.version_signals.push_back(
            {"profile-runtime-count", std::to_string(facts.profiles.size()), "profile workspaces"});
    }
    component.location = verdict.location;
    component.health = verdict.health;
    // Must match the id that base_valheim sets.
    component.dependencies = {"base-valheim"};
    // Always the game folder's log, also when the runtime in use lives in a profile workspace.
    component.log_sources = collect_valheim_log_sources(game_bepinex, std::span(&kBepInExLog, 1));
    component.diagnostics = std::move(verdict.diagnostics);
    return component;
}

}  // namespace

// A missing or unreadable file reads as disabled. Sections are not told apart: a header such as
// "[General]" has no equals sign and is skipped, and an "enabled" key counts wherever it stands.
bool read_doorstop_enabled(const fs::path& folder) {
    auto text = read_text_limited(folder / kDoorstopConfig);
    if (!text) return false;
    for (auto line : split_text_lines(*text)) {
        std::string_view trimmed = trim_white_space(line);
        auto equals = trimmed.find('=');
        if (equals == std::string_view::npos) continue;
        // " Enabled = TRUE" matches after trimming and lower-casing. "# enabled=true" does not, as
        // its key is "# enabled".
        if (to_lower_ascii(trim_white_space(trimmed.substr(0, equals))) != "enabled") continue;
        // The first match decides, so "enabled=false" followed by "enabled=true" gives false. The
        // whole rest of the line is compared, so "enabled=true ; note" gives false too.
        return to_lower_ascii(trim_white_space(trimmed.substr(equals + 1))) == "true";
    }
    return false;
}

std::vector<ProfileRuntime> collect_profile_runtimes(const fs::path& profiles_folder) {
    std::vector<ProfileRuntime> runtimes;
    if (!is_folder(profiles_folder)) return runtimes;
    auto entries = list_folder_entries(profiles_folder);
    if (!entries) return runtimes;
    for (auto& entry : *entries) {
        fs::path bepinex = entry.path() / "BepInEx";
        // The preloader alone makes a workspace ready; a runtime whose version cannot be read is
        // kept with an empty one.
        if (!is_folder(entry.path()) || !is_plain_file(preloader_of(bepinex))) continue;
        runtimes.push_back({bepinex, find_bepinex_core_version(bepinex)});
    }
    sort_case_insensitive(runtimes, [](const ProfileRuntime& r) { return display_path(r.bepinex_dir); });
    return runtimes;
}

std::optional<std::string> find_bepinex_core_version(const fs::path& bepinex_folder) {
    // The preloader is consulted not only when BepInEx.dll is missing but also when no version can
    // be read from it.
    if (auto version = read_file_version(bepinex_folder / "core" / "BepInEx.dll")) return version;
    return read_file_version(bepinex_folder / "core" / "BepInEx.Preloader.dll");
}

std::vector<RuntimeComponent> build_valheim_runtime_components(const fs::path& folder, ValidationState validation,
                                                               const fs::path& profiles_folder) {
    return {base_valheim(folder, validation), bepinex(folder, profiles_folder)};
}

}  // namespace tallowbox
