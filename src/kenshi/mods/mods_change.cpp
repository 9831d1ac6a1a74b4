#include "kenshi/mods/mods_change.h"

#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "core/display_path.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/new_names.h"
#include "core/ids.h"
#include "core/logging.h"
#include "kenshi/data_folder_hint.h"
#include "kenshi/kenshi_log.h"
#include "kenshi/mods/mod_backups.h"
#include "kenshi/mods/mods_change_journal.h"
#include "kenshi/mods/mods_folder_guard.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

constexpr ErrorText kModsFolderUncreatable{
    "MOD_WRITE", "Tallowbox could not create the Kenshi mods folder. Confirm the install is writable."};
constexpr int kChangeTokenAttempts = 16;

// The records of the changes under way in this process: settling before a command leaves them be.
struct RunningChanges {
    std::mutex lock;
    std::set<fs::path> records;
};

RunningChanges& running_changes() {
    static RunningChanges running;
    return running;
}

bool running_now(const fs::path& record) {
    auto& changes = running_changes();
    std::lock_guard lock(changes.lock);
    return changes.records.contains(record);
}

// Marks a record as this process's own from before it is written until the change has ended.
class RunningMark {
public:
    explicit RunningMark(fs::path record) : record_(std::move(record)) {
        auto& changes = running_changes();
        std::lock_guard lock(changes.lock);
        changes.records.insert(record_);
    }
    ~RunningMark() {
        auto& changes = running_changes();
        std::lock_guard lock(changes.lock);
        changes.records.erase(record_);
    }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

private:
    fs::path record_;
};

CommandError unrecordable(const fs::path& changes_dir, const std::error_code& error) {
    return command_error("MOD_WRITE", "Tallowbox could not record the change before making it, and changed nothing. " +
                                          data_folder_cause(changes_dir, error));
}

CommandError profile_unwritable(const fs::path& mods_cfg, const std::error_code& error) {
    return command_error("PROFILE_WRITE", "Tallowbox could not update this profile mods.cfg. " +
                                              data_folder_hint(mods_cfg.parent_path(), error));
}

fs::path profile_file_named(const JournalProfileFile& profile, const std::string& name) {
    return profile.path.parent_path() / name;
}

// The profile's old file under a second name beside it until the change ends: a link where the
// file system makes one (no room taken), else a copy.
Result<fs::path, std::error_code> keep_old_profile_file(const fs::path& mods_cfg) {
    if (auto linked = link_to_temporary_file(mods_cfg, mods_cfg.parent_path())) return *linked;
    return copy_to_temporary_file(mods_cfg, mods_cfg.parent_path());
}

// The new order written and synced beside the profile's file, the profile folder made first.
Result<fs::path> write_new_profile_file(const fs::path& mods_cfg, std::string_view text) {
    if (auto made = create_folders(mods_cfg.parent_path()); !made) {
        return command_error("PROFILE_WRITE", "Tallowbox could not create the Kenshi profile folder for mods.cfg. " +
                                                  data_folder_hint(mods_cfg.parent_path(), made.error()));
    }
    auto file = create_temporary_file(mods_cfg.parent_path());
    if (!file) return profile_unwritable(mods_cfg, file.error());
    const auto path = file->path();
    TemporaryGuard guard(path);
    auto written = file->write_all(text);
    if (written) written = file->sync();
    if (written) written = file->close();
    if (!written) return profile_unwritable(mods_cfg, written.error());
    guard.keep();
    return path;
}

// The profile's file as it was before the change, from wherever the change stopped: a new file
// still beside it was never renamed in; one renamed in gives way to the kept old file, or goes when
// there was none.
bool put_back_profile_file(const JournalProfileFile& profile) {
    if (profile.new_name.empty()) return true;
    const auto new_file = profile_file_named(profile, profile.new_name);
    const auto kept = profile.kept_name.empty() ? fs::path() : profile_file_named(profile, profile.kept_name);
    if (stands_at(new_file)) return remove_file(new_file).ok();
    if (!kept.empty() && stands_at(kept)) {
        if (!rename_path(kept, profile.path)) return false;
    } else if (!profile.had_file && !remove_file(profile.path)) {
        return false;
    }
    sync_folder(profile.path.parent_path());
    return true;
}

// Removes the change's temporaries beside the profile's file (a kept old file that was a link to
// the file itself outlives a rename of it over the file).
bool remove_profile_leftovers(const JournalProfileFile& profile) {
    bool removed = true;
    for (const auto* name : {&profile.new_name, &profile.kept_name}) {
        if (!name->empty() && !remove_file(profile_file_named(profile, *name))) removed = false;
    }
    return removed;
}

