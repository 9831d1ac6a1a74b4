/*
 * Collects the folders where Steam may hold Valheim and runs each through the full folder
 * inspection. Gathering only builds and de-duplicates the list; the discovery function then
 * inspects it and logs the start and the outcome.
 */
#include "valheim/discovery/valheim_discovery.h"

#include "core/logging.h"
#include "valheim/valheim_log.h"
#include "discovery/candidate_inspection.h"
#include "discovery/steam.h"
#include "valheim/discovery/valheim_inspection.h"
#include "valheim/valheim_steam_app.h"

namespace tallowbox {

namespace fs = std::filesystem;

std::vector<InstallCandidate> gather_valheim_candidates() {
    std::vector<InstallCandidate> candidates;
    for (auto& found : discover_steam_libraries(kValheimSteamAppId)) {
        candidates.push_back({found.path, InstallationSource::kSteam, found.discovery_method});
    }
    // Added after the library finds, so when both name the same folder the entry with the
    // library's discovery method is the one kept.
    if (auto fallback = default_steam_game_path("Valheim")) {
        candidates.push_back({*fallback, InstallationSource::kSteam, "conventional-path-fallback"});
    }
    dedupe_install_candidates(candidates);
    return candidates;
}

std::vector<ValheimInstallationInspection> discover_valheim_installations(const fs::path& profiles_folder) {
    log::info(kValheimLog, "Valheim discovery started");
    auto candidates = gather_valheim_candidates();
    auto inspections = inspect_candidates<ValheimInstallationInspection>(
        candidates, kValheimLog, "Valheim", [&](const InstallCandidate& candidate) {
            return inspect_valheim_folder(candidate.path, candidate.source, candidate.discovery_method,
                                          profiles_folder);
        });
    // Counts the inspections that came through, which can be fewer than the folders gathered.
    log::info(kValheimLog, "Valheim discovery completed with " + std::to_string(inspections.size()) + " candidate(s)");
    return inspections;
}

}  // namespace tallowbox
