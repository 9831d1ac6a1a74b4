#include "kenshi/mods/mods_change.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
#include <utility>

#include "core/display_path.h"
#include "core/files/changed_meanwhile.h"
#include "core/files/disk_full.h"
#include "core/files/file_copy.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/files/new_names.h"
#include "core/files/own_entries.h"
#include "core/files/tree_sync.h"
#include "core/files/unsynced_change.h"
#include "core/ids.h"
#include "core/logging.h"
#include "kenshi/data_folder_hint.h"
#include "kenshi/discovery/kenshi_discovery.h"
#include "kenshi/kenshi_log.h"
#include "kenshi/mods/mod_backups.h"
#include "kenshi/mods/mods_change_end.h"
#include "kenshi/mods/mods_change_journal.h"
#include "kenshi/mods/mods_folder_guard.h"
#include "kenshi/profiles/profile_order_change.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

constexpr ErrorText kModsFolderUncreatable{
    "MOD_WRITE", "Tallowbox could not create the Kenshi mods folder. Confirm the install is writable."};
constexpr int kChangeTokenAttempts = 16;
// What a change could not end yet keeps its record, which the settling before every command on that
// game, and at every start, takes up again.
constexpr std::string_view kTriedAgain = "It is tried again at the next command on that game and at the next start.";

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

CommandError done_unrecordable(const fs::path& changes_dir, const std::error_code& error) {
    return command_error("MOD_WRITE",
                         "Tallowbox could not record that the change was made, so it put the mod folders and the "
                         "profile's load order back as they were. " +
                             data_folder_cause(changes_dir, error));
}

CommandError profile_unwritable(const fs::path& mods_cfg, const std::error_code& error) {
    return command_error("PROFILE_WRITE", "Tallowbox could not update this profile mods.cfg. " +
                                              data_folder_hint(mods_cfg.parent_path(), error));
}

// The profile's file saved by another program (an editor) after the change read it: its text is what
// stays, so the change is put back and the player tries again from that text.
CommandError profile_swap_failed(const fs::path& mods_cfg, const std::error_code& error) {
    if (!is_changed_meanwhile(error)) return profile_unwritable(mods_cfg, error);
    return command_error("CONFIG_CHANGED", display_path(mods_cfg) +
                                               " changed outside Tallowbox while it was being updated, so Tallowbox "
                                               "put the mods and this profile's load order back as they were. Try "
                                               "again.");
}

CommandError backup_unpublishable(const fs::path& profile_backups, const std::error_code& error) {
    return command_error("BACKUP_FAILED", "Tallowbox could not create a backup folder before replacing that mod. " +
                                              data_folder_cause(profile_backups, error));
}

CommandError backup_unsyncable(const fs::path& profile_backups, const std::error_code& error) {
    return command_error("BACKUP_FAILED",
                         "Tallowbox could not write the backup of the installed mod folder to the disk before "
                         "replacing it, and left the mod as it was. " +
                             data_folder_cause(profile_backups, error));
}

// A new copy that could not be read back for the identity the record names it by: named by nothing,
// it could never be taken out of the mod's name again, so the change goes no further.
CommandError copy_unreadable(const fs::path& mods_folder, const std::error_code& error) {
    return command_error("MOD_WRITE",
                         "Tallowbox could not read back its copy of that mod in the shared Kenshi mods folder, and "
                         "changed nothing. The disk that holds " +
                             display_path(mods_folder) + " answered: " + error.message() + ".");
}

CommandError profile_unreadable(const fs::path& mods_cfg, const std::error_code& error) {
    return command_error("PROFILE_READ", "Tallowbox could not read this profile mods.cfg, and changed nothing. " +
                                             data_folder_cause(mods_cfg.parent_path(), error));
}

CommandError mod_folder_unreadable(const fs::path& folder, const std::error_code& error) {
    return command_error("MOD_WRITE", "Tallowbox could not read the installed mod folder " + display_path(folder) +
                                          ", and changed nothing. The disk that holds it answered: " + error.message() +
                                          ".");
}

