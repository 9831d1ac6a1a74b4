#include "valheim/profiles/profile_delete.h"

#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/new_names.h"
#include "core/files/unsynced_change.h"
#include "core/text/folder_name_id.h"
#include "valheim/session/session_status.h"

namespace tallowbox::valheim {
namespace {

constexpr ErrorText kProfileUndeletable{
    "PROFILE_DELETE",
    "Tallowbox could not delete this profile folder. Close any programs using those files, then try again."};

}  // namespace

Result<bool> delete_profile_folder(const std::filesystem::path& profiles_dir, std::string_view profile_id) {
    auto profile = profile_folder(profiles_dir, profile_id);
    if (!profile) return std::move(profile).error();
    const std::filesystem::path& workspace = *profile;
    if (!status_readable(workspace)) return false;
    if (!is_folder(workspace)) {
        return command_error("PROFILE_DELETE", "This profile path is not a folder and cannot be deleted safely.");
    }
    // The workspace leaves its place in one step, into a private folder beside those a workspace's
    // replacement is built in, and only then goes file by file: a kill leaves the profile whole or
    // gone, never a runtime that looks ready without its plugins or configuration. What a kill or
    // a failed removal leaves there, start-up sweeps.
    const auto above = profiles_dir.has_parent_path() ? profiles_dir.parent_path() : profiles_dir;
    auto holder = create_temporary_folder(above);
    if (!holder) return command_error(kProfileUndeletable);
    TemporaryGuard removal(*holder);
    if (!rename_path(workspace, *holder / workspace.filename())) return command_error(kProfileUndeletable);
    // Gone from the disk too before the answer: a power cut would bring the profile back. Until then
    // it stays whole in the private folder, for the start-up sweep, never half removed under its name.
    if (auto synced = sync_folder(profiles_dir); !synced) {
        removal.keep();
        return command_error("PROFILE_DELETE", unsynced_change_text(profiles_dir, synced.error()));
    }
    return true;
}

Result<bool> delete_valheim_profile(const std::filesystem::path& profiles_dir, ValheimSessionSlot& session_slot,
                                    const std::string& profile_id) {
    auto id = validate_profile_id(profile_id);
    if (!id) return std::move(id).error();
    auto live = valheim_session_live(session_slot, *id);
    if (!live) return std::move(live).error();
    if (*live)
        return command_error("PROFILE_RUNNING", "Exit the live Valheim session for this profile before deleting it.");
    return delete_profile_folder(profiles_dir, *id);
}

}  // namespace tallowbox::valheim