// Mod `index` as it was before the change, from wherever its renames stopped. Its new copy has
// taken the mod's name when it is neither in its staging folder nor taken out already (and, for a
// replace, while the player's folder still stands aside): it is taken out, and the player's folder
// gets its name back. Whether the mod is as it was.
bool put_back_mod(const ModsChangeJournal& journal, std::size_t index) {
    const auto& mod = journal.mods[index];
    const auto target = journal.mods_folder / mod.name;
    const auto aside = aside_folder(journal, index);
    const auto out = taken_out_folder(journal, index);
    const bool new_copy_in_place = !stands_at(staging_folder(journal, index)) && !stands_at(out) && stands_at(target) &&
                                   (!mod.replaced || stands_at(aside));
    if (new_copy_in_place && !rename_without_replacing(target, out)) return false;
    if (mod.replaced && stands_at(aside)) return rename_without_replacing(aside, target).ok();
    return true;
}

// Removes what the change keeps privately in the mods folder: the new copies (staging or taken
// out), and, with `player_folders`, the folders set aside.
bool remove_mod_leftovers(const ModsChangeJournal& journal, bool player_folders) {
    bool removed = true;
    for (std::size_t i = 0; i < journal.mods.size(); ++i) {
        for (const auto& folder : {staging_folder(journal, i), taken_out_folder(journal, i)}) {
            if (!remove_tree(folder)) removed = false;
        }
        if (player_folders && !remove_tree(aside_folder(journal, i))) removed = false;
    }
    return removed;
}

// The private folders of the change still in the mods folder, for the log.
std::string leftovers_of(const ModsChangeJournal& journal) {
    std::string names;
    for (std::size_t i = 0; i < journal.mods.size(); ++i) {
        for (const auto& folder :
             {staging_folder(journal, i), aside_folder(journal, i), taken_out_folder(journal, i)}) {
            if (!stands_at(folder)) continue;
            names += names.empty() ? "" : ", ";
            names += display_path(folder);
        }
    }
    return names.empty() ? "none" : names;
}

// Undoes a change that had not reached its commit point: the profile's file and the backups at
// once, the mods folder when `mods_here`. Whether everything is as it was before the change.
bool undo_change(ModsChangeJournal& journal, const fs::path& backups_dir, bool mods_here) {
    bool whole = true;
    if (journal.profile && !journal.profile->settled) {
        const bool back = journal.phase != ModsChangePhase::kSwap || put_back_profile_file(*journal.profile);
        if (back && remove_profile_leftovers(*journal.profile)) {
            journal.profile->settled = true;
        } else {
            whole = false;
        }
    }
    // The backups of folders that stay as they were are not backups of anything that happened.
    for (auto& mod : journal.mods) {
        if (!mod.backup) continue;
        discard_mod_backup(backups_dir, *mod.backup);
        mod.backup.reset();
    }
    if (!mods_here) return false;
    if (journal.phase == ModsChangePhase::kSwap) {
        const auto changing = change_mods_folder(journal.mods_folder);
        for (std::size_t i = journal.mods.size(); i-- > 0;) {
            if (!put_back_mod(journal, i)) whole = false;
        }
        sync_folder(journal.mods_folder);
    }
    // What could not be put back stays where it is: it may be the only copy of a version.
    return remove_mod_leftovers(journal, false) && whole;
}

// Ends a change past its commit point: its private leftovers go, the mods folder's when `mods_here`.
bool finish_change(ModsChangeJournal& journal, bool mods_here) {
    bool whole = true;
    if (journal.profile && !journal.profile->settled) {
        if (remove_profile_leftovers(*journal.profile)) {
            journal.profile->settled = true;
        } else {
            whole = false;
        }
    }
    if (!mods_here) return false;
    return remove_mod_leftovers(journal, true) && whole;
}

void remove_record(const fs::path& record) {
    if (remove_file(record)) sync_folder(record.parent_path());
}

// Ends what a record left by a kill (or by a failure that could not be put back) asks, logging what
// came of it. A record whose mods folder is not at its path is kept, with its profile and backups
// parts settled, for when it is; every other is removed, as one that cannot be carried out would
// fail the same way later. Answers whether it was removed.
bool settle_change(const fs::path& record, const fs::path& backups_dir) {
    auto journal = read_mods_change_journal(record);
    if (!journal) {
        log::warn(kKenshiLog, "A mod change record could not be read; it is dropped.");
        remove_record(record);
        return true;
    }
    const auto shown = display_path(journal->mods_folder);
    const bool mods_here = folder_id(journal->mods_folder) == journal->mods_folder_id;
    const bool done = journal->phase == ModsChangePhase::kDone;
    const bool ended = done ? finish_change(*journal, mods_here) : undo_change(*journal, backups_dir, mods_here);
    if (!mods_here) {
        log::info(kKenshiLog, "An interrupted change of the Kenshi mods folder " + shown +
                                  " waits until that folder is there again.");
        (void)write_mods_change_journal(record, *journal);
        return false;
    }
    if (ended) {
        log::info(kKenshiLog, "An interrupted change of the Kenshi mods folder " + shown +
                                  (done ? " was finished: the new versions are in place."
                                        : " was undone: its mod folders and the profile's load order are as they "
                                          "were."));
    } else {
        log::warn(kKenshiLog, "An interrupted change of the Kenshi mods folder " + shown +
                                  " could not be ended; left in the mods folder: " + leftovers_of(*journal) + ".");
    }
    remove_record(record);
    return true;
}

