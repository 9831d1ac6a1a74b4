#include "kenshi/kenshi_commands.h"

#include "kenshi/session/kenshi_session.h"
#include "kenshi/kenshi_slots.h"
#include "kenshi/kenshi_storage.h"
#include "kenshi/mods/mod_folder_install.h"
#include "kenshi/mods/mod_swap.h"
#include "kenshi/mods/mods_change.h"
#include "kenshi/mods/mods_change_journal.h"
#include "kenshi/mods/pack_apply.h"
#include "kenshi/profiles/profile_mods_cfg.h"
#include "kenshi/mods/shared_install_status.h"
#include "kenshi/play/interrupted_plays.h"
#include "kenshi/snapshots/snapshots.h"

namespace tallowbox {
namespace {

// Each body takes its folders from the storage and hands the work to its module.
using namespace kenshi;

// A change a kill interrupted while its mods folder was away (a Steam library on a drive not
// mounted at the start, a game folder moved since), or that failed and could not be put back, is
// settled here, where that folder is now, before the next command that holds its slot; so is the
// switch of a Play that waits for its game folder.
void settle_interrupted_replaces(const KenshiStorage& storage, const std::string& installation_path) {
    const auto mods_folder = std::filesystem::path(installation_path) / "mods";
    (void)finish_interrupted_mod_swaps_in(kenshi_mod_swaps_dir(storage.backups_dir), mods_folder);
    (void)finish_interrupted_mod_changes_in(kenshi_mod_changes_dir(storage.backups_dir), mods_folder);
    put_back_waiting_plays(storage.backups_dir, installation_path);
}

Result<KenshiProfileModsCfg> read_mods_cfg_command(KenshiStorage& storage, const std::string& profile_id) {
    return read_kenshi_profile_mods_cfg(storage.profiles_dir, profile_id);
}

Result<KenshiProfileModsCfg> sync_mods_cfg_command(KenshiStorage& storage, const std::string& profile_id,
                                                   const std::string& installation_path) {
    settle_interrupted_replaces(storage, installation_path);
    return sync_profile_mods_cfg(storage.profiles_dir, profile_id, installation_path);
}

Result<KenshiModsAppendResult> append_mods_command(KenshiStorage& storage, const std::string& profile_id,
                                                   const std::string& installation_path,
                                                   const std::vector<std::string>& modules) {
    settle_interrupted_replaces(storage, installation_path);
    return append_profile_modules(storage.profiles_dir, profile_id, installation_path, modules);
}

Result<KenshiProfileModsCfg> set_load_order_command(KenshiStorage& storage, const std::string& profile_id,
                                                    const std::vector<std::string>& modules) {
    return replace_profile_load_order(storage.profiles_dir, profile_id, modules);
}

Result<KenshiModFolderInstallResult> install_mod_folder_command(KenshiStorage& storage, const std::string& profile_id,
                                                                const std::string& installation_path,
                                                                const std::string& source_folder) {
    settle_interrupted_replaces(storage, installation_path);
    return install_kenshi_mod_folder(storage.profiles_dir, storage.backups_dir, profile_id, installation_path,
                                     source_folder);
}

Result<KenshiPackApplyResult> apply_pack_folder_command(KenshiStorage& storage, const std::string& profile_id,
                                                        const std::string& installation_path,
                                                        const std::string& pack_folder) {
    settle_interrupted_replaces(storage, installation_path);
    return apply_kenshi_pack_folder(storage.profiles_dir, storage.backups_dir, profile_id, installation_path,
                                    pack_folder);
}

Result<KenshiSharedInstallStatus> shared_install_status_command(KenshiStorage& storage,
                                                                const std::string& installation_path,
                                                                const std::string& profile_id) {
    return read_kenshi_shared_install_status(storage.backups_dir, storage.profiles_dir, installation_path, profile_id);
}

// The wait for the game holds none of Play's slots: the session slot keeps the launch's mark, so
// no other Play changes the game folder meanwhile, and everything else runs.
Result<ipc::RestWithoutSlots<KenshiLaunchResult>> launch_command(KenshiStorage& storage,
                                                                 const std::string& installation_path,
                                                                 const std::string& profile_id,
                                                                 const std::string& profile_name,
                                                                 bool enable_re_kenshi) {
    settle_interrupted_replaces(storage, installation_path);
    auto launch = start_kenshi_launch(storage.session_slot, storage.backups_dir, storage.profiles_dir,
                                      installation_path, profile_id, profile_name, enable_re_kenshi);
    if (!launch) return std::move(launch).error();
    return ipc::RestWithoutSlots<KenshiLaunchResult>{
        [&session_slot = storage.session_slot, launch = std::move(launch).value()] {
            return wait_for_kenshi_game(session_slot, launch);
        }};
}

Result<KenshiSessionStatus> session_status_command(KenshiStorage& storage) {
    return kenshi_session_status(storage.session_slot);
}

Result<KenshiSnapshot> capture_snapshot_command(KenshiStorage& storage, const std::string& path) {
    return capture_kenshi_snapshot(storage.snapshots_dir, path);
}

Result<std::vector<SnapshotSummary>> list_snapshots_command(KenshiStorage& storage) {
    return list_kenshi_snapshots(storage.snapshots_dir);
}

Result<KenshiSnapshot> load_snapshot_command(KenshiStorage& storage, const std::string& id) {
    return load_kenshi_snapshot(storage.snapshots_dir, id);
}

}  // namespace

std::vector<ipc::CommandRow> kenshi_commands() {
    // Whatever writes a profile's mods.cfg queues on the profile's slot; whatever also reads or
    // writes the game folder (its live mods.cfg seeds a profile's), on the installation's after it,
    // then on its mods folder's, which another installation may share through a link: both are
    // named on a worker as the folder's links are resolved.
    auto profile = [](ipc::CommandRow row) { return ipc::waits_as(&profile_slots, std::move(row)); };
    auto profile_and_game = [](ipc::CommandRow row) {
        return ipc::waits_as(&profile_and_spelling_slots, &installation_slots, std::move(row));
    };
    return {
        ipc::sync_command<&read_mods_cfg_command>("read_kenshi_profile_mods_cfg", {"profileId"}),
        profile_and_game(ipc::sync_command<&sync_mods_cfg_command>("sync_kenshi_profile_mods_cfg",
                                                                   {"profileId", "installationPath"})),
        profile_and_game(ipc::sync_command<&append_mods_command>("append_kenshi_profile_mods",
                                                                 {"profileId", "installationPath", "modules"})),
        profile(ipc::sync_command<&set_load_order_command>("set_kenshi_profile_load_order", {"profileId", "modules"})),
        profile_and_game(ipc::sync_command<&install_mod_folder_command>(
            "install_kenshi_mod_folder", {"profileId", "installationPath", "sourceFolder"})),
        profile_and_game(ipc::sync_command<&apply_pack_folder_command>(
            "apply_kenshi_pack_folder", {"profileId", "installationPath", "packFolder"})),
        ipc::sync_command<&shared_install_status_command>("read_kenshi_shared_install_status",
                                                          {"installationPath", "profileId"}),
        ipc::waits_as(&profile_and_spelling_slots, &installation_and_session_slots,
                      ipc::sync_command<&launch_command>(
                          "launch_kenshi", {"installationPath", "profileId", "profileName", "enableReKenshi"})),
        ipc::waits_for(kKenshiSessionSlot, ipc::sync_command<&session_status_command>("kenshi_session_status")),
        ipc::sync_command<&capture_snapshot_command>("capture_kenshi_snapshot", {"path"}),
        ipc::sync_command<&list_snapshots_command>("list_kenshi_snapshots"),
        ipc::sync_command<&load_snapshot_command>("load_kenshi_snapshot", {"id"}),
    };
}

}  // namespace tallowbox