// The new order written and synced beside the profile's file, the profile folder made first.
Result<void> write_new_profile_file(const fs::path& mods_cfg, const fs::path& fresh, std::string_view text) {
    if (auto made = create_folders(mods_cfg.parent_path()); !made) {
        return command_error("PROFILE_WRITE", "Tallowbox could not create the Kenshi profile folder for mods.cfg. " +
                                                  data_folder_hint(mods_cfg.parent_path(), made.error()));
    }
    auto file = open_for_writing(fresh, WriteMode::kCreateNew);
    if (!file) return profile_unwritable(mods_cfg, file.error());
    TemporaryGuard guard(fresh);
    auto written = file->write_all(text);
    if (written) written = file->sync();
    if (written) written = file->close();
    if (!written) return profile_unwritable(mods_cfg, written.error());
    guard.keep();
    return {};
}

// A record a power cut brings back is settled again to the same end.
void remove_record(const fs::path& record) {
    if (remove_file(record)) (void)sync_folder(record.parent_path());
}

// The record's mods folder taken to be `here` from now on, named by its identity there: a folder found
// elsewhere (a copy of the game folder) is then found at once at the next try.
void record_at(ModsChangeJournal& journal, const fs::path& here) {
    if (journal.mods_folder == here) return;
    journal.mods_folder = here;
    if (auto id = place_identity(here)) journal.mods_folder_id = *id;
}

// Ends the change `record` names, with its mods folder at `here`. Mods whose name the player took
// since, their replaced folder whole in the backup, are handed over first (hand_over_taken_names),
// the record saying so before their private folders go; if it cannot, they wait as before. So too
// the folders a finished change set aside: the record says they go before their first file does.
ChangeEnd end_recorded_change(const fs::path& record, ModsChangeJournal& journal, const fs::path& here) {
    auto next = journal;
    record_at(next, here);
    auto handed_over = hand_over_taken_names(next, here);
    if (!handed_over.empty()) {
        if (write_mods_change_journal(record, next)) {
            journal = std::move(next);
        } else {
            handed_over.clear();
        }
    }
    auto ended = end_mods_change(journal, here, [&](const ModsChangeJournal& going) {
        auto at_here = going;
        record_at(at_here, here);
        return write_mods_change_journal(record, at_here);
    });
    ended.notes.insert(ended.notes.begin(), handed_over.begin(), handed_over.end());
    return ended;
}

// Ends what a record left by a kill (or by a failure that could not be put back) asks, with its mods
// folder at `here`, logging what came of it. The record goes once nothing of the change is left under
// a private name; otherwise what is still to end is recorded again, at `here`. Answers whether it went.
bool settle_change_at(const fs::path& record, ModsChangeJournal& journal, const fs::path& here) {
    const auto shown = display_path(here);
    const bool done = journal.phase == ModsChangePhase::kDone;
    // A record that says the change is done lets the folders set aside go only once the disk holds it:
    // one a power cut takes back would have the next start undo the change without them.
    if (done) {
        if (auto synced = sync_folder(record.parent_path()); !synced) {
            log::warn(kKenshiLog, "A change of the Kenshi mods folder " + shown +
                                      " waits for the disk that holds its " + "record (" + synced.error().message() +
                                      "). " + std::string(kTriedAgain));
            return false;
        }
    }
    const auto ended = end_recorded_change(record, journal, here);
    if (ended.notes.empty()) {
        log::info(kKenshiLog, "An interrupted change of the Kenshi mods folder " + shown +
                                  (done ? " was finished: the new versions are in place."
                                        : " was undone: its mod folders and the profile's load order are as they "
                                          "were."));
    } else {
        log::warn(kKenshiLog, "An interrupted change of the Kenshi mods folder " + shown +
                                  (done ? " was finished" : " was undone") + ", but " + joined_notes(ended.notes) +
                                  (ended.keep_record ? ". " + std::string(kTriedAgain) : "."));
    }
    if (ended.keep_record) {
        record_at(journal, here);
        (void)write_mods_change_journal(record, journal);
        return false;
    }
    remove_record(record);
    return true;
}

