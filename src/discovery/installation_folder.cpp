/*
 * Resolves a chosen folder, derives an id from it and judges by its markers whether it holds a
 * game. The path from resolve_selected_folder is the canonical one that installation_id expects.
 * The other functions prepare values for the records: they pick a version signal, turn paths into
 * display text and order mods. No state is kept between calls.
 */
#include "discovery/installation_folder.h"

#include <algorithm>

#include "core/command_error.h"
#include "core/display_path.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/hashing.h"
#include "core/text/unicode.h"
#include "discovery/folder_probe.h"
#include "discovery/missing_installation.h"

namespace tallowbox {

namespace fs = std::filesystem;

std::string installation_id(std::string_view game_prefix, const fs::path& canonical_folder) {
    // A change to the display form, the lower-casing or the hash would give known folders new ids,
    // which no longer match those in stored records.
    return std::string(game_prefix) + hex16(fnv1a64(to_lower_unicode(display_path(canonical_folder))));
}

Result<fs::path> resolve_selected_folder(const fs::path& path, std::string_view game) {
    auto canonical = canonical_path(path);
    if (!canonical) {
        switch (classify_fs_error(canonical.error())) {
            case FsErrorKind::kNotFound:
                return command_error(
                    "INSTALLATION_NOT_FOUND",
                    missing_installation_text(path, game).value_or("The selected folder no longer exists."));
            case FsErrorKind::kPermissionDenied:
                return command_error("PERMISSION_FAILURE", "Tallowbox cannot read the selected folder.");
            case FsErrorKind::kOther:
                return command_error("FILE_UNREADABLE", "The selected folder could not be inspected.");
        }
    }
    // A canonical path can also be that of a file, so success above does not prove a folder.
    if (!is_folder(*canonical)) {
        return command_error("INVALID_INSTALLATION", "The selected path is not a folder.");
    }
    return std::move(canonical).value();
}

InstallationValidation validate_markers(const fs::path& folder, std::span<const InstallMarker> markers,
                                        std::size_t supporting_for_valid, const MarkerVerdicts& verdicts) {
    InstallationValidation validation;
    std::size_t required = 0;
    std::size_t supporting = 0;
    for (const auto& marker : markers) {
        fs::path path = folder / fs::path(marker.name);
        // The kind must match too: a folder where a file is expected counts as missing.
        bool found = marker.folder ? is_folder(path) : is_plain_file(path);
        (found ? validation.markers_found : validation.markers_missing).emplace_back(marker.name);
        if (found) ++(marker.required ? required : supporting);
    }
    auto required_total = static_cast<std::size_t>(
        std::count_if(markers.begin(), markers.end(), [](const InstallMarker& marker) { return marker.required; }));
    // With two required markers and supporting_for_valid at 1, finding 2 and 1 is valid, 2 and 0
    // or 1 and 3 is incomplete, and 0 and 3 is invalid. If the list has no required markers, the
    // supporting ones alone decide between valid and invalid.
    if (required == required_total && supporting >= supporting_for_valid) {
        validation.state = ValidationState::kValid;
        validation.diagnostics = {verdicts.valid};
    } else if (required == 0) {
        validation.state = ValidationState::kInvalid;
        validation.diagnostics = {verdicts.invalid};
    } else {
        validation.state = ValidationState::kIncomplete;
        validation.diagnostics = {verdicts.incomplete};
    }
    return validation;
}

std::optional<std::string> first_signal(const std::vector<VersionSignal>& signals, std::string_view kind) {
    for (const auto& signal : signals) {
        if (signal.kind == kind) return signal.value;
    }
    return std::nullopt;
}

std::vector<std::string> display_paths(const std::vector<fs::path>& paths) {
    std::vector<std::string> out;
    out.reserve(paths.size());
    for (const auto& path : paths) out.push_back(display_path(path));
    return out;
}

// By lower-cased name, then by module file name, both byte by byte; stable.
void sort_mods(std::vector<InstalledMod>& mods) {
    std::vector<std::pair<std::string, InstalledMod>> keyed;
    keyed.reserve(mods.size());
    // The key is made once per mod, not in the comparisons. std::move is only a cast here: the
    // record moves inside emplace_back, after display_name has been read.
    for (auto& mod : mods) keyed.emplace_back(to_lower_unicode(mod.display_name), std::move(mod));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second.module_filename < b.second.module_filename;
    });
    // The old elements have been moved from, so they are dropped before the sorted ones go back
    // in.
    mods.clear();
    for (auto& [key, mod] : keyed) mods.push_back(std::move(mod));
}

}  // namespace tallowbox
