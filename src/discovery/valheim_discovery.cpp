/*
 * Turns the places where Steam may have put Valheim into a list of inspected installations, best
 * first. Candidates come from the Steam libraries and one conventional path, lose their
 * duplicates, and are inspected one by one if they exist on disk. A candidate that fails drops out
 * without ending the search, so an empty list is a normal result.
 */
#include "discovery/valheim_discovery.h"

#include <algorithm>

#include "core/logging.h"
#include "discovery/steam.h"
#include "discovery/valheim_inspection.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// Best first; not the declaration order of the states.
int discovery_rank(ValidationState state) {
    switch (state) {
        case ValidationState::kValid: return 0;
        case ValidationState::kIncomplete: return 1;
        case ValidationState::kUnknown: return 2;
        case ValidationState::kInvalid: return 3;
    }
    // Reached only by a value outside the enumerators, which then sorts with the invalid ones.
    return 3;
}

}  // namespace

std::vector<InstallCandidate> gather_valheim_candidates() {
    std::vector<InstallCandidate> candidates;
    for (auto& found : discover_steam_libraries(kValheimSteamAppId)) {
        candidates.push_back({found.path, InstallationSource::kSteam, found.discovery_method});
    }
    if (auto fallback = default_steam_game_path("Valheim")) {
        candidates.push_back({*fallback, InstallationSource::kSteam, "conventional-path-fallback"});
    }
    // Runs once both sources are in, because the conventional path can name a folder the library
    // search already found.
    dedupe_install_candidates(candidates);
    return candidates;
}

std::vector<ValheimInstallationInspection> discover_valheim_installations(const fs::path& profiles_folder) {
    log::info(log::kValheim, "Valheim discovery started");
    std::vector<ValheimInstallationInspection> inspections;
    for (auto& candidate : gather_valheim_candidates()) {
        std::error_code error;
        auto status = fs::status(candidate.path, error);
        // The conventional path is only a guess, so a missing folder is passed over without a log
        // line. A path that exists but is no folder gets through and is left to the inspection.
        if (error || status.type() == fs::file_type::not_found) continue;
        auto inspection =
            inspect_valheim_folder(candidate.path, candidate.source, candidate.discovery_method, profiles_folder);
        if (!inspection) {
            log::warn(log::kValheim, "Valheim candidate inspection failed: " + std::string(inspection.error().code));
            continue;
        }
        inspections.push_back(std::move(inspection).value());
    }
    // Stable, so installations of equal rank keep the order they were gathered in: invalid A,
    // valid B, incomplete C, valid D becomes B, D, C, A.
    std::stable_sort(inspections.begin(), inspections.end(), [](const auto& a, const auto& b) {
        return discovery_rank(a.installation.validation.state) < discovery_rank(b.installation.validation.state);
    });
    log::info(log::kValheim,
              "Valheim discovery completed with " + std::to_string(inspections.size()) + " candidate(s)");
    return inspections;
}

}  // namespace tallowbox
