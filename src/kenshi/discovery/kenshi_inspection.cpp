/*
 * Builds the full picture of one Kenshi folder in a single pass whose steps feed each other. The
 * markers give the verdict, the detected store decides which metadata is read for versions, and
 * the store also decides whether Workshop mods are scanned. Load order and mods are read
 * separately and then joined, which fills in details on both sides that the later warnings draw
 * on. Warnings gather in one list in the order of the steps. A failure to resolve the folder, read
 * the load order or list a mods root ends the inspection with that error; missing version evidence
 * merely leaves signals out.
 */
#include "kenshi/discovery/kenshi_inspection.h"

#include <algorithm>
#include <array>

#include "core/display_path.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/hashing.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "core/time_text.h"
#include "discovery/folder_probe.h"
#include "discovery/inspection_text.h"
#include "discovery/installation_folder.h"
#include "kenshi/discovery/kenshi_load_order.h"
#include "kenshi/discovery/kenshi_mod_scan.h"
#include "kenshi/discovery/kenshi_warnings.h"
#include "discovery/steam.h"
#include "discovery/vdf.h"
#include "json/parse.h"
#include "kenshi/kenshi_steam_app.h"
#include "platform/services.h"

namespace tallowbox {
namespace fs = std::filesystem;
namespace {

constexpr std::array<InstallMarker, 6> kKenshiMarkers = {{
    {"kenshi_x64.exe", false, true},
    {"data", true, true},
    {"currentVersion.txt", false, false},
    {"data/mods.cfg", false, false},
    {"mods", true, false},
    {"Plugins_x64.cfg", false, false},
}};

constexpr std::array<std::string_view, 2> kKenshiExecutables = {"kenshi_x64.exe", "forgotten construction set.exe"};
constexpr std::array<std::string_view, 3> kDataFolders = {"data", "mods", "save"};

constexpr std::size_t kWorkshopDepthLimit = 2;
constexpr std::size_t kNativeDepthLimit = 1;

const MarkerVerdicts kKenshiVerdicts{
    {"INSTALLATION_VALID", DiagnosticSeverity::kInfo,
     "Expected Kenshi executable, data, and configuration markers were found."},
    {"INSTALLATION_INVALID", DiagnosticSeverity::kError,
     "The folder does not contain enough Kenshi markers to be accepted."},
    {"INSTALLATION_INCOMPLETE", DiagnosticSeverity::kWarning,
     "The folder resembles Kenshi but required installation markers are missing."},
};
constexpr std::size_t kKenshiSupportingMarkers = 2;

// The test ignores case, so "GOGGAME-123.INFO" passes as "goggame-123.info" does. The lossy
// conversion lets a name with invalid UTF-8 be compared as well.
bool is_gog_info_name(const fs::path& entry) {
    std::string name = to_lower_unicode(utf8_lossy(entry.filename().native()));
    return name.starts_with("goggame-") && name.ends_with(".info");
}

// An unreadable folder gives the same empty list as one without such files. With first_only the
// listing ends at the first match, enough for a caller that only asks whether there is one.
std::vector<fs::path> gog_info_files(const fs::path& folder, bool first_only) {
    std::vector<fs::path> files;
    auto entries = list_folder_entries(folder);
    if (!entries) return files;
    for (const auto& entry : *entries) {
        if (!is_gog_info_name(entry.path())) continue;
        files.push_back(entry.path());
        if (first_only) break;
    }
    return files;
}

// The evidence is tried from strongest to weakest: an app manifest for this folder, then the two
// Steam files together, then a GOG info file. When nothing matches, the given value comes back, so
// manual stays manual and unknown stays unknown.
InstallationSource detect_kenshi_store(const fs::path& folder, InstallationSource given) {
    if (given != InstallationSource::kManual && given != InstallationSource::kUnknown) return given;
    if (appmanifest_path(folder, kKenshiSteamAppId)) return InstallationSource::kSteam;
    if (is_plain_file(folder / "steam_api64.dll") && is_plain_file(folder / "steam_appid.txt")) {
        return InstallationSource::kSteam;
    }
    if (!gog_info_files(folder, true).empty()) return InstallationSource::kGog;
    return given;
}

// Each info file stands for itself: one that is too large, unreadable or not JSON is passed over
// without a warning, and the next is still read. Version and build are independent, and a value
// that is not a string, such as a bare number, is ignored.
void append_gog_signals(const fs::path& folder, std::vector<VersionSignal>& signals) {
    for (const auto& file : gog_info_files(folder, false)) {
        auto text = read_text_limited(file);
        if (!text) continue;
        auto document = json::parse(*text);
        if (!document) continue;
        const json::Value* version = json::find_member(*document, "version");
        if (version && version->is_string())
            signals.push_back({"game-version", version->string(), "GOG game metadata"});
        const json::Value* build = json::find_member(*document, "buildId");
        if (build && build->is_string()) signals.push_back({"store-build", build->string(), "GOG game metadata"});
    }
}

// Build and branch are looked up separately, so either can be present without the other. A blank
// BetaKey adds no signal.
void append_steam_signals(const fs::path& folder, std::vector<VersionSignal>& signals) {
    auto manifest = appmanifest_path(folder, kKenshiSteamAppId);
    if (!manifest) return;
    auto text = read_text_limited(*manifest);
    if (!text) return;
    if (auto build = vdf_value_for_key(*text, "buildid")) {
        signals.push_back({"store-build", std::move(*build), "Steam app manifest"});
    }
    if (auto branch = vdf_value_for_key(*text, "BetaKey")) {
        std::string_view trimmed = trim_white_space(*branch);
        if (!trimmed.empty()) signals.push_back({"steam-branch", std::string(trimmed), "Steam app manifest"});
    }
}

// The game's own text file goes in ahead of the store's metadata, so its version stands first in
// the list that first_signal is later given. The source must be the detected one, not the
// caller's: a manually chosen folder recognised as GOG then gets its GOG signals too.
std::vector<VersionSignal> collect_kenshi_version_signals(const fs::path& folder, InstallationSource source) {
    std::vector<VersionSignal> signals;
    if (auto text = read_text_limited(folder / "currentVersion.txt")) {
        std::string_view version = trim_white_space(*text);
        if (!version.empty()) signals.push_back({"game-version", std::string(version), "currentVersion.txt"});
    }
    if (source == InstallationSource::kGog) append_gog_signals(folder, signals);
    if (source == InstallationSource::kSteam) append_steam_signals(folder, signals);
    return signals;
}

}  // namespace

// The folder must already be canonical: the same folder reached through a symlink would otherwise
// get a different id.
std::string kenshi_installation_id(const fs::path& canonical_folder) {
    return installation_id("kenshi-", canonical_folder);
}

Result<KenshiInstallationInspection> inspect_kenshi_folder(const fs::path& path, InstallationSource source,
                                                           std::string discovery_method,
                                                           std::string_view expected_re_kenshi_dll_sha256) {
    auto resolved = resolve_selected_folder(path, "Kenshi");
    if (!resolved) return std::move(resolved).error();
    // A reference into the result above, which therefore has to live until the end of the
    // function.
    const fs::path& folder = *resolved;

    KenshiInstallationInspection result;
    GameInstallation& installation = result.installation;
    installation.validation = validate_markers(folder, kKenshiMarkers, kKenshiSupportingMarkers, kKenshiVerdicts);
    // The detected store replaces the given one from here on; the version signals and the Workshop
    // scan both depend on it.
    installation.source = detect_kenshi_store(folder, source);
    installation.version_signals = collect_kenshi_version_signals(folder, installation.source);
    installation.version = first_signal(installation.version_signals, "game-version");
    installation.build_id = first_signal(installation.version_signals, "store-build");
    installation.executables = display_paths(existing_files(folder, kKenshiExecutables));
    installation.data_paths = display_paths(existing_folders(folder, kDataFolders));

    // A missing mods.cfg is no failure: it comes back as a status with a diagnostic, and the
    // inspection goes on.
    auto load_order = inspect_kenshi_load_order(folder);
    if (!load_order) return std::move(load_order).error();
    result.load_order = std::move(load_order).value();

    result.warnings = warnings_from_validation(installation.validation.diagnostics);
    result.warnings.insert(result.warnings.end(), result.load_order.diagnostics.begin(),
                           result.load_order.diagnostics.end());

    // Both scans are handed the same mod list and the same warnings, so native and Workshop mods
    // are later sorted and matched together.
    auto native = scan_kenshi_mod_root(folder / "mods", ModSource::kNative, kNativeDepthLimit, result.mods,
                                       result.warnings);
    if (!native) return std::move(native).error();
    if (installation.source == InstallationSource::kSteam) {
        // For /lib/steamapps/common/Kenshi the Workshop root is /lib/steamapps/workshop/content/
        // followed by the app id. A Steam copy kept outside a library has no such root and is
        // inspected with its native mods alone.
        if (auto steamapps = steamapps_root_of_install(folder)) {
            auto workshop = scan_kenshi_mod_root(*steamapps / "workshop" / "content" / std::string(kKenshiSteamAppId),
                                                 ModSource::kSteamWorkshop, kWorkshopDepthLimit, result.mods,
                                                 result.warnings);
            if (!workshop) return std::move(workshop).error();
        }
    }
    sort_mods(result.mods);
    // Has to follow both scans, or entries for Workshop mods would be reported as not installed.
    // It has to precede the two warning steps, since it sets the enabled flags and the entries'
    // diagnostics.
    resolve_kenshi_load_order(result.load_order.entries, result.mods);
    append_enabled_mod_warnings(result.warnings, result.mods);
    append_load_order_entry_warnings(result.warnings, result.load_order.entries);

    // Takes the verdict and the version found above, so it cannot move ahead of them.
    result.runtime_components = inspect_kenshi_runtime_components(folder, installation.validation.state,
                                                                  installation.version, expected_re_kenshi_dll_sha256);
    for (const auto& component : result.runtime_components) {
        append_component_warnings(result.warnings, component.diagnostics);
    }

    installation.id = kenshi_installation_id(folder);
    installation.game_id = "kenshi";
    installation.path = display_path(folder);
    installation.discovery_method = std::move(discovery_method);
    installation.verified_at = rfc3339_millis_utc(platform::clock().now());
    return result;
}

}  // namespace tallowbox
