#pragma once
// A folder that a discovery will inspect, whichever game or store it came from.

#include <filesystem>
#include <string>
#include <vector>

#include "discovery/inspection_records.h"
#include "discovery/steam.h"

namespace tallowbox {

struct InstallCandidate {
    std::filesystem::path path;
    InstallationSource source = InstallationSource::kUnknown;
    std::string discovery_method;  // "steam-registry", "gog-registry", "conventional-path-fallback", ...
    bool operator==(const InstallCandidate&) const = default;
};

// Removes later candidates whose path is the same ignoring letter case (first one wins).
inline void dedupe_install_candidates(std::vector<InstallCandidate>& candidates) {
    dedupe_by_path(candidates,
                   [](const InstallCandidate& candidate) -> const std::filesystem::path& { return candidate.path; });
}

}  // namespace tallowbox
