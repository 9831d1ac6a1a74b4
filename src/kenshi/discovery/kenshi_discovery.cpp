#include "kenshi/discovery/kenshi_discovery.h"

#include <algorithm>
#include <array>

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

constexpr std::array<ConventionalPath, 3> kConventionalPaths = {{
    {"ProgramFiles(x86)", {"Steam", "steamapps", "common", "Kenshi"}, InstallationSource::kSteam},
    {"ProgramFiles(x86)", {"GOG Galaxy", "Games", "Kenshi", ""}, InstallationSource::kGog},
    {"ProgramFiles", {"GOG Games", "Kenshi", "", ""}, InstallationSource::kGog},
}};

bool is_kenshi_game_name(std::string_view name) { return name.size() == 6 && to_lower_ascii(name) == "kenshi"; }

void append_gog_candidates(std::vector<InstallCandidate>& candidates) {
    const auto& registry = platform::registry();
    for (const auto& gog : kGogKeys) {
        for (const auto& subkey : registry.subkeys(gog.hive, gog.key)) {
            std::string entry = std::string(gog.key) + "\\" + subkey;
            auto name = registry.read_text(gog.hive, entry, "gameName");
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

std::vector<KenshiInstallationInspection> discover_kenshi_installations() {
    log::info(kKenshiLog, "Kenshi discovery started");
    auto candidates = gather_kenshi_candidates();
    dedupe_install_candidates(candidates);

    auto inspections = inspect_candidates<KenshiInstallationInspection>(
        candidates, kKenshiLog, "Kenshi", [](InstallCandidate& candidate) {
            return inspect_kenshi_folder(candidate.path, candidate.source, std::move(candidate.discovery_method));
        });
    log::info(kKenshiLog, "Kenshi discovery completed with " + std::to_string(inspections.size()) + " candidate(s)");
    return inspections;
}

}  // namespace tallowbox
