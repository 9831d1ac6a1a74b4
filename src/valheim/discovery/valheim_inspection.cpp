/*
 * Inspects one folder and builds the complete record of a Valheim installation: validity, store,
 * versions, mods, plugin configuration files and runtime components. The folder is resolved first,
 * and everything after works on the resolved path. Later steps build on earlier ones: the detected
 * store decides whether the Steam manifest and the workshop folder are read, and the validation
 * state feeds the runtime components. Missing optional files merely leave out their entry, while a
 * failed plugin scan or an unreadable configuration folder fails the whole inspection.
 */
#include "valheim/discovery/valheim_inspection.h"

#include <algorithm>
#include <array>

#include "core/display_path.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/text/text_order.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "core/time_text.h"
#include "discovery/folder_probe.h"
#include "discovery/inspection_text.h"
#include "discovery/installation_folder.h"
#include "discovery/pe_version.h"
#include "discovery/steam.h"
#include "valheim/discovery/valheim_assembly_version.h"
#include "valheim/discovery/valheim_linux_build.h"
#include "valheim/discovery/valheim_plugins.h"
#include "valheim/discovery/valheim_runtime.h"
#include "discovery/vdf.h"
#include "platform/clock.h"
#include "valheim/valheim_steam_app.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// The first flag is set for the two folders, the second for the executable and the data folder,
// the two markers the verdict texts below speak of.
constexpr std::array<InstallMarker, 6> kMarkers = {{
    {"valheim.exe", false, true},
    {"valheim_Data", true, true},
    {"steam_appid.txt", false, false},
    {"UnityPlayer.dll", false, false},
    {"UnityCrashHandler64.exe", false, false},
    {"MonoBleedingEdge", true, false},
}};
constexpr std::size_t kSupportingMarkersForValid = 2;

constexpr std::array<std::string_view, 2> kExecutables = {"valheim.exe", "UnityCrashHandler64.exe"};
// Only the folders that exist reach the result, so an installation without BepInEx lists just
// valheim_Data.
constexpr std::array<std::string_view, 4> kDataPaths = {"valheim_Data", "BepInEx", "BepInEx/plugins", "BepInEx/config"};

// Severity matters beyond display: the valid verdict is kInfo, so append_problems leaves it out of
// the warnings, while the other two are copied there.
const MarkerVerdicts kVerdicts{
    {"INSTALLATION_VALID", DiagnosticSeverity::kInfo, "Expected Valheim executable and data markers were found."},
    {"INSTALLATION_INVALID", DiagnosticSeverity::kError,
     "The folder does not contain enough Valheim markers to be accepted."},
    {"INSTALLATION_INCOMPLETE", DiagnosticSeverity::kWarning,
     "The folder resembles Valheim but required installation markers are missing."},
};
const Diagnostic kNativeLinuxBuild{"LINUX_NATIVE_BUILD", DiagnosticSeverity::kError,
                                   std::string(kNativeLinuxValheimText)};
const Diagnostic kLoadOrderMissing{"LOAD_ORDER_MISSING", DiagnosticSeverity::kInfo,
                                   "This adapter does not read a Valheim load-order file."};

// Gives nullopt when the file cannot be read, but an empty string when it holds only white space;
// version_signals tests for both.
std::optional<std::string> trimmed_steam_app_id(const fs::path& folder) {
    auto text = read_text_limited(folder / "steam_appid.txt");
    if (!text) return std::nullopt;
    return std::string(trim_white_space(*text));
}

// A folder without a manifest and a manifest that cannot be read look the same to the caller.
std::optional<std::string> steam_manifest_text(const fs::path& folder) {
    auto manifest = appmanifest_path(folder, kValheimSteamAppId);
    if (!manifest) return std::nullopt;
    auto text = read_text_limited(*manifest);
    if (!text) return std::nullopt;
    return std::move(text).value();
}

// A specific source from the caller is kept. Only kManual and kUnknown are looked into, so a
// hand-picked folder with a Steam manifest becomes kSteam and one without any Steam trace stays
// kManual.
InstallationSource detect_store(const fs::path& folder, InstallationSource given) {
    if (given != InstallationSource::kManual && given != InstallationSource::kUnknown) return given;
    if (appmanifest_path(folder, kValheimSteamAppId)) return InstallationSource::kSteam;
    // An absent file gives nullopt, which never equals the app id.
    if (trimmed_steam_app_id(folder) == kValheimSteamAppId) return InstallationSource::kSteam;
    return given;
}

// Gathers what the folder reveals about its version, each signal with the file it came from. A
// source that gives nothing adds no signal, so the list may be empty.
std::vector<VersionSignal> version_signals(const fs::path& folder, InstallationSource source) {
    std::vector<VersionSignal> signals;
    if (auto app_id = trimmed_steam_app_id(folder); app_id && !app_id->empty()) {
        signals.push_back({"steam-app-id", *app_id, "steam_appid.txt"});
    }
    if (source == InstallationSource::kSteam) {
        if (auto text = steam_manifest_text(folder)) {
            if (auto build = vdf_value_for_key(*text, "buildid")) {
                signals.push_back({"store-build", *build, "Steam app manifest"});
            }
            if (auto branch = vdf_value_for_key(*text, "BetaKey")) {
                std::string trimmed(trim_white_space(*branch));
                // A blank BetaKey names no branch and adds no signal.
                if (!trimmed.empty()) signals.push_back({"steam-branch", trimmed, "Steam app manifest"});
            }
        }
    }
    if (auto engine = read_file_version(folder / "valheim.exe")) {
        signals.push_back({"engine-version", *engine, "valheim.exe"});
    }
    if (auto game = read_valheim_assembly_version(folder)) {
        // Read last but placed in front, so the game's own version leads the list when it is
        // found.
        signals.insert(signals.begin(), {"game-version", *game, "assembly_valheim.dll"});
    }
    return signals;
}

