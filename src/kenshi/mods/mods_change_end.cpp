#include "kenshi/mods/mods_change_end.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "core/display_path.h"
#include "core/files/file_steps.h"
#include "kenshi/mods/mods_folder_guard.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using SwapResult = Result<SwapEnd, std::error_code>;

bool old_one_private(const RecordedSwap& swap) { return !swap.kept.empty() && stands_at(swap.kept); }

// The private folders of a name that waits (kOldHidden) move out of the mods folder to the
// waiting_place, which `at` then names; one that cannot waits where it is.
void wait_out_of_mods(RecordedSwap& at, const fs::path& here) {
    const auto place = waiting_place(here);
    for (auto* folder : {&at.kept, &at.fresh}) {
        if (folder->parent_path() != here || !stands_at(*folder)) continue;
        const auto waiting = place / folder->filename();
        if (!rename_without_replacing(*folder, waiting)) continue;
        // Where a power cut leaves it, the next settle looks in both places (in_mods_folder).
        (void)sync_folder(here);
        (void)sync_folder(place);
        *folder = waiting;
    }
}

// What a name that is not ended wholly still needs recorded: a new one gone from its private name
// and not at the name is named no more, since its inode may be given to another.
std::optional<RecordedSwap> still_to_end(const RecordedSwap& names, const RecordedSwap& at) {
    const bool fresh_there = !at.fresh.empty() && stands_at(at.fresh);
    if (!fresh_there && !old_one_private(at)) return std::nullopt;
    RecordedSwap left = names;
    if (!fresh_there && !at.by_name && at.fresh_id) {
        // One that cannot be looked at now stays named, for the next try to look again.
        auto new_in = holds_recorded(at.target, *at.fresh_id);
        if (new_in && !*new_in) left.fresh_id.reset();
    }
    return left;
}

// Whether `path` holds the one `id` names; not when it names none, nor when that cannot be told.
bool verifiably_holds(const fs::path& path, const std::optional<EntryIdentity>& id) {
    if (!id) return false;
    auto held = holds_recorded(path, *id);
    return held && *held;
}

// Whether the replaced folder is whole in the change's backup: the stamp folder is the one the
// change filled before it named it (the record names it by its filling's identity), holding it.
bool replaced_folder_in_backup(const ChangedMod& mod, const RecordedSwap& at) {
    return mod.backup && verifiably_holds(mod.backup->target, mod.backup->fresh_id) &&
           is_folder(mod.backup->target / "mods" / at.target.filename());
}

// Whether only the change's private folders are left of this mod's change (see hand_over_taken_names).
bool only_private_folders_left(const ChangedMod& mod, const RecordedSwap& at, bool forward) {
    if (at.kept.empty() || !stands_at(at.target) || !stands_at(at.kept) || !replaced_folder_in_backup(mod, at)) {
        return false;
    }
    if (at.by_name) return !forward && !stands_at(at.fresh);
    if (at.fresh_id) {
        auto new_in = holds_recorded(at.target, *at.fresh_id);
        if (!new_in || *new_in) return false;
    }
    return verifiably_holds(at.kept, at.kept_id) && (!stands_at(at.fresh) || verifiably_holds(at.fresh, at.fresh_id));
}

// The clause for a name that did not end as the change's direction asks; none when it did.
std::optional<std::string> note_on(const RecordedSwap& swap, const SwapResult& end, bool forward,
                                   const std::string& what) {
    if (!end) return (forward ? "could not finish " : "could not put back ") + what + ": " + end.error().message();
    switch (*end) {
        case SwapEnd::kAsBefore:
            if (!forward) return std::nullopt;
            return what + " was put back as it was, since its new version could not take its place";
        case SwapEnd::kDone:
            if (forward) return std::nullopt;
            return what + " keeps its new version, which a record of the version before cannot tell from another";
        case SwapEnd::kOther:
            if (!stands_at(swap.target)) return what + " is not there any more";
            return what + " was replaced by another since, which stays";
        case SwapEnd::kOldHidden:
            if (swap.by_name && !stands_at(swap.fresh)) {
                return what +
                       " holds a folder that a record of the version before cannot tell from its new version, "
                       "so the one it replaced, of which there is no backup, waits as " +
                       display_path(swap.kept) + " until that name is free";
            }
            return what + " holds one this change did not make, so the one it replaced waits as " +
                   display_path(swap.kept) + " until that name is free";
    }
    return std::nullopt;
}

