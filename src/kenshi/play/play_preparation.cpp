#include "kenshi/play/play_preparation.h"

#include "core/display_path.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/new_names.h"
#include "core/time_text.h"
#include "kenshi/game_layout.h"
#include "kenshi/play/last_applied.h"
#include "kenshi/play/plugin_list.h"
#include "kenshi/profiles/profile_mods_cfg.h"
#include "platform/services.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

// Plays within one second are rare; this many is already a runaway.
constexpr int kMaxPlaysPerSecond = 100;

CommandError backup_folder_failure() {
    return command_error("BACKUP_FAILED",
                         "Tallowbox could not create a backup folder before changing Kenshi. Check AppData "
                         "permissions, then try Play again.");
}

CommandError backup_file_failure() {
    return command_error("BACKUP_FAILED",
                         "Tallowbox could not back up Kenshi config before changing it. Check AppData permissions, "
                         "then try Play again.");
}

}  // namespace

Result<fs::path> create_backup_folder(const fs::path& backups_dir) {
    std::string stamp = format_utc(platform::clock().now(), "%Y%m%dT%H%M%SZ");
    auto folder = create_stamped_folder(backups_dir, stamp, kMaxPlaysPerSecond);
    if (!folder) return backup_folder_failure();
    return std::move(folder).value();
}

Result<void> backup_kenshi_config(const fs::path& source, const fs::path& target) {
    if (!is_plain_file(source)) return {};
    // The backup takes its name only once whole and synced: a kill or a full disk during the copy
    // leaves a temporary file (swept at start-up), never a cut file that a restore would put back
    // into the game.
    if (!copy_file_whole(source, target, true)) return backup_file_failure();
    sync_folder(target.parent_path());
    return {};
}

Result<void> write_live_mods_cfg(const fs::path& installation_path, const fs::path& profile_mods_cfg) {
    if (!is_plain_file(profile_mods_cfg)) {
        return command_error("PROFILE_READ",
                             "This profile does not own a mods.cfg yet. Add mods, install a pack, or Play once to "
                             "seed it.");
    }
    fs::path live = live_mods_cfg(installation_path);
    if (!create_folders(live.parent_path())) {
        return command_error("CONFIG_WRITE",
                             "Tallowbox could not create the Kenshi data folder. Confirm the install is writable.");
    }
    if (auto copied = copy_file_replacing(profile_mods_cfg, live); !copied) {
        if (classify_fs_error(copied.error()) == FsErrorKind::kPermissionDenied) {
            return command_error("PERMISSION_FAILURE",
                                 "Tallowbox does not have permission to update data/mods.cfg. Close Kenshi and try "
                                 "Play again.");
        }
        return command_error("CONFIG_WRITE",
                             "Tallowbox could not update data/mods.cfg. Confirm the Kenshi install is writable, then "
                             "try Play again.");
    }
    return {};
}

Result<KenshiPlayPreparation> apply_kenshi_profile_for_play(const fs::path& installation_path,
                                                            const fs::path& backups_dir, const fs::path& profiles_dir,
                                                            const std::string& profile_id,
                                                            const std::string& profile_name, bool enable_re_kenshi) {
    if (!is_plain_file(game_executable(installation_path))) {
        return command_error(kNotAKenshiFolder);
    }
    auto profile_mods_cfg = profile_mods_cfg_path(profiles_dir, profile_id);
    if (!profile_mods_cfg) return std::move(profile_mods_cfg).error();
    // A Play killed while replacing the game's plug-in list or load order left its temporary file
    // beside them; only Play writes there, and one Play at a time.
    const fs::path game_folders[] = {plugin_list(installation_path).parent_path(),
                                     live_mods_cfg(installation_path).parent_path()};
    remove_our_leftover_temporaries(game_folders);

    // An unreadable record only loses the "switched profile" hint; command_error has logged it.
    auto previous_read = read_last_applied_record(backups_dir);
    std::optional<LastAppliedProfile> previous = previous_read ? std::move(previous_read).value() : std::nullopt;

    KenshiPlayPreparation preparation;
    preparation.profile_mods_cfg_path = display_path(*profile_mods_cfg);
    if (previous) {
        preparation.previous_profile_id = previous->profile_id;
        preparation.previous_profile_name = previous->profile_name;
        preparation.switched_from_other_profile = previous->profile_id != profile_id;
    }

    auto backup = create_backup_folder(backups_dir);
    if (!backup) return std::move(backup).error();
    preparation.backup_path = display_path(*backup);
    if (auto saved = backup_kenshi_config(plugin_list(installation_path), *backup / "Plugins_x64.cfg"); !saved) {
        return std::move(saved).error();
    }
    fs::path live = live_mods_cfg(installation_path);
    if (is_plain_file(live)) {
        if (!create_folders(*backup / "data")) return backup_folder_failure();
        if (auto saved = backup_kenshi_config(live, *backup / "data" / "mods.cfg"); !saved) {
            return std::move(saved).error();
        }
    }

    auto seeded = ensure_profile_mods_cfg(profiles_dir, profile_id, installation_path);
    if (!seeded) return std::move(seeded).error();
    preparation.mods_cfg_seeded = *seeded;
    if (auto written = write_live_mods_cfg(installation_path, *profile_mods_cfg); !written) {
        return std::move(written).error();
    }
    preparation.mods_cfg_applied = true;
    if (auto synced = sync_re_kenshi_plugin_line(plugin_list(installation_path), enable_re_kenshi); !synced) {
        return std::move(synced).error();
    }
    auto applied = read_kenshi_profile_mods_cfg(profiles_dir, profile_id);
    if (!applied) return std::move(applied).error();

    LastAppliedProfile record{profile_id,
                              profile_name,
                              enable_re_kenshi,
                              rfc3339_offset_utc(platform::clock().now()),
                              preparation.backup_path,
                              display_path(installation_path),
                              applied->entry_count};
    if (auto recorded = write_last_applied_record(backups_dir, record); !recorded) return std::move(recorded).error();
    return preparation;
}

}  // namespace tallowbox::kenshi