// Copies warnings and errors alike, and the diagnostics also stay where they came from.
void append_problems(std::vector<Diagnostic>& warnings, const std::vector<Diagnostic>& diagnostics) {
    for (auto& diagnostic : diagnostics) {
        if (diagnostic.severity != DiagnosticSeverity::kInfo) warnings.push_back(diagnostic);
    }
}

Result<std::vector<PluginConfigFile>> plugin_configs(const fs::path& folder) {
    fs::path config = folder / "BepInEx" / "config";
    std::error_code error;
    auto status = fs::status(config, error);
    // An installation without BepInEx has no such folder, which is an empty list and not a
    // failure.
    if (error || status.type() == fs::file_type::not_found) return std::vector<PluginConfigFile>{};
    auto entries = list_folder_entries(config);
    if (!entries) {
        // Lack of permission gets its own code, so the user can tell it from other read failures.
        if (classify_fs_error(entries.error()) == FsErrorKind::kPermissionDenied) {
            return command_error("PERMISSION_FAILURE",
                                 "Tallowbox cannot read the Valheim plugin configuration directory.");
        }
        return command_error("FILE_UNREADABLE", "The Valheim plugin configuration directory is unreadable.");
    }
    std::vector<PluginConfigFile> files;
    for (auto& entry : *entries) {
        const fs::path& path = entry.path();
        if (!path.has_filename() || !is_plain_file(path)) continue;
        // The lossy conversion lets a file whose name is not valid Unicode still be listed.
        files.push_back({utf8_lossy(path.filename().native()), display_path(path)});
    }
    sort_case_insensitive(files, [](const PluginConfigFile& file) { return file.name; });
    return files;
}

}  // namespace

// Expects the resolved folder, as the inspection passes it, since the id is derived from that path
// and not from the spelling the user chose.
std::string valheim_installation_id(const fs::path& canonical_folder) {
    return installation_id("valheim-", canonical_folder);
}

Result<ValheimInstallationInspection> inspect_valheim_folder(const fs::path& path, InstallationSource source,
                                                             std::string_view discovery_method,
                                                             const fs::path& profiles_folder) {
    auto resolved = resolve_selected_folder(path, "Valheim");
    if (!resolved) return std::move(resolved).error();
    const fs::path& folder = *resolved;

    ValheimInstallationInspection result;
    ValheimInstallation& installation = result.installation;
    // Must run before the warnings are collected and the runtime components are built, as both use
    // its outcome.
    installation.validation = validate_markers(folder, kMarkers, kSupportingMarkersForValid, kVerdicts);
    // Named for what it is rather than as a Windows install with markers missing.
    if (is_native_linux_valheim(folder)) installation.validation.diagnostics = {kNativeLinuxBuild};
    // Has to come before the version signals and the workshop scan, which both depend on the
    // detected source and not on the one passed in.
    installation.source = detect_store(folder, source);
    installation.version_signals = version_signals(folder, installation.source);
    installation.version = first_signal(installation.version_signals, "game-version");
    // The engine version only stands in when the assembly gave no game version.
    if (!installation.version) installation.version = first_signal(installation.version_signals, "engine-version");
    installation.build_id = first_signal(installation.version_signals, "store-build");
    installation.executables = display_paths(existing_files(folder, kExecutables));
    installation.data_paths = display_paths(existing_folders(folder, kDataPaths));

    // The plugins path is filled in even when that folder does not exist. The diagnostic stays
    // with the load order and is not copied to the warnings.
    result.load_order = {
        display_path(folder / "BepInEx" / "plugins"), LoadOrderStatus::kMissing, {}, {kLoadOrderMissing}};
    // Copies the diagnostics as they stand, so a native Linux build has to have replaced them by
    // now to show up here.
    append_problems(result.warnings, installation.validation.diagnostics);

    if (auto scanned = scan_valheim_plugins(folder / "BepInEx" / "plugins", ModSource::kNative, result.mods,
                                            result.warnings);
        !scanned) {
        return std::move(scanned).error();
    }
    if (installation.source == InstallationSource::kSteam) {
        if (auto steamapps = steamapps_root_of_install(folder)) {
            // Steam keeps workshop items beside the common folder, under
            // steamapps/workshop/content and the app id.
            auto workshop = *steamapps / "workshop" / "content" / std::string(kValheimSteamAppId);
            if (auto scanned = scan_valheim_plugins(workshop, ModSource::kSteamWorkshop, result.mods, result.warnings);
                !scanned) {
                return std::move(scanned).error();
            }
        }
    }
    // Sorted once both scans are done, so native and workshop mods share a single order.
    sort_mods(result.mods);

    auto configs = plugin_configs(folder);
    if (!configs) return std::move(configs).error();
    result.plugin_configs = std::move(configs).value();

    result.runtime_components = build_valheim_runtime_components(folder, installation.validation.state,
                                                                 profiles_folder);
    // Each component keeps its own diagnostics; the warnings get copies of those above kInfo.
    for (auto& component : result.runtime_components) append_problems(result.warnings, component.diagnostics);

    installation.id = valheim_installation_id(folder);
    installation.game_id = "valheim";
    installation.path = display_path(folder);
    installation.discovery_method = std::string(discovery_method);
    // Taken at the end, so the time is set only on an inspection that got through all steps that
    // can fail.
    installation.verified_at = rfc3339_millis_utc(platform::clock().now());
    return result;
}

}  // namespace tallowbox