// The change's own folders, as the record names them: each new copy and each folder set aside under
// their private names, with the identities the record took of them, and those it still has to
// remove (each private name carries the change's token); and each new copy under the mod's name.
std::vector<OwnEntry> own_folders(const ModsChangeJournal& journal) {
    std::vector<OwnEntry> own;
    for (const auto& mod : journal.mods) {
        own.push_back({mod.folder.fresh, mod.folder.fresh_id});
        own.push_back({mod.folder.kept, mod.folder.kept_id});
        // Its new copy under the mod's name, once it took it: told by its identity alone, never by
        // reading the bytes of whatever holds the name in each folder looked at.
        if (!mod.folder.by_name && mod.folder.fresh_id) {
            auto itself = *mod.folder.fresh_id;
            itself.in_copies.reset();
            own.push_back({mod.folder.target, itself});
        }
    }
    for (const auto& name : journal.leftovers) own.push_back({name, std::nullopt});
    return own;
}

// How `folder` shows it is the record's mods folder: by its identity (a place, only at its path), or
// by the change's own folders in it or waiting beside it, told by their identities or by their names.
OwnEntriesFound shows_change(const ModsChangeJournal& journal, const fs::path& folder) {
    auto by_identity = is_recorded_folder(folder, journal.mods_folder, journal.mods_folder_id);
    if (by_identity && *by_identity) return OwnEntriesFound::kThis;
    const auto own = own_folders(journal);
    const auto in_mods = own_entries_in(folder, own, journal.token);
    if (in_mods == OwnEntriesFound::kThis) return in_mods;
    const auto waiting = own_entries_in(waiting_place(folder), own, journal.token);
    return std::max(in_mods, waiting);
}

// The mods folder of the game folder Steam has moved the record's game to since, where it has one.
std::optional<fs::path> moved_by_steam(const ModsChangeJournal& journal) {
    auto game = kenshi_moved_by_steam(journal.mods_folder.parent_path());
    if (!game || !is_folder(*game / "mods")) return std::nullopt;
    return *game / "mods";
}

// Whether `folder`, where a command is about to work, is the record's mods folder: told by identity;
// else, while the folder is not where the record names it, by the change's own names (or whole copies
// of what it made), or, where
// nothing of the change's is found there (it had made nothing in the mods folder yet), as the one
// Steam has moved the game to, or the same Steam install on its drive mounted elsewhere.
bool is_recorded_mods_folder(const ModsChangeJournal& journal, const fs::path& folder) {
    const auto shown = shows_change(journal, folder);
    if (shown == OwnEntriesFound::kThis) return true;
    const bool at_path = plain_absolute_folder(folder) == plain_absolute_folder(journal.mods_folder);
    if (!at_path && shows_change(journal, journal.mods_folder) != OwnEntriesFound::kNone) return false;
    if (shown == OwnEntriesFound::kThisOrACopy) return true;
    if (const auto moved = moved_by_steam(journal))
        return plain_absolute_folder(*moved) == plain_absolute_folder(folder);
    const auto game = plain_absolute_folder(folder.parent_path());
    return game && is_kenshi_remounted(journal.mods_folder.parent_path(), *game);
}

// The change's own folders under their private names in `mods`, moved beside it, where Kenshi does not
// load them, to wait there whole; answers where each waits now.
std::vector<fs::path> wait_beside(const ModsChangeJournal& journal, const fs::path& mods) {
    std::vector<fs::path> waiting;
    const auto place = waiting_place(mods);
    for (const auto& entry : own_folders(journal)) {
        if (!carries_change_id(entry.name.native(), journal.token) || !stands_at(mods / entry.name)) continue;
        if (!rename_without_replacing(mods / entry.name, place / entry.name)) continue;
        // Where a power cut leaves it, the next settle looks in both places.
        (void)sync_folder(mods);
        (void)sync_folder(place);
        waiting.push_back(place / entry.name);
    }
    return waiting;
}

