#include "kenshi/play/play_preparation.h"

#include <algorithm>

#include "core/display_path.h"
#include "core/files/changed_meanwhile.h"
#include "kenshi/data_folder_hint.h"
#include "core/files/file_handle.h"
#include "core/files/entry_identity.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/files/interrupted_replace.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/new_names.h"
#include "core/files/read_limited.h"
#include "core/files/replace_together.h"
#include "core/files/unsynced_change.h"
#include "core/logging.h"
#include "core/time_text.h"
#include "json/json.h"
#include "kenshi/game_layout.h"
#include "kenshi/kenshi_log.h"
#include "kenshi/play/interrupted_plays.h"
#include "kenshi/play/last_applied.h"
#include "kenshi/play/plugin_list.h"
#include "kenshi/profiles/profile_mods_cfg.h"
#include "kenshi/profiles/profile_order_change.h"
#include "platform/services.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

// Plays within one second are rare; this many is already a runaway.
constexpr int kMaxPlaysPerSecond = 100;

// `folder`: the backups folder.
CommandError backup_folder_failure(const fs::path& folder, const std::error_code& error) {
    return command_error("BACKUP_FAILED", "Tallowbox could not create a backup folder before changing Kenshi. " +
                                              data_folder_hint(folder, error) + " Then try Play again.");
}

CommandError backup_file_failure(const fs::path& backup_folder, const std::error_code& error) {
    return command_error("BACKUP_FAILED", "Tallowbox could not back up Kenshi config before changing it. " +
                                              data_folder_hint(backup_folder, error) + " Then try Play again.");
}

CommandError profile_without_mods_cfg() {
    return command_error("PROFILE_READ",
                         "This profile does not own a mods.cfg yet. Add mods, install a pack, or Play once to seed "
                         "it.");
}

CommandError data_folder_failure(const fs::path& installation_path, const std::error_code& error) {
    if (disk_full(error)) {
        return command_error("CONFIG_WRITE", "Tallowbox could not create the Kenshi data folder. " +
                                                 no_space_left(installation_path) + " Then try Play again.");
    }
    return command_error("CONFIG_WRITE",
                         "Tallowbox could not create the Kenshi data folder. Confirm the install is writable.");
}

CommandError live_mods_cfg_failure(const fs::path& installation_path, const std::error_code& error) {
    if (disk_full(error)) {
        return command_error("CONFIG_WRITE", "Tallowbox could not update data/mods.cfg. " +
                                                 no_space_left(installation_path) + " Then try Play again.");
    }
    if (classify_fs_error(error) == FsErrorKind::kPermissionDenied) {
        return command_error("PERMISSION_FAILURE",
                             "Tallowbox does not have permission to update data/mods.cfg. Close Kenshi and try Play "
                             "again.");
    }
    return command_error("CONFIG_WRITE",
                         "Tallowbox could not update data/mods.cfg. Confirm the Kenshi install is writable, then try "
                         "Play again.");
}

CommandError earlier_switch_not_put_back() {
    return command_error("CONFIG_WRITE",
                         "Tallowbox could not put back the Kenshi files of an earlier Play that was interrupted, and "
                         "changed nothing. Confirm the Kenshi install and the Tallowbox data folder are writable, then "
                         "try Play again.");
}

CommandError record_failure(const fs::path& backups_dir, const std::error_code& error) {
    return command_error(
        "STATE_WRITE", "Tallowbox could not save the last Kenshi Play record. " + data_folder_hint(backups_dir, error));
}

// Copies `source` to `target` when it is a file: under a temporary name beside it, synced, then
// renamed and the rename synced, so `target` holds the whole file or nothing.
Result<void, std::error_code> copy_into_backup(const fs::path& source, const fs::path& target) {
    if (!is_plain_file(source)) return {};
    return copy_file_replacing(source, target, true);
}

// A failure once the backup is made says what became of the game folder.
CommandError telling_the_game_folder(CommandError error, bool game_folder_as_before) {
    error.message += game_folder_as_before
                         ? " Kenshi's game folder was left as it was."
                         : " Kenshi's game folder could not be put back as it was; this Play's backup folder holds "
                           "its earlier files.";
    return error;
}

