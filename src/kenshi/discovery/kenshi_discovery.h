#pragma once
// Finding Kenshi installations without asking: Steam libraries, GOG's registry entries and the
// conventional install folders, each existing folder inspected, valid installations first.

#include <vector>

#include "kenshi/discovery/kenshi_records.h"
#include "discovery/install_candidate.h"

namespace tallowbox {

// Never fails: unreadable sources give fewer candidates and a failed inspection is logged and
// left out.
std::vector<KenshiInstallationInspection> discover_kenshi_installations();

// The candidate folders in gathering order, before de-duplication.
std::vector<InstallCandidate> gather_kenshi_candidates();

}  // namespace tallowbox