// Where the record's mods folder is now: at the path it names while that still leads there, else the
// first of `game_folders` whose mods folder is it by identity; else the only one that holds the
// change's own names or whole copies of what it made (a copy of the game folder: Steam moving it to
// another library); else, where nothing of the change's is found, the one Steam has moved the game
// to. Two that hold its names cannot be told apart: the record waits, and the change's folders in
// each wait beside its mods folder, whole, the log saying where.
std::optional<fs::path> mods_folder_now(const ModsChangeJournal& journal, std::span<const fs::path> game_folders) {
    std::vector<fs::path> candidates{journal.mods_folder};
    for (const auto& game : game_folders) {
        std::error_code error;
        auto mods = fs::absolute(game / "mods", error);
        if (!error) candidates.push_back(std::move(mods));
    }
    // Each folder that holds them once, however many paths lead there.
    std::vector<std::pair<fs::path, fs::path>> named;
    for (const auto& folder : candidates) {
        const auto shown = shows_change(journal, folder);
        if (shown == OwnEntriesFound::kThis) return folder;
        std::error_code error;
        auto resolved = fs::canonical(folder, error);
        if (shown == OwnEntriesFound::kThisOrACopy && !error &&
            std::ranges::find(named, resolved, &std::pair<fs::path, fs::path>::first) == named.end()) {
            named.emplace_back(std::move(resolved), folder);
        }
    }
    if (named.size() == 1) return named.front().second;
    // Nothing of the change's anywhere: it may have made nothing in the mods folder yet.
    if (named.empty()) return moved_by_steam(journal);
    std::string places;
    std::string waiting;
    for (const auto& [folder, spelt] : named) {
        places += (places.empty() ? "" : ", ") + display_path(spelt);
        for (const auto& moved : wait_beside(journal, spelt))
            waiting += (waiting.empty() ? "" : ", ") + display_path(moved);
    }
    log::warn(kKenshiLog, "An interrupted change of the Kenshi mods folder " + display_path(journal.mods_folder) +
                              " left its folders in more than one copy of it (" + places +
                              "), which cannot be told apart: it waits, and each keeps them" +
                              (waiting.empty() ? "." : "; they wait as " + waiting + "."));
    return std::nullopt;
}

// The profile's part of a record whose mods folder is away, ended at once: its file is in the data
// folder, where the player may change the load order meanwhile.
void end_profile_part_alone(const fs::path& record, ModsChangeJournal& journal) {
    if (!journal.profile) return;
    ChangeEnd ended;
    end_profile_part(journal, ended);
    if (!ended.notes.empty()) {
        log::warn(kKenshiLog, "The profile's part of an interrupted change of the Kenshi mods folder " +
                                  display_path(journal.mods_folder) +
                                  " could not be wholly ended: " + joined_notes(ended.notes) + ".");
    }
    (void)write_mods_change_journal(record, journal);
}

// A record left by a kill, ended where its mods folder is now (see mods_folder_now). One whose
// folder is not found has its profile's part ended at once and is kept, the backups included, until
// the folder is found, or until a command on that folder, wherever it is now, ends it there.
bool settle_change(const fs::path& record, std::span<const fs::path> game_folders) {
    auto journal = read_mods_change_journal(record);
    if (!journal) {
        log::warn(kKenshiLog, "A mod change record could not be read; it is dropped.");
        remove_record(record);
        return true;
    }
    if (auto here = mods_folder_now(*journal, game_folders)) return settle_change_at(record, *journal, *here);
    end_profile_part_alone(record, *journal);
    log::info(kKenshiLog, "An interrupted change of the Kenshi mods folder " + display_path(journal->mods_folder) +
                              " waits until that folder is there again.");
    return false;
}

// The stamp folders of backups that records of other changes name: until those end, they are not
// backups of anything that happened.
std::vector<fs::path> backups_of_other_changes(const fs::path& changes_dir, const fs::path& own) {
    std::vector<fs::path> named;
    for (const auto& record : record_files(changes_dir)) {
        if (record == own) continue;
        auto journal = read_mods_change_journal(record);
        if (!journal) continue;
        for (const auto& mod : journal->mods) {
            if (mod.backup) named.push_back(mod.backup->target);
        }
    }
    return named;
}