// The game's two files copied into a private folder of the backups folder and synced: the backup
// before it takes its stamp name (publish_play_backup), so a stamp folder always holds the whole
// backup, and a kill or a full disk during the copies leaves only the private folder, for the
// start-up sweep. The caller removes the folder when the Play goes no further.
Result<fs::path> fill_play_backup(const fs::path& backups_dir, const fs::path& installation_path) {
    if (auto made = create_folders(backups_dir); !made) return backup_folder_failure(backups_dir, made.error());
    auto holder = create_temporary_folder(backups_dir);
    if (!holder) return backup_folder_failure(backups_dir, holder.error());
    TemporaryGuard guard(*holder);
    // The messages name the backups folder: the private folder is gone once the answer is read.
    if (auto copied = copy_into_backup(plugin_list(installation_path), *holder / "Plugins_x64.cfg"); !copied) {
        return backup_file_failure(backups_dir, copied.error());
    }
    fs::path live = live_mods_cfg(installation_path);
    if (is_plain_file(live)) {
        if (auto made = create_folders(*holder / "data"); !made) {
            return backup_folder_failure(backups_dir, made.error());
        }
        if (auto copied = copy_into_backup(live, *holder / "data" / "mods.cfg"); !copied) {
            return backup_file_failure(backups_dir, copied.error());
        }
    }
    guard.keep();
    return std::move(holder).value();
}

// Gives the filled backup its stamp, once the switch journal names it by its identity, under each name
// before it takes that name: until the switch is carried out, a Play that goes no further (a failure,
// or a kill and the next start) takes it away again where the journal names it, and only there (on a
// drive that tells folders by their content, an earlier Play's backup of the same second may pass for
// it), so a backup of a Play that never happened never stays. Answers the backup as the journal names
// it.
Result<MadeFolder> publish_play_backup(const fs::path& backups_dir, const fs::path& journal, const MadeFolder& filled) {
    if (auto recorded = record_made_folders({filled}, journal); !recorded) {
        return record_failure(backups_dir, recorded.error());
    }
    std::string stamp = format_utc(platform::clock().now(), "%Y%m%dT%H%M%SZ");
    auto published = publish_stamped_folder(filled.path, backups_dir, stamp, kMaxPlaysPerSecond,
                                            [&](const fs::path& name) {
                                                return record_made_folders({{name, filled.id}}, journal);
                                            });
    if (!published) {
        (void)put_back_interrupted_replace(journal);
        return backup_folder_failure(backups_dir, published.error());
    }
    // On the disk before the game folder changes: it is the way back.
    if (auto synced = sync_folder(backups_dir); !synced) {
        (void)put_back_interrupted_replace(journal);
        return backup_folder_failure(backups_dir, synced.error());
    }
    return MadeFolder{std::move(published).value(), filled.id};
}

}  // namespace

Result<void> write_live_mods_cfg(const fs::path& installation_path, const fs::path& profile_mods_cfg) {
    if (!is_plain_file(profile_mods_cfg)) return profile_without_mods_cfg();
    fs::path live = live_mods_cfg(installation_path);
    if (auto made = create_folders(live.parent_path()); !made)
        return data_folder_failure(installation_path, made.error());
    // Whole or not at all: the game reads whatever stands under the name.
    if (auto copied = copy_file_replacing(profile_mods_cfg, live, true); !copied) {
        return live_mods_cfg_failure(installation_path, copied.error());
    }
    return {};
}

