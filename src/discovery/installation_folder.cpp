#include "discovery/installation_folder.h"

#include <algorithm>

#include "core/command_error.h"
#include "core/files/fs_error.h"
#include "discovery/folder_probe.h"

namespace tallowbox {

namespace fs = std::filesystem;

Result<fs::path> resolve_selected_folder(const fs::path& path) {
    auto canonical = canonical_path(path);
    if (!canonical) {
        switch (classify_fs_error(canonical.error())) {
            case FsErrorKind::kNotFound:
                return command_error("INSTALLATION_NOT_FOUND", "The selected folder no longer exists.");
            case FsErrorKind::kPermissionDenied:
                return command_error("PERMISSION_FAILURE", "Tallowbox cannot read the selected folder.");
            case FsErrorKind::kOther:
                return command_error("FILE_UNREADABLE", "The selected folder could not be inspected.");
        }
    }
    if (!is_existing_folder(*canonical)) {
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
        bool found = marker.folder ? is_existing_folder(path) : is_existing_file(path);
        (found ? validation.markers_found : validation.markers_missing).emplace_back(marker.name);
        if (found) ++(marker.required ? required : supporting);
    }
    auto required_total = static_cast<std::size_t>(
        std::count_if(markers.begin(), markers.end(), [](const InstallMarker& marker) { return marker.required; }));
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

}  // namespace tallowbox