// A new token whose record and the private names of `mods` mods are all free.
std::optional<std::string> free_token(const fs::path& changes_dir, ModsChangeJournal& journal, std::size_t mods) {
    for (int attempt = 0; attempt < kChangeTokenAttempts; ++attempt) {
        journal.token = random_alphanumeric(6);
        bool free = !stands_at(changes_dir / journal.token);
        for (std::size_t i = 0; free && i < mods; ++i) {
            free = !stands_at(journal.mods_folder / staging_name(journal.token, i)) &&
                   !stands_at(journal.mods_folder / aside_name(journal.token, i));
        }
        if (free) return journal.token;
    }
    return std::nullopt;
}

// The renames that put the mods in place, the mods folder's readers waiting; the first failure ends
// them.
Result<void, std::error_code> swap_mods_in(const ModsChangeJournal& journal) {
    const auto changing = change_mods_folder(journal.mods_folder);
    for (const auto& mod : journal.mods) {
        if (auto swapped = swap_in(in_mods_folder(mod.folder, journal.mods_folder)); !swapped) return swapped;
    }
    return {};
}

// A change under way in this run: its record, and what it takes to give it up. The record leads:
// `journal` is what the record says, and moves only once the record says what it moves to.
struct ChangeInRun {
    fs::path record;
    ModsChangeJournal journal;

    Result<void, std::error_code> advance(ModsChangeJournal next) {
        if (auto written = write_mods_change_journal(record, next); !written) return written;
        journal = std::move(next);
        return {};
    }

    // Undoes the change as its record says and answers `error`. What could not be put back keeps its
    // record, so the next command on the mods folder, or the next start, tries again, and the answer
    // says what is left; the failure of a record's write is then told by `record_cause` alone, since
    // the words of `error` say everything was put back.
    CommandError given_up(CommandError error, const std::optional<std::string>& record_cause = std::nullopt) {
        const auto ended = end_recorded_change(record, journal, journal.mods_folder);
        if (ended.notes.empty()) {
            remove_record(record);
            return error;
        }
        const auto notes = joined_notes(ended.notes);
        log::warn(kKenshiLog, "A failed change of the Kenshi mods folder " + display_path(journal.mods_folder) +
                                  " could not be wholly put back: " + notes + ".");
        if (ended.keep_record) {
            (void)write_mods_change_journal(record, journal);
        } else {
            remove_record(record);
        }
        const std::string again = ended.keep_record ? " " + std::string(kTriedAgain) : "";
        if (record_cause) {
            error.message = "Tallowbox could not record the change, and could not put everything back as it was: " +
                            notes + "." + again + " " + *record_cause;
        } else {
            error.message += " Tallowbox could not put everything back as it was: " + notes + "." + again;
        }
        return error;
    }

    // A write of the record failed: nothing moves past what the record says, and the change is put
    // back from there.
    CommandError unrecorded(const std::error_code& error) {
        const auto changes_dir = record.parent_path();
        auto answer = journal.phase == ModsChangePhase::kSwap ? done_unrecordable(changes_dir, error)
                                                              : unrecordable(changes_dir, error);
        return given_up(std::move(answer), data_folder_cause(changes_dir, error));
    }
};

// Gives the filled backup of mod `index` its stamp folder's name, naming each name in the record
// before the rename that takes it.
Result<fs::path> publish_backup(ChangeInRun& change, std::size_t index, const FilledModBackup& filled,
                                const fs::path& profile_backups) {
    TemporaryGuard holder(filled.holder);
    if (!change.journal.made_folder && !stands_at(profile_backups)) {
        auto next = change.journal;
        next.made_folder = profile_backups;
        if (auto recorded = change.advance(std::move(next)); !recorded) return change.unrecorded(recorded.error());
    }
    if (auto made = create_folders(profile_backups); !made) {
        return change.given_up(backup_unpublishable(profile_backups, made.error()));
    }
    std::error_code taken = std::make_error_code(std::errc::file_exists);
    for (int n = 1; n <= kMaxBackupsPerSecond; ++n) {
        const auto stamp_folder = profile_backups / stamp_folder_name(filled.stamp, n);
        if (stands_at(stamp_folder)) continue;
        auto filled_id = entry_identity(filled.holder);
        if (!filled_id) return change.given_up(backup_unpublishable(profile_backups, filled_id.error()));
        auto next = change.journal;
        next.mods[index].backup = RecordedSwap{
            RecordedSwap::Form::kFolder, stamp_folder, filled.holder, *filled_id, {}, std::nullopt, false};
        if (auto recorded = change.advance(std::move(next)); !recorded) return change.unrecorded(recorded.error());
        holder.keep();
        auto renamed = rename_without_replacing(filled.holder, stamp_folder);
        if (renamed) {
            // The backup is the way back: on the disk before anything it keeps can change.
            if (auto synced = sync_folder(profile_backups); !synced) {
                return change.given_up(backup_unsyncable(profile_backups, synced.error()));
            }
            return stamp_folder;
        }
        if (renamed.error() != std::errc::file_exists) {
            return change.given_up(backup_unpublishable(profile_backups, renamed.error()));
        }
        taken = renamed.error();
    }
    return change.given_up(backup_unpublishable(profile_backups, taken));
}

