/*
 * Collects folders that may hold Kenshi from Steam's libraries, GOG's registry keys and fixed
 * install paths, in that order, then removes duplicates and has the rest inspected. Each candidate
 * carries the store it points to and the method that found it, and both go on into its inspection.
 * Two separate queries serve an install recorded earlier and rely on Steam's own records: one
 * looks for where a vanished game folder went, the other tells whether a folder is the recorded
 * one under a new mount point.
 */
#include "kenshi/discovery/kenshi_discovery.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "core/files/file_steps.h"
#include "core/logging.h"
#include "kenshi/kenshi_log.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "discovery/candidate_inspection.h"
#include "kenshi/discovery/kenshi_inspection.h"
#include "discovery/steam.h"
#include "kenshi/kenshi_steam_app.h"
#include "platform/services.h"

namespace tallowbox {
namespace fs = std::filesystem;
using platform::RegistryHive;

namespace {

struct GogKey {
    RegistryHive hive;
    std::string_view key;
};

// Both hives are asked with and without WOW6432Node, the branch where 64-bit Windows keeps the
// entries of 32-bit programs.
constexpr std::array<GogKey, 4> kGogKeys = {{
    {RegistryHive::kLocalMachine, R"(SOFTWARE\GOG.com\Games)"},
    {RegistryHive::kLocalMachine, R"(SOFTWARE\WOW6432Node\GOG.com\Games)"},
    {RegistryHive::kCurrentUser, R"(SOFTWARE\GOG.com\Games)"},
    {RegistryHive::kCurrentUser, R"(SOFTWARE\WOW6432Node\GOG.com\Games)"},
}};

struct ConventionalPath {
    std::string_view variable;
    std::array<std::string_view, 4> components;  // empty ones are skipped
    InstallationSource source;
};

// With ProgramFiles set to /pf, the last row gives /pf/GOG Games/Kenshi; its two empty components
// add nothing.
constexpr std::array<ConventionalPath, 3> kConventionalPaths = {{
    {"ProgramFiles(x86)", {"Steam", "steamapps", "common", "Kenshi"}, InstallationSource::kSteam},
    {"ProgramFiles(x86)", {"GOG Galaxy", "Games", "Kenshi", ""}, InstallationSource::kGog},
    {"ProgramFiles", {"GOG Games", "Kenshi", "", ""}, InstallationSource::kGog},
}};

// The whole name must match: "KENSHI" passes, "Kenshi 2" fails on its length before anything is
// lower-cased.
bool is_kenshi_game_name(std::string_view name) { return name.size() == 6 && to_lower_ascii(name) == "kenshi"; }

void append_gog_candidates(std::vector<InstallCandidate>& candidates) {
    const auto& registry = platform::registry();
    for (const auto& gog : kGogKeys) {
        for (const auto& subkey : registry.subkeys(gog.hive, gog.key)) {
            std::string entry = std::string(gog.key) + "\\" + subkey;
            auto name = registry.read_text(gog.hive, entry, "gameName");
            // GOG keeps one subkey per game, so entries of other games are passed over here by
            // their name.
            if (!name || !is_kenshi_game_name(*name)) continue;
            if (auto path = registry.read_text(gog.hive, entry, "path")) {
                candidates.push_back({fs::path(*path), InstallationSource::kGog, "gog-registry"});
            }
        }
    }
}

void append_conventional_candidates(std::vector<InstallCandidate>& candidates) {
    const auto& env = platform::env();
    for (const auto& conventional : kConventionalPaths) {
        auto base = env.get(std::string(conventional.variable));
        if (!base || !is_valid_utf8(*base)) continue;
        fs::path path(*base);
        for (std::string_view component : conventional.components) {
            if (!component.empty()) path /= component;
        }
        // Whether the folder exists is not looked at here; the path is only a guess built from the
        // variable.
        candidates.push_back({std::move(path), conventional.source, "conventional-path-fallback"});
    }
}

}  // namespace

std::vector<InstallCandidate> gather_kenshi_candidates() {
    std::vector<InstallCandidate> candidates;
    for (auto& steam : discover_steam_libraries(kKenshiSteamAppId)) {
        candidates.push_back({std::move(steam.path), InstallationSource::kSteam, std::move(steam.discovery_method)});
    }
    append_gog_candidates(candidates);
    append_conventional_candidates(candidates);
    return candidates;
}

std::optional<fs::path> kenshi_moved_by_steam(const fs::path& game) {
    std::error_code error;
    const auto steamapps = steamapps_root_of_install(game.lexically_normal());
    // Only a folder that is gone and had the Steam layout goes on; the library scan below is
    // skipped for the others.
    if (stands_at(game) || !steamapps) return std::nullopt;
    // Each folder Steam names once, however its libraries are reached.
    std::vector<std::pair<fs::path, fs::path>> named;
    for (const auto& steam : discover_steam_libraries(kKenshiSteamAppId)) {
        // Resolving symlinks gives one library reached by two paths a single entry, which keeps
        // the count of one below meaningful. Folders that Steam names but that do not exist drop
        // out here.
        auto resolved = fs::canonical(steam.path, error);
        if (error || !fs::is_directory(resolved, error)) continue;
        if (std::ranges::find(named, resolved, &std::pair<fs::path, fs::path>::first) == named.end()) {
            named.emplace_back(std::move(resolved), steam.path.lexically_normal());
        }
    }
    // A folder in the game's own library wins at once, even when other libraries name Kenshi too:
    // that is the rename case.
    for (const auto& [resolved, spelt] : named) {
        if (steamapps_root_of_install(spelt) == steamapps) return spelt;
    }
    const auto manifest = *steamapps / ("appmanifest_" + std::string(kKenshiSteamAppId) + ".acf");
    // From here on the game can only have moved to another library. A missing steamapps folder may
    // be an unmounted drive, a manifest still standing means this library has not given Kenshi up,
    // and two or more named folders leave no single answer.
    if (!is_folder(*steamapps) || stands_at(manifest) || named.size() != 1) {
        return std::nullopt;
    }
    return named.front().second;
}

bool is_kenshi_remounted(const fs::path& recorded, const fs::path& game) {
    const auto plain = game.lexically_normal();
    const auto steamapps = steamapps_root_of_install(plain);
    // For example, /mnt/a/steamapps/common/Kenshi recorded and /mnt/b/steamapps/common/Kenshi now
    // pass these checks once the first is gone.
    if (!steamapps || !steamapps_root_of_install(recorded.lexically_normal()) || stands_at(recorded) ||
        recorded.filename() != plain.filename()) {
        return false;
    }
    std::vector<SteamAppCandidate> named;
    // Only the manifest of this one library is read, so Kenshi in another library has no say in
    // the answer.
    read_appmanifest_install(steamapps->parent_path(), kKenshiSteamAppId, named, "");
    return named.size() == 1 && named.front().path == plain;
}

std::vector<KenshiInstallationInspection> discover_kenshi_installations() {
    log::info(kKenshiLog, "Kenshi discovery started");
    auto candidates = gather_kenshi_candidates();
    // Done before the inspections, so that a folder found by several sources is not read once for
    // each.
    dedupe_install_candidates(candidates);

    auto inspections = inspect_candidates<KenshiInstallationInspection>(
        candidates, kKenshiLog, "Kenshi", [](InstallCandidate& candidate) {
            return inspect_kenshi_folder(candidate.path, candidate.source, std::move(candidate.discovery_method));
        });
    log::info(kKenshiLog, "Kenshi discovery completed with " + std::to_string(inspections.size()) + " candidate(s)");
    return inspections;
}

}  // namespace tallowbox