// A new token whose record and private folders are all free.
std::optional<std::string> free_token(const fs::path& changes_dir, ModsChangeJournal& journal) {
    for (int attempt = 0; attempt < kChangeTokenAttempts; ++attempt) {
        journal.token = random_alphanumeric(6);
        bool free = !stands_at(changes_dir / journal.token);
        for (std::size_t i = 0; free && i < journal.mods.size(); ++i) {
            free = !stands_at(staging_folder(journal, i)) && !stands_at(aside_folder(journal, i)) &&
                   !stands_at(taken_out_folder(journal, i));
        }
        if (free) return journal.token;
    }
    return std::nullopt;
}

// The renames that put the mods in place, the mods folder's readers waiting; the first failure
// ends them, and its error is answered.
Result<void> swap_mods_in(const ModsChangeJournal& journal) {
    const auto changing = change_mods_folder(journal.mods_folder);
    for (std::size_t i = 0; i < journal.mods.size(); ++i) {
        const auto target = journal.mods_folder / journal.mods[i].name;
        if (journal.mods[i].replaced) {
            if (auto moved = rename_without_replacing(target, aside_folder(journal, i)); !moved) {
                return map_mod_replace_error(moved.error(), journal.mods_folder);
            }
        }
        // Never over a folder that took the name meanwhile, empty or not: it would be lost.
        if (auto moved = rename_without_replacing(staging_folder(journal, i), target); !moved) {
            return map_mod_replace_error(moved.error(), journal.mods_folder);
        }
    }
    sync_folder(journal.mods_folder);
    return {};
}

// A change under way in this run: its record, and what giving it up takes.
struct ChangeInRun {
    fs::path record;
    fs::path backups_dir;
    ModsChangeJournal journal;

    Result<void> record_now() {
        if (auto written = write_mods_change_journal(record, journal); !written) {
            return unrecordable(record.parent_path(), written.error());
        }
        return {};
    }

    // Undoes the change and answers `error`. What could not be put back keeps its record, so the
    // next command on the installation, or the next start, tries again.
    CommandError given_up(CommandError error) {
        if (undo_change(journal, backups_dir, true)) {
            remove_record(record);
        } else {
            log::warn(kKenshiLog, "A failed change of the Kenshi mods folder " + display_path(journal.mods_folder) +
                                      " could not be wholly put back; it is tried again before the next command "
                                      "there. Left in the mods folder: " +
                                      leftovers_of(journal) + ".");
            (void)record_now();
        }
        return error;
    }
};

