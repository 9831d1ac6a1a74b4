#pragma once
// What both games' inspections do alike with a chosen folder: resolve it, and judge it by the
// files and folders an installation of the game is known to have.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "discovery/inspection_records.h"

namespace tallowbox {

// An installation's id: the game's prefix and a hash of its folder as shown, lower-cased, so the
// same folder keeps its id however it was found or typed.
std::string installation_id(std::string_view game_prefix, const std::filesystem::path& canonical_folder);

// The chosen folder, canonical; fails when it is gone (saying where, for `game` by its display
// name), unreadable or not a folder.
Result<std::filesystem::path> resolve_selected_folder(const std::filesystem::path& path, std::string_view game);

struct InstallMarker {
    std::string_view name;  // relative to the installation folder
    bool folder;            // a folder rather than a regular file
    bool required;          // required markers decide validity, the others support it
};

struct MarkerVerdicts {
    Diagnostic valid;
    Diagnostic invalid;
    Diagnostic incomplete;
};

// Valid with every required marker and at least `supporting_for_valid` supporting ones; invalid
// with no required marker; incomplete otherwise.
InstallationValidation validate_markers(const std::filesystem::path& folder, std::span<const InstallMarker> markers,
                                        std::size_t supporting_for_valid, const MarkerVerdicts& verdicts);

// The value of the first version signal of that kind.
std::optional<std::string> first_signal(const std::vector<VersionSignal>& signals, std::string_view kind);

// The paths as the page shows them.
std::vector<std::string> display_paths(const std::vector<std::filesystem::path>& paths);

// By lower-cased name, then by module file name, both byte by byte; stable.
void sort_mods(std::vector<InstalledMod>& mods);

}  // namespace tallowbox
