#pragma once
// The second half of both games' discovery: inspect every candidate folder that exists, keep what
// the inspections return, and put the best installations first.

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/logging.h"
#include "discovery/inspection_records.h"
#include "discovery/install_candidate.h"

namespace tallowbox {

// Best first: valid, incomplete, unknown, invalid (not the declaration order of the states).
int discovery_rank(ValidationState state);

// `inspect(candidate)` gives Result<Inspection>. A candidate whose folder cannot be examined is
// dropped without a word; a failed inspection is logged at Warn with its code and dropped. The
// sort is stable, so equal ranks keep the candidates' order.
template <class Inspection, class Inspect>
std::vector<Inspection> inspect_candidates(std::vector<InstallCandidate>& candidates, std::string_view log_target,
                                           std::string_view game, Inspect&& inspect) {
    std::vector<Inspection> inspections;
    for (auto& candidate : candidates) {
        std::error_code error;
        (void)std::filesystem::status(candidate.path, error);
        if (error) continue;
        auto inspection = inspect(candidate);
        if (!inspection) {
            log::warn(log_target,
                      std::string(game) + " candidate inspection failed: " + std::string(inspection.error().code));
            continue;
        }
        inspections.push_back(std::move(inspection).value());
    }
    std::stable_sort(inspections.begin(), inspections.end(), [](const Inspection& a, const Inspection& b) {
        return discovery_rank(a.installation.validation.state) < discovery_rank(b.installation.validation.state);
    });
    return inspections;
}

}  // namespace tallowbox