Result<std::vector<KenshiInstalledModFolder>> run_change(ChangeInRun& change, const ModsChangeRequest& request) {
    auto& journal = change.journal;
    std::vector<KenshiInstalledModFolder> installed;
    for (const auto& mod : journal.mods) {
        installed.push_back(
            {mod.name, {}, display_path(request.installation_path / "mods" / mod.name), mod.replaced, std::nullopt});
    }
    // Every backup is made before anything the player sees changes: a folder that cannot be backed
    // up refuses the change whole.
    for (std::size_t i = 0; i < journal.mods.size(); ++i) {
        if (!journal.mods[i].replaced) continue;
        auto backup = backup_mod_folder(request.backups_dir, request.profile_id, journal.mods[i].name,
                                        journal.mods_folder / journal.mods[i].name);
        if (!backup) return change.given_up(std::move(backup).error());
        journal.mods[i].backup = backup->stamp_folder;
        installed[i].backup_path = display_path(backup->stamp_folder);
        if (auto recorded = change.record_now(); !recorded) return change.given_up(std::move(recorded).error());
    }
    for (std::size_t i = 0; i < journal.mods.size(); ++i) {
        const auto staging = staging_folder(journal, i);
        if (auto made = create_folders(staging); !made) {
            return change.given_up(mod_folder_uncreatable(journal.mods_folder, made.error()));
        }
        if (auto copied = copy_mod_folder(request.mods[i].source, staging); !copied) {
            return change.given_up(std::move(copied).error());
        }
        installed[i].module_filenames = list_mod_modules(staging);
        if (installed[i].module_filenames.empty()) {
            return change.given_up(command_error("MOD_MODULE_MISSING",
                                                 "The copied mod folder has no .mod module. The shared mods folder "
                                                 "was left unchanged for that mod."));
        }
    }
    if (journal.profile) {
        auto& profile = *journal.profile;
        auto text = request.profile_order(installed);
        if (!text) return change.given_up(std::move(text).error());
        auto written = write_new_profile_file(profile.path, *text);
        if (!written) return change.given_up(std::move(written).error());
        profile.new_name = written->filename().native();
        if (profile.had_file) {
            auto kept = keep_old_profile_file(profile.path);
            if (!kept) return change.given_up(profile_unwritable(profile.path, kept.error()));
            profile.kept_name = kept->filename().native();
        }
    }

    journal.phase = ModsChangePhase::kSwap;
    if (auto recorded = change.record_now(); !recorded) return change.given_up(std::move(recorded).error());
    if (auto swapped = swap_mods_in(journal); !swapped) return change.given_up(std::move(swapped).error());
    if (journal.profile) {
        const auto& profile = *journal.profile;
        if (auto renamed = rename_path(profile_file_named(profile, profile.new_name), profile.path); !renamed) {
            return change.given_up(profile_unwritable(profile.path, renamed.error()));
        }
        sync_folder(profile.path.parent_path());
    }
    // The commit point: from here on a kill finishes the change.
    journal.phase = ModsChangePhase::kDone;
    if (auto recorded = change.record_now(); !recorded) return change.given_up(std::move(recorded).error());

    if (finish_change(journal, true)) {
        remove_record(change.record);
    } else {
        log::warn(kKenshiLog,
                  "The folders a mod change replaced could not all be removed; they are removed before "
                  "the next command there.");
    }
    for (const auto& mod : journal.mods) {
        if (mod.backup) prune_mod_backups(request.backups_dir, request.profile_id, mod.name, *mod.backup);
    }
    return installed;
}

}  // namespace

Result<std::vector<KenshiInstalledModFolder>> apply_mods_change(const ModsChangeRequest& request) {
    const fs::path mods_folder = request.installation_path / "mods";
    if (!create_folders(mods_folder)) return command_error(kModsFolderUncreatable);
    std::error_code error;
    const auto absolute_mods = fs::absolute(mods_folder, error);
    const auto id = folder_id(mods_folder);
    if (error || !id) return command_error(kModsFolderUncreatable);
    const fs::path changes_dir = kenshi_mod_changes_dir(request.backups_dir);
    if (auto made = create_folders(changes_dir); !made) return unrecordable(changes_dir, made.error());
    // An earlier change of this folder that failed and could not be put back then is ended first,
    // so two never mix.
    finish_interrupted_mod_changes_in(changes_dir, mods_folder);

    ChangeInRun change{{}, request.backups_dir, {}};
    auto& journal = change.journal;
    journal.mods_folder = absolute_mods;
    journal.mods_folder_id = *id;
    for (const auto& mod : request.mods)
        journal.mods.push_back({mod.name, status_readable(mods_folder / mod.name), {}});
    if (request.profile_mods_cfg) {
        auto path = fs::absolute(*request.profile_mods_cfg, error);
        if (error) return profile_unwritable(*request.profile_mods_cfg, error);
        journal.profile = JournalProfileFile{path, is_plain_file(path), {}, {}, false};
    }
    if (!free_token(changes_dir, journal)) {
        return unrecordable(changes_dir, std::make_error_code(std::errc::file_exists));
    }
    change.record = changes_dir / journal.token;
    // Running before its record exists, so that no settling ever takes the record for a kill's.
    RunningMark running(change.record);
    // The record comes first, so that a kill at any later moment leaves nothing it does not name.
    if (auto recorded = change.record_now(); !recorded) {
        remove_record(change.record);
        return std::move(recorded).error();
    }
    return run_change(change, request);
}

std::size_t finish_interrupted_mod_changes(const fs::path& changes_dir) {
    std::size_t settled = 0;
    for (const auto& record : record_files(changes_dir)) {
        if (settle_change(record, changes_dir.parent_path())) ++settled;
    }
    return settled;
}

std::size_t finish_interrupted_mod_changes_in(const fs::path& changes_dir, const fs::path& mods_folder) {
    const auto here = folder_id(mods_folder);
    if (!here) return 0;
    std::size_t settled = 0;
    for (const auto& record : record_files(changes_dir)) {
        if (running_now(record)) continue;
        auto journal = read_mods_change_journal(record);
        if (!journal || journal->mods_folder_id != *here) continue;
        if (settle_change(record, changes_dir.parent_path())) ++settled;
    }
    return settled;
}

}  // namespace tallowbox::kenshi