Result<KenshiPlayPreparation> apply_kenshi_profile_for_play(const fs::path& installation_path,
                                                            const fs::path& backups_dir, const fs::path& profiles_dir,
                                                            const std::string& profile_id,
                                                            const std::string& profile_name, bool enable_re_kenshi) {
    auto profile_mods_cfg = profile_mods_cfg_path(profiles_dir, profile_id);
    if (!profile_mods_cfg) return std::move(profile_mods_cfg).error();
    // A change of the profile's own order that a kill or a failing disk left is ended before Play reads it.
    settle_profile_order_changes(*profile_mods_cfg);
    // A Play killed while replacing the game's plug-in list or load order left its temporary file
    // beside them; only Play writes there, and one Play at a time. The kept old files of a switch
    // not yet put back go back first, here too when the game folder was renamed since: the sweep
    // would take them, and this Play's journal would take the place of the one that names them. One
    // that cannot be put back yet stops this Play, where it has files in this Play's folders.
    const auto journal = kenshi_play_switch_journal(backups_dir);
    const fs::path installations[] = {installation_path};
    (void)put_back_interrupted_play(backups_dir, installations);
    const fs::path game_folders[] = {plugin_list(installation_path).parent_path(),
                                     live_mods_cfg(installation_path).parent_path()};
    auto named = [&](const fs::path& folder) { return interrupted_play_names(backups_dir, folder); };
    if (stands_at(journal) || named(backups_dir) || std::ranges::any_of(game_folders, named)) {
        return earlier_switch_not_put_back();
    }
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

    // Everything that takes room on the disk comes first: the backup, the profile's own mods.cfg,
    // the new game files and the record, each written beside its place. Only renames change the
    // game folder, and a failure among them puts it back, so a full disk never leaves it half
    // switched or switched without a record.
    auto filled = fill_play_backup(backups_dir, installation_path);
    if (!filled) return std::move(filled).error();
    // A Play that changes nothing keeps no backup of it.
    TemporaryGuard filled_guard(*filled);
    auto unchanged = [](CommandError error) { return telling_the_game_folder(std::move(error), true); };

    auto seeded = ensure_profile_mods_cfg_file(*profile_mods_cfg, installation_path);
    if (!seeded) return unchanged(std::move(seeded).error());
    preparation.mods_cfg_seeded = *seeded;
    // Read once: the load order written into the game is the one counted in the record, even when
    // the profile's file changes meanwhile.
    auto applied = read_profile_mods_cfg_file(profile_id, *profile_mods_cfg);
    if (!applied) return unchanged(std::move(applied).error());
    if (!applied->exists) return unchanged(profile_without_mods_cfg());

    const fs::path live = live_mods_cfg(installation_path);
    if (auto made = create_folders(live.parent_path()); !made) {
        return unchanged(data_folder_failure(installation_path, made.error()));
    }
    auto plugins = plugin_list_change(plugin_list(installation_path), enable_re_kenshi);
    if (!plugins) return unchanged(std::move(plugins).error());

    auto filled_id = entry_identity(*filled);
    if (!filled_id || !*filled_id) {
        const auto error = filled_id ? std::make_error_code(std::errc::no_such_file_or_directory) : filled_id.error();
        return unchanged(backup_folder_failure(backups_dir, error));
    }
    auto made = publish_play_backup(backups_dir, journal, MadeFolder{*filled, **filled_id});
    if (!made) return unchanged(std::move(made).error());
    // From here the switch journal takes the backup away when the Play goes no further.
    filled_guard.keep();
    const auto& backup = made->path;
    preparation.backup_path = display_path(backup);

    LastAppliedProfile record{profile_id,
                              profile_name,
                              enable_re_kenshi,
                              rfc3339_offset_utc(platform::clock().now()),
                              preparation.backup_path,
                              display_path(installation_path),
                              applied->entry_count};
    // The backup holds what each change replaces, also a file the player saved after it was made.
    std::vector<FileChange> changes{{live, std::move(applied->text), backup / "data" / "mods.cfg"}};
    if (*plugins) {
        changes.push_back({plugin_list(installation_path), std::move(**plugins), backup / "Plugins_x64.cfg"});
    }
    changes.push_back({last_applied_file(backups_dir), json::write_pretty(record)});
    auto replaced = replace_files_together(changes, journal, {*made});
    if (!replaced) {
        const auto& failure = replaced.error();
        // Switched, but the journal's folder could not be waited for: a power cut may still switch back.
        if (failure.step == ReplaceTogetherStep::kStands) {
            return command_error("CONFIG_WRITE", unsynced_change_text(journal.parent_path(), failure.error));
        }
        const fs::path& failed = changes[failure.index].target;
        CommandError error = is_changed_meanwhile(failure.error)
                                 ? command_error("CONFIG_CHANGED",
                                                 display_path(failed) +
                                                     " changed outside Tallowbox while Play was switching the game "
                                                     "to the profile. Try Play again.")
                             : failure.step == ReplaceTogetherStep::kJournal
                                 ? record_failure(backups_dir, failure.error)
                             : failure.step == ReplaceTogetherStep::kKeepReplaced
                                 ? backup_file_failure(backups_dir, failure.error)
                             : failed == live ? live_mods_cfg_failure(installation_path, failure.error)
                             : failed == plugin_list(installation_path)
                                 ? plugin_list_write_failure(failed, failure.error)
                                 : record_failure(backups_dir, failure.error);
        return telling_the_game_folder(std::move(error), failure.restored);
    }
    for (auto index : replaced->kept_anew) {
        const auto& change = changes[index];
        log::warn(kKenshiLog, display_path(change.target) +
                                  " was saved by another program while Play switched the game to the profile; the "
                                  "text Play replaced is kept in " +
                                  display_path(change.keep_replaced_in) + ".");
    }
    preparation.mods_cfg_applied = true;
    return preparation;
}

}  // namespace tallowbox::kenshi