// The folders set aside for names their new copies now hold are handed to `journal.leftovers`, and
// the record says so before any of them loses a file: named as set aside, a folder half removed would
// get the name back once the player freed it. Where the record cannot be written they stay named as
// set aside, whole, for the next try.
void hand_set_aside_to_removal(ModsChangeJournal& journal, std::vector<RecordedSwap>& at,
                               const std::vector<SwapResult>& ends, const RecordChange& record, ChangeEnd& ended) {
    auto next = journal;
    std::vector<std::size_t> going;
    for (std::size_t i = 0; i < at.size(); ++i) {
        if (!ends[i] || *ends[i] != SwapEnd::kDone || !old_one_private(at[i])) continue;
        auto& names = next.mods[i].folder;
        next.leftovers.push_back(names.kept.native());
        names.kept.clear();
        names.kept_id.reset();
        going.push_back(i);
    }
    if (going.empty()) return;
    // Their names are done with: the record keeps only what is left of them to remove.
    auto recorded_next = next;
    for (auto i = going.rbegin(); i != going.rend(); ++i) {
        recorded_next.mods.erase(recorded_next.mods.begin() + static_cast<std::ptrdiff_t>(*i));
    }
    if (auto recorded = record(recorded_next); !recorded) {
        for (const auto i : going) {
            ended.notes.push_back(display_path(at[i].kept) + ", the folder it replaced, stays for now: " +
                                  "the record could not say that it goes (" + recorded.error().message() + ")");
        }
        return;
    }
    journal = std::move(next);
    for (const auto i : going) {
        at[i].kept.clear();
        at[i].kept_id.reset();
    }
}

}  // namespace

std::vector<std::string> hand_over_taken_names(ModsChangeJournal& journal, const fs::path& here) {
    const bool forward = journal.phase == ModsChangePhase::kDone;
    std::vector<std::string> notes;
    std::vector<ChangedMod> left;
    for (auto& mod : journal.mods) {
        const auto at = in_mods_folder(mod.folder, here);
        if (!only_private_folders_left(mod, at, forward)) {
            left.push_back(std::move(mod));
            continue;
        }
        const auto backup = display_path(mod.backup->target / "mods" / mod.folder.target);
        notes.push_back(display_path(at.target) +
                        (at.by_name ? " keeps its new version, which a record of the version before cannot tell "
                                      "from another"
                                    : " holds a folder put there since, which stays") +
                        "; the one it replaced is kept in the backup " + backup);
        journal.leftovers.push_back(mod.folder.kept.native());
        if (stands_at(at.fresh)) journal.leftovers.push_back(mod.folder.fresh.native());
    }
    // The profile's backups folder keeps the backups handed over, so it is never the change's to remove.
    if (left.size() < journal.mods.size()) journal.made_folder.reset();
    journal.mods = std::move(left);
    return notes;
}

void end_profile_part(ModsChangeJournal& journal, ChangeEnd& ended) {
    if (!journal.profile) return;
    const bool forward = journal.phase == ModsChangePhase::kDone;
    const auto end = forward ? finish_swap(*journal.profile) : put_back_swap(*journal.profile);
    if (auto note = note_on(*journal.profile, end, forward, "the profile's mods.cfg")) {
        ended.notes.push_back(std::move(*note));
    }
    journal.profile = still_to_end(*journal.profile, *journal.profile);
    // A private file that could not go is tried again, never forgotten beside the profile's file.
    if (journal.profile) ended.keep_record = true;
}

