#pragma once
// Finding Valheim installations without asking: Steam's libraries and Steam's conventional
// folder, each existing folder inspected completely, valid installations first.

#include <filesystem>
#include <vector>

#include "discovery/install_candidate.h"
#include "valheim/discovery/valheim_records.h"

namespace tallowbox {

// The candidate folders, de-duplicated (first spelling wins).
std::vector<InstallCandidate> gather_valheim_candidates();

// Never fails: a missing candidate is dropped silently, a failed inspection is logged and dropped.
std::vector<ValheimInstallationInspection> discover_valheim_installations(const std::filesystem::path& profiles_folder);

}  // namespace tallowbox
