/*
 * Settles what interrupted profile changes left behind, for one workspace or for all under a
 * folder, and words the error when a change fails. Both settling functions look in the places
 * holder_folders lists, so a new place for holders belongs there.
 */
#include "valheim/profile_recorded_changes.h"

#include <string>
#include <vector>

#include "core/display_path.h"
#include "core/files/changed_meanwhile.h"
#include "core/files/file_steps.h"
#include "core/files/unsynced_change.h"
#include "valheim/valheim_log.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

// Starts with a space because it is appended to a finished message.
constexpr std::string_view kIncomplete =
    " Tallowbox could not put the profile back as it was either, so it is incomplete until Tallowbox starts "
    "again and puts it back.";

std::vector<fs::path> holder_folders(const fs::path& workspace) { return {workspace, workspace / "BepInEx"}; }

}  // namespace

void settle_earlier_profile_changes(const fs::path& workspace) {
    (void)settle_recorded_changes(holder_folders(workspace), std::nullopt, kValheimLog);
}

std::size_t settle_interrupted_profile_changes(const fs::path& profiles_dir, fs::file_time_type started) {
    std::vector<fs::path> folders;
    auto entries = list_folder(profiles_dir);
    if (!entries) return 0;
    for (const auto& entry : *entries) {
        std::error_code look;
        // symlink_status does not follow links, so a link to a folder is passed over, as is an
        // entry whose status cannot be read.
        if (fs::symlink_status(entry.path, look).type() != fs::file_type::directory) continue;
        for (auto& folder : holder_folders(entry.path)) folders.push_back(std::move(folder));
    }
    return settle_recorded_changes(folders, started, kValheimLog);
}

CommandError profile_change_failed(const RecordedChangeFailure& failure, const ReplaceFailure& failed) {
    const bool stands = is_unsynced_change(failure.error);
    // Needs `ended` as well: a change that was not ended must not claim the profile was left as it
    // was, so it falls through to the general answer.
    if (is_changed_meanwhile(failure.error) && failure.ended) {
        return command_error("CONFIG_CHANGED", display_path(failure.at) +
                                                   " changed outside Tallowbox while it was being replaced, so "
                                                   "Tallowbox left the profile as it was. Try again.");
    }
    auto error = failed(failure.error);
    if (!failure.ended && !stands) error.message += kIncomplete;
    return error;
}

}  // namespace tallowbox::valheim