ChangeEnd end_mods_change(ModsChangeJournal& journal, const fs::path& here, const RecordChange& record) {
    const bool forward = journal.phase == ModsChangePhase::kDone;
    auto end_one = [&](const RecordedSwap& swap) {
        return forward ? finish_swap_keeping_old(swap) : put_back_swap(swap);
    };
    ChangeEnd ended;
    const std::size_t count = journal.mods.size();
    ended.mods.resize(count, SwapResult(SwapEnd::kAsBefore));
    std::vector<RecordedSwap> at(count);
    std::vector<std::string> leftovers;
    {
        const auto changing = change_mods_folder(here);
        // Undone newest first, so each name gets back what the one before it left.
        for (std::size_t n = 0; n < count; ++n) {
            const std::size_t i = forward ? n : count - 1 - n;
            at[i] = in_mods_folder(journal.mods[i].folder, here);
            ended.mods[i] = end_one(at[i]);
            if (ended.mods[i] && *ended.mods[i] == SwapEnd::kOldHidden) wait_out_of_mods(at[i], here);
        }
        if (forward) hand_set_aside_to_removal(journal, at, ended.mods, record, ended);
        const auto waiting = waiting_place(here);
        // The folders the leftovers go from, synced once they are gone, before the record that names
        // them can go: the record may be on another drive, and a power cut right after its removal
        // would leave a folder in the mods folder for good, named by nothing, where Kenshi loads it.
        std::vector<fs::path> left_from;
        for (const auto& name : journal.leftovers) {
            for (const auto& folder : {here, waiting}) {
                if (stands_at(folder / name) && std::ranges::find(left_from, folder) == left_from.end()) {
                    left_from.push_back(folder);
                }
            }
            auto removed = remove_own_tree(here / name);
            if (removed) removed = remove_own_tree(waiting / name);
            if (removed) continue;
            ended.notes.push_back(display_path(here / name) + ", a folder the change set aside, stays: it could not " +
                                  "be removed (" + removed.error().message() + ")");
            leftovers.push_back(name);
        }
        for (const auto& folder : left_from) {
            if (auto synced = sync_folder(folder); !synced) {
                // Named again until their removal is on the disk.
                ended.notes.push_back("the removal of the folders the change set aside from " + display_path(folder) +
                                      " may not be on the disk (" + synced.error().message() + ")");
                leftovers = journal.leftovers;
                break;
            }
        }
    }
    // A private folder left in the mods folder is removed at the next try, never forgotten there.
    if (!leftovers.empty()) ended.keep_record = true;
    std::vector<ChangedMod> mods_left;
    for (std::size_t i = 0; i < count; ++i) {
        auto& mod = journal.mods[i];
        if (auto note = note_on(at[i], ended.mods[i], forward, display_path(at[i].target))) {
            ended.notes.push_back(std::move(*note));
        }
        auto left = still_to_end(mod.folder, at[i]);
        // Whatever of it stays under a private name (the player's folder, or a new copy that could not
        // go) keeps the record: tried again, never forgotten in the mods folder, where Kenshi loads it.
        if (left) ended.keep_record = true;
        // A backup goes only with a replace that did not happen, once the folder it holds is back
        // under its name; otherwise it is the backup of what happened, or the way back.
        const bool back = ended.mods[i] && *ended.mods[i] == SwapEnd::kAsBefore;
        if (!forward && back && mod.backup) {
            if (auto gone = put_back_swap(*mod.backup); !gone) {
                ended.notes.push_back("could not remove the backup " + display_path(mod.backup->target) + ": " +
                                      gone.error().message());
                ended.keep_record = true;
                left = mod.folder;
            }
        }
        if (left) mods_left.push_back({std::move(*left), mod.backup});
    }
    journal.mods = std::move(mods_left);
    end_profile_part(journal, ended);
    // Left empty by the backups that went, the profile's backups folder goes when the change made it.
    if (!forward && journal.made_folder && journal.mods.empty()) {
        (void)remove_file(*journal.made_folder);
        journal.made_folder.reset();
    }
    journal.leftovers = std::move(leftovers);
    return ended;
}

std::string joined_notes(const std::vector<std::string>& notes) {
    std::string joined;
    for (const auto& note : notes) {
        joined += joined.empty() ? "" : "; ";
        joined += note;
    }
    return joined;
}

}  // namespace tallowbox::kenshi