Result<std::vector<KenshiInstalledModFolder>> run_change(ChangeInRun& change, const ModsChangeRequest& request,
                                                         const fs::path& backups_dir) {
    const auto& mods_folder = change.journal.mods_folder;
    std::vector<KenshiInstalledModFolder> installed;
    std::vector<std::optional<fs::path>> stamp_folders(change.journal.mods.size());
    for (const auto& mod : change.journal.mods) {
        const auto& name = mod.folder.target.native();
        installed.push_back({name,
                             {},
                             display_path(request.installation_path / "mods" / name),
                             !mod.folder.kept.empty(),
                             std::nullopt});
    }
    // Every backup is made before anything the player sees changes: a folder that cannot be backed
    // up refuses the change whole. Each is named in the record before it takes its stamp folder's
    // name, so a backup of a change that does not happen never stays.
    const auto profile_backups = backups_dir / request.profile_id;
    for (std::size_t i = 0; i < change.journal.mods.size(); ++i) {
        if (change.journal.mods[i].folder.kept.empty()) continue;
        const std::string name = change.journal.mods[i].folder.target;
        auto filled = backup_mod_folder(backups_dir, request.profile_id, name, mods_folder / name);
        if (!filled) return change.given_up(std::move(filled).error());
        auto stamp_folder = publish_backup(change, i, *filled, profile_backups);
        if (!stamp_folder) return std::move(stamp_folder).error();
        installed[i].backup_path = display_path(*stamp_folder);
        stamp_folders[i] = std::move(stamp_folder).value();
    }
    auto next = change.journal;
    for (std::size_t i = 0; i < next.mods.size(); ++i) {
        const auto staging = mods_folder / next.mods[i].folder.fresh;
        if (auto made = create_folders(staging); !made) {
            return change.given_up(mod_folder_uncreatable(mods_folder, made.error()));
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
    std::vector<fs::path> copies;
    for (const auto& mod : next.mods) copies.push_back(mods_folder / mod.folder.fresh);
    // Each new copy is told by what a whole copy keeps too (Steam may move the game folder to another
    // library by a copy before the change is ended), read back on a thread of its own beside the
    // writes that follow, whose waits for the drive leave the processor idle. The thread ends with
    // them: the reading is done before anything is put back, which removes the copies, and no thread
    // of the change outlives it.
    std::vector<std::optional<EntryIdentity>> told(copies.size());
    std::error_code unread;
    auto ready = [&]() -> Result<void> {
        const std::jthread read_back([&copies, &told, &unread] {
            for (std::size_t i = 0; i < copies.size(); ++i) {
                auto id = identity_told_in_copies(copies[i]);
                if (!id || !*id) {
                    unread = id ? std::make_error_code(std::errc::no_such_file_or_directory) : id.error();
                    return;
                }
                told[i] = **id;
            }
        });
        if (next.profile) {
            auto& profile = *next.profile;
            // Named as it is when its order is read: the swap takes out only that one.
            if (!profile.kept.empty()) {
                auto as_read = entry_identity(profile.target);
                if (!as_read) return profile_unreadable(profile.target, as_read.error());
                profile.kept_id = *as_read;
            }
            auto text = request.profile_order(installed);
            if (!text) return std::move(text).error();
            if (auto written = write_new_profile_file(profile.target, profile.fresh, *text); !written) return written;
            // Named by nothing, the new file would never be taken out of the profile's name again.
            auto fresh_id = entry_identity(profile.fresh);
            if (!fresh_id || !*fresh_id) {
                return profile_unwritable(
                    profile.target,
                    fresh_id ? std::make_error_code(std::errc::no_such_file_or_directory) : fresh_id.error());
            }
            profile.fresh_id = **fresh_id;
            if (!profile.kept.empty()) {
                if (auto kept = keep_under_name(profile.target, profile.kept); !kept) {
                    return profile_unwritable(profile.target, kept.error());
                }
            }
        }
        // What the renames bring in is on the disk before the record lets them happen, so before a
        // folder set aside can go: the backups, which are the way back to those folders, then the new
        // copies.
        std::vector<fs::path> backups;
        for (const auto& stamp_folder : stamp_folders) {
            if (stamp_folder) backups.push_back(*stamp_folder);
        }
        if (auto synced = sync_trees(backups); !synced) return backup_unsyncable(profile_backups, synced.error());
        if (auto synced = sync_trees(copies); !synced) return mod_copy_failure(synced.error(), mods_folder);
        return {};
    }();
    if (!ready) return change.given_up(std::move(ready).error());
    if (unread) return change.given_up(copy_unreadable(mods_folder, unread));
    for (std::size_t i = 0; i < told.size(); ++i) next.mods[i].folder.fresh_id = std::move(told[i]);
    // Everything the renames move is named in the record before the first of them.
    next.phase = ModsChangePhase::kSwap;
    if (auto recorded = change.advance(std::move(next)); !recorded) return change.unrecorded(recorded.error());
    if (auto swapped = swap_mods_in(change.journal); !swapped) {
        return change.given_up(map_mod_replace_error(swapped.error(), mods_folder));
    }
    if (change.journal.profile) {
        if (auto renamed = swap_in(*change.journal.profile); !renamed) {
            return change.given_up(profile_swap_failed(change.journal.profile->target, renamed.error()));
        }
    }
    // The commit point: from here on a kill finishes the change. Until the record says so, a
    // failure puts it back.
    next = change.journal;
    next.phase = ModsChangePhase::kDone;
    if (auto recorded = change.advance(next); !recorded) {
        if (!is_unsynced_change(recorded.error())) return change.unrecorded(recorded.error());
        // The record says the change is done, but may not be on the disk yet: the change stands, and
        // the record and the folders it set aside stay until the next command on the game or the next
        // start ends it, once the disk holds the record.
        return command_error("MOD_WRITE", unsynced_change_text(change.record.parent_path(), recorded.error()));
    }

    const auto ended = end_recorded_change(change.record, change.journal, mods_folder);
    if (ended.keep_record) {
        log::warn(kKenshiLog, "A change of the Kenshi mods folder " + display_path(mods_folder) + " was made, but " +
                                  joined_notes(ended.notes) + ". " + std::string(kTriedAgain));
        (void)write_mods_change_journal(change.record, change.journal);
    } else {
        if (!ended.notes.empty()) {
            log::warn(kKenshiLog, "A change of the Kenshi mods folder " + display_path(mods_folder) +
                                      " was made, but " + joined_notes(ended.notes) + ".");
        }
        remove_record(change.record);
    }
    const auto others = backups_of_other_changes(change.record.parent_path(), change.record);
    for (std::size_t i = 0; i < request.mods.size(); ++i) {
        if (!stamp_folders[i]) continue;
        prune_mod_backups(backups_dir, request.profile_id, request.mods[i].name, *stamp_folders[i], others);
    }
    return installed;
}

}  // namespace

Result<std::vector<KenshiInstalledModFolder>> apply_mods_change(const ModsChangeRequest& request) {
    const fs::path mods_folder = request.installation_path / "mods";
    if (auto made = create_folders(mods_folder); !made) {
        return write_failed(kModsFolderUncreatable, made.error(), request.installation_path);
    }
    std::error_code error;
    const auto absolute_mods = fs::absolute(mods_folder, error);
    const auto id = place_identity(mods_folder);
    if (error || !id) return command_error(kModsFolderUncreatable);
    // The record names everything in the data folder by where it is, whatever the working folder.
    const auto backups_dir = fs::absolute(request.backups_dir, error);
    const fs::path changes_dir = kenshi_mod_changes_dir(backups_dir);
    if (error) return unrecordable(changes_dir, error);
    if (auto made = create_folders(changes_dir); !made) return unrecordable(changes_dir, made.error());
    // An earlier change of this folder that failed and could not be put back then is ended first,
    // so two never mix.
    finish_interrupted_mod_changes_in(changes_dir, mods_folder);

    ChangeInRun change;
    auto& journal = change.journal;
    journal.mods_folder = absolute_mods;
    journal.mods_folder_id = *id;
    if (!free_token(changes_dir, journal, request.mods.size())) {
        return unrecordable(changes_dir, std::make_error_code(std::errc::file_exists));
    }
    for (std::size_t i = 0; i < request.mods.size(); ++i) {
        const auto& name = request.mods[i].name;
        // The player's folder is named by its identity before anything moves it.
        const bool replaced = status_readable(absolute_mods / name);
        std::optional<EntryIdentity> players;
        if (replaced) {
            auto id = entry_identity(absolute_mods / name);
            if (!id) return mod_folder_unreadable(absolute_mods / name, id.error());
            players = *id;
        }
        journal.mods.push_back({{RecordedSwap::Form::kFolder, name, staging_name(journal.token, i), std::nullopt,
                                 replaced ? aside_name(journal.token, i) : std::string(), players, false},
                                std::nullopt});
    }
    if (request.profile_mods_cfg) {
        auto path = fs::absolute(*request.profile_mods_cfg, error);
        if (error) return profile_unwritable(*request.profile_mods_cfg, error);
        // A change of the profile's own order that a kill or a failing disk left is ended first.
        settle_profile_order_changes(path);
        // Private names of the change's own, so that no sweep of temporaries takes them while the
        // record still needs them.
        const auto beside = path.parent_path();
        const bool had_file = is_plain_file(path);
        std::optional<EntryIdentity> as_found;
        if (had_file) {
            auto id = entry_identity(path);
            if (!id) return profile_unreadable(path, id.error());
            as_found = *id;
        }
        journal.profile = RecordedSwap{RecordedSwap::Form::kFile,
                                       path,
                                       beside / staging_name(journal.token, 0),
                                       std::nullopt,
                                       had_file ? beside / aside_name(journal.token, 0) : fs::path(),
                                       as_found,
                                       false};
        if (stands_at(journal.profile->fresh) || (!journal.profile->kept.empty() && stands_at(journal.profile->kept))) {
            return unrecordable(changes_dir, std::make_error_code(std::errc::file_exists));
        }
    }
    change.record = changes_dir / journal.token;
    // Running before its record exists, so that no settling ever takes the record for a kill's.
    RunningMark running(change.record);
    // The record comes first, so that a kill at any later moment leaves nothing it does not name.
    if (auto recorded = write_mods_change_journal(change.record, journal); !recorded) {
        remove_record(change.record);
        return unrecordable(changes_dir, recorded.error());
    }
    return run_change(change, request, backups_dir);
}

std::size_t finish_interrupted_mod_changes(const fs::path& changes_dir, std::span<const fs::path> game_folders) {
    std::size_t settled = 0;
    for (const auto& record : record_files(changes_dir)) {
        if (settle_change(record, game_folders)) ++settled;
    }
    return settled;
}

std::size_t finish_interrupted_mod_changes_in(const fs::path& changes_dir, const fs::path& mods_folder) {
    const auto here = place_identity(mods_folder);
    std::error_code error;
    const auto absolute = fs::absolute(mods_folder, error);
    if (!here || error) return 0;
    std::size_t settled = 0;
    for (const auto& record : record_files(changes_dir)) {
        if (running_now(record)) continue;
        auto journal = read_mods_change_journal(record);
        if (!journal || !is_recorded_mods_folder(*journal, absolute)) continue;
        if (settle_change_at(record, *journal, absolute)) ++settled;
    }
    return settled;
}

}  // namespace tallowbox::kenshi
