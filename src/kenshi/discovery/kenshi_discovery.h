#pragma once
// Finding Kenshi installations without asking: Steam libraries, GOG's registry entries and the
// conventional install folders, each existing folder inspected, valid installations first.

#include <filesystem>
#include <optional>
#include <vector>

#include "kenshi/discovery/kenshi_records.h"
#include "discovery/install_candidate.h"

namespace tallowbox {

// Never fails: unreadable sources give fewer candidates and a failed inspection is logged and
// left out.
std::vector<KenshiInstallationInspection> discover_kenshi_installations();

// The candidate folders in gathering order, before de-duplication.
std::vector<InstallCandidate> gather_kenshi_candidates();

// Where Steam has put Kenshi since, when the game folder `game`, a Steam install
// (<library>/steamapps/common/<folder>), is no longer there: the folder its library's app manifest
// names now (renamed), or, where that library is there and names no Kenshi any more, the one folder
// Steam's libraries name (moved to another library, as Steam's "Move install folder" does). None when
// it is there, was no Steam install, or Steam names no such folder or more than one; a library that
// is not there (a drive not mounted) tells nothing.
std::optional<std::filesystem::path> kenshi_moved_by_steam(const std::filesystem::path& game);

// Whether the game folder `game` is the Steam install `recorded` was, its library's drive mounted at
// another mount point since: both <library>/steamapps/common/<folder> of the same folder name,
// `recorded` no longer there, and the app manifest of `game`'s library naming `game` as Kenshi's.
bool is_kenshi_remounted(const std::filesystem::path& recorded, const std::filesystem::path& game);

}  // namespace tallowbox
