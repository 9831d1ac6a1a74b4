/*
 * Finds Steam's folders and the games installed in them. steam_roots gathers candidates from the
 * registry, the environment and the Linux locations, resolves them and removes duplicates;
 * discover_steam_libraries then reads the manifests in each root and in the libraries it lists.
 * The other direction, from an install folder to its manifest, goes by the folder names above it.
 * Missing or unreadable files are skipped, so the results are candidates and may name folders that
 * do not exist.
 */
#include "discovery/steam.h"

#include <system_error>

#include "core/files/fs_error.h"
#include "core/text/lines.h"
#include "core/text/utf8.h"
#include "discovery/inspection_text.h"
#include "discovery/steam_linux_roots.h"
#include "discovery/vdf.h"
#include "platform/env.h"
#include "platform/registry.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using platform::RegistryHive;

struct RegistryLocation {
    RegistryHive hive;
    std::string_view key;
};

// The last key is where 64-bit Windows keeps the entries of 32-bit programs. Each key is tried
// with both value names below, so up to six roots can come out.
constexpr RegistryLocation kSteamRegistryKeys[] = {
    {RegistryHive::kCurrentUser, "Software\\Valve\\Steam"},
    {RegistryHive::kLocalMachine, "SOFTWARE\\Valve\\Steam"},
    {RegistryHive::kLocalMachine, "SOFTWARE\\WOW6432Node\\Valve\\Steam"},
};
constexpr std::string_view kSteamRegistryValues[] = {"SteamPath", "InstallPath"};

std::optional<std::string> unicode_env(const char* name) {
    auto value = platform::env().get(name);
    // Text that is not valid UTF-8 counts as unset, so no path is built from it.
    if (!value || !is_valid_utf8(*value)) return std::nullopt;
    return value;
}

bool is_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool name_is(const fs::path& path, std::string_view name) {
    // Only the path's side is lowered, so the name passed in must already be lower case.
    return to_lower_ascii(utf8_lossy(path.filename().native())) == name;
}

}  // namespace

// Paths that differ only in letter case get the same key and count as one folder.
std::string path_dedupe_key(const fs::path& path) { return to_lower_unicode(display_path(path)); }

std::vector<fs::path> steam_registry_roots() {
    std::vector<fs::path> roots;
    for (auto& location : kSteamRegistryKeys) {
        for (auto value : kSteamRegistryValues) {
            if (auto text = platform::registry().read_text(location.hive, location.key, value))
                roots.emplace_back(*text);
        }
    }
    return roots;
}

void dedupe_steam_roots(std::vector<fs::path>& roots) {
    dedupe_by_path(roots, [](const fs::path& root) -> const fs::path& { return root; });
}

std::vector<fs::path> steam_roots() {
    auto roots = steam_registry_roots();
    for (auto name : {"ProgramFiles(x86)", "ProgramFiles"}) {
        // The folder is not checked for existence; readers of a root have to cope with its
        // absence.
        if (auto base = unicode_env(name)) roots.push_back(fs::path(*base) / "Steam");
    }
    auto linux_roots = linux_steam_roots();
    roots.insert(roots.end(), linux_roots.begin(), linux_roots.end());
    // A root that exists counts as the folder it resolves to: on a normal install ~/.steam/root,
    // ~/.steam/steam and ~/.local/share/Steam are one folder, which libraryfolders.vdf names by
    // its real path.
    for (auto& root : roots) {
        // A root that does not resolve stays as it was given. This must come before the duplicates
        // are removed, or links to one folder would remain separate roots.
        if (auto resolved = resolved_folder(root)) root = std::move(*resolved);
    }
    dedupe_steam_roots(roots);
    return roots;
}

void read_appmanifest_install(const fs::path& library, std::string_view app_id, std::vector<SteamAppCandidate>& out,
                              std::string_view label) {
    fs::path steamapps = library / "steamapps";
    auto text = read_text_limited(steamapps / ("appmanifest_" + std::string(app_id) + ".acf"));
    if (!text) return;
    auto install_dir = vdf_value_for_key(*text, "installdir");
    if (!install_dir) return;
    // The manifest names only the folder under common. Whether that folder exists is left to the
    // caller.
    out.push_back({steamapps / "common" / *install_dir, std::string(label)});
}

std::vector<SteamAppCandidate> discover_steam_libraries(std::string_view app_id) {
    std::vector<SteamAppCandidate> found;
    for (auto& root : steam_roots()) {
        // The root is a library itself, so it is read before its list of libraries and counts even
        // when that list is missing. If the list names the root again, the game appears twice,
        // under different labels; duplicates are not removed here.
        read_appmanifest_install(root, app_id, found, "steam-registry");
        auto text = read_text_limited(root / "steamapps" / "libraryfolders.vdf");
        if (!text) continue;
        std::vector<fs::path> libraries;
        for (auto line : split_text_lines(*text)) {
            if (auto library = vdf_library_path_line(line)) libraries.push_back(std::move(*library));
        }
        for (auto& library : libraries) read_appmanifest_install(library, app_id, found, "steam-library-metadata");
    }
    return found;
}

std::optional<fs::path> default_steam_game_path(std::string_view folder_name) {
    auto base = unicode_env("ProgramFiles(x86)");
    if (!base) return std::nullopt;
    return fs::path(*base) / "Steam" / "steamapps" / "common" / std::string(folder_name);
}

std::optional<fs::path> steamapps_root_of_install(const fs::path& install) {
    // Trailing separators would make the last name empty; the install folder is what counts.
    fs::path folder = install.has_filename() ? install : install.parent_path();
    fs::path common = folder.parent_path();
    // A filesystem root is its own parent, hence the equality test. The names are compared without
    // regard to ASCII case, so SteamApps/Common passes too.
    if (common.empty() || common == folder || !name_is(common, "common")) return std::nullopt;
    fs::path steamapps = common.parent_path();
    if (steamapps.empty() || steamapps == common || !name_is(steamapps, "steamapps")) return std::nullopt;
    return steamapps;
}

std::optional<fs::path> appmanifest_path(const fs::path& install, std::string_view app_id) {
    // The library is named by the folder as spelt (a game folder that is itself a link in the
    // library counts) or by where it leads (a link to the game, or dots, elsewhere).
    std::error_code error;
    auto spelt = fs::absolute(install, error);
    // Normalizing removes dots by text alone and follows no links, which keeps the spelling. If no
    // absolute path can be made, the path is used as given.
    std::vector<fs::path> folders{(error ? install : spelt).lexically_normal()};
    // Added second, so a manifest beside the folder as spelt wins over one where the link leads.
    if (auto resolved = canonical_path(install)) folders.push_back(std::move(*resolved));
    for (const auto& folder : folders) {
        auto steamapps = steamapps_root_of_install(folder);
        if (!steamapps) continue;
        auto manifest = *steamapps / ("appmanifest_" + std::string(app_id) + ".acf");
        // A library without this app's manifest does not end the search; the resolved folder is
        // still tried.
        if (is_file(manifest)) return manifest;
    }
    return std::nullopt;
}

std::vector<std::string> steam_launch_args(std::string_view app_id, const std::vector<std::string>& extra) {
    // The app id must directly follow -applaunch; Steam hands what comes after it to the game.
    std::vector<std::string> args{"-applaunch", std::string(app_id)};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

}  // namespace tallowbox
