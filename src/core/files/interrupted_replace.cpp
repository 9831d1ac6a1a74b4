#include "core/files/interrupted_replace.h"

#include <algorithm>
#include <string>

#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/own_entries.h"
#include "core/files/recorded_change.h"
#include "core/logging.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// The change's own files in `folder` under their temporary names, as the journal recorded them. Their
// names carry nothing of the change: they are told by their identities alone.
std::vector<OwnEntry> own_files_in(const ReplaceJournal& journal, const JournalFolder& folder) {
    std::vector<OwnEntry> own;
    for (const auto& change : journal.changes) {
        if (change.target.parent_path() != folder.path) continue;
        own.push_back({change.fresh, change.fresh_id});
        own.push_back({change.kept, change.kept_id});
    }
    return own;
}

// Whether `place` is the folder the journal names: told by its identity (a place, only at its path),
// or by the change's own files in it.
bool is_journal_folder(const fs::path& place, const ReplaceJournal& journal, const JournalFolder& folder) {
    auto by_identity = is_recorded_folder(place, folder.path, *folder.id);
    return (by_identity && *by_identity) ||
           own_entries_in(place, own_files_in(journal, folder)) == OwnEntriesFound::kThis;
}

// Where a folder the journal names is now: at its path while that leads to it, else the first of
// `places` that is it; else, while nothing of the change's is left where the journal names it, the
// one place that holds whole copies of the change's own files (the game folder copied elsewhere, as
// Steam moves a game to another library, the first removed). One an earlier form named by path alone
// is wherever a folder stands at that path.
std::optional<fs::path> folder_now(const JournalFolder& folder, const ReplaceJournal& journal,
                                   std::span<const fs::path> places) {
    if (!folder.id) return is_folder(folder.path) ? std::optional<fs::path>(folder.path) : std::nullopt;
    if (is_journal_folder(folder.path, journal, folder)) return folder.path;
    const auto own = own_files_in(journal, folder);
    std::vector<fs::path> copies;
    for (const auto& place : places) {
        auto plain = plain_absolute_folder(place);
        if (!plain) continue;
        if (is_journal_folder(*plain, journal, folder)) return plain;
        std::error_code error;
        auto resolved = fs::canonical(*plain, error);
        if (!error && std::ranges::find(copies, resolved) == copies.end() &&
            own_entries_in(*plain, own) == OwnEntriesFound::kThisOrACopy) {
            copies.push_back(std::move(resolved));
        }
    }
    if (copies.size() == 1 && own_entries_in(folder.path, own) == OwnEntriesFound::kNone) return copies.front();
    return std::nullopt;
}

// The change's names in the folder `here`, where its target's folder is now.
RecordedSwap in_folder(const RecordedSwap& change, const fs::path& here) {
    RecordedSwap at = change;
    at.target = here / change.target.filename();
    if (!change.fresh.empty()) at.fresh = here / change.fresh.filename();
    if (!change.kept.empty()) at.kept = here / change.kept.filename();
    return at;
}

std::size_t folder_index(const ReplaceJournal& journal, const RecordedSwap& change) {
    const auto folder = change.target.parent_path();
    const auto found = std::ranges::find_if(journal.folders, [&](const JournalFolder& f) { return f.path == folder; });
    return static_cast<std::size_t>(found - journal.folders.begin());
}

bool lies_in(const std::vector<RecordedSwap>& changes, const fs::path& folder) {
    return std::ranges::any_of(changes, [&](const RecordedSwap& one) { return one.target.parent_path() == folder; });
}

// Removes the made folder where the journal names it, when that very folder stands there (never a
// link to it). Never looked for elsewhere: where folders are told by their content, another of the
// same tree (a backup of the same second) would pass for it. Whether it is gone.
bool remove_made(const MadeFolder& made) {
    std::error_code look;
    auto held = holds_recorded(made.path, made.id);
    // One that cannot be told stays named, for the next try.
    if (!held) return false;
    if (!*held || !fs::is_directory(fs::symlink_status(made.path, look))) return true;
    return remove_tree(made.path).ok();
}

}  // namespace

bool put_back_changes(const std::vector<RecordedSwap>& changes) {
    return put_back_swaps(changes, std::nullopt, log::kMain);
}

bool remove_made_folders(const std::vector<MadeFolder>& made) {
    bool all = true;
    for (const auto& one : made) {
        if (!remove_made(one)) all = false;
    }
    // Gone only once that is on the disk: the journal names them until then.
    if (!made.empty() && !sync_folder(made.front().path.parent_path())) all = false;
    return all;
}

ReplaceSettled put_back_interrupted_replace(const fs::path& journal, std::span<const fs::path> places,
                                            std::optional<fs::file_time_type> started) {
    if (!stands_at(journal)) return ReplaceSettled::kNothing;
    auto read = read_replace_journal(journal);
    if (!read) {
        log::warn(log::kMain, "An interrupted replace's journal could not be read; it is dropped.");
        remove_replace_journal(journal);
        return ReplaceSettled::kNothing;
    }
    // Changes named by name cannot be told from what took their names since: a journal of such a
    // form is carried out where it names its folders, as the version that wrote it did.
    std::vector<std::optional<fs::path>> here;
    for (const auto& folder : read->folders) {
        here.push_back(read->by_name ? std::optional<fs::path>(folder.path) : folder_now(folder, *read, places));
    }
    const bool named_something = !read->changes.empty() || !read->made.empty();
    ReplaceJournal left;
    bool stuck = false;
    // Whether the journal names anything else now, or anything elsewhere.
    bool changed = false;
    // Newest first, each where its folder is now; a change whose folder is found nowhere waits.
    for (auto one = read->changes.rbegin(); one != read->changes.rend(); ++one) {
        const auto& found = here[folder_index(*read, *one)];
        if (!found) {
            left.changes.insert(left.changes.begin(), *one);
            continue;
        }
        auto at = in_folder(*one, *found);
        if (put_back_one(at, std::nullopt, log::kMain)) {
            changed = true;
            continue;
        }
        stuck = true;
        changed = changed || at.target != one->target;
        left.changes.insert(left.changes.begin(), std::move(at));
    }
    if (stuck) {
        log::warn(log::kMain, "An interrupted replace could not be put back; it is tried again at the next start.");
    }
    // Only once every target is back: a made folder (a backup) may hold the only other copy.
    if (!left.changes.empty()) {
        left.made = read->made;
    } else if (!remove_made_folders(read->made)) {
        log::warn(log::kMain,
                  "What an interrupted replace made could not be removed; it is tried again at the next start.");
        stuck = true;
        left.made = read->made;
    } else {
        changed = changed || !read->made.empty();
    }
    // A folder is swept only once no target in it is left to put back: until then a kept old file
    // is the only copy of it.
    for (std::size_t i = 0; i < read->folders.size(); ++i) {
        if (!here[i]) {
            // Named by where it is and found nowhere, with nothing left to put back or remove: only
            // our temporary files can be in it, which the sweep of the folder where it is now takes.
            const auto& id = read->folders[i].id;
            if (left.changes.empty() && left.made.empty() && id && id->kind == IdentityKind::kPlace) {
                changed = true;
                continue;
            }
            left.folders.push_back(read->folders[i]);
        } else if (lies_in(left.changes, *here[i])) {
            changed = changed || *here[i] != read->folders[i].path;
            left.folders.push_back({*here[i], read->folders[i].id});
        } else {
            changed = true;
            const fs::path swept[] = {*here[i]};
            if (started) {
                remove_our_leftover_temporaries(swept, *started);
            } else {
                remove_our_leftover_temporaries(swept);
            }
        }
    }
    if (left.folders.empty() && left.made.empty() && left.changes.empty()) {
        remove_replace_journal(journal);
        return named_something ? ReplaceSettled::kPutBack : ReplaceSettled::kSwept;
    }
    // One of a form that named its changes by name stays as it was: carrying it out again is carrying
    // out what is left.
    if (changed && !read->by_name) (void)write_replace_journal(journal, left);
    return stuck ? ReplaceSettled::kStuck : ReplaceSettled::kWaiting;
}

bool replace_journal_names_folder(const fs::path& journal, const fs::path& folder) {
    if (!stands_at(journal)) return false;
    auto read = read_replace_journal(journal);
    const auto plain = plain_absolute_folder(folder);
    if (!read || !plain) return false;
    return std::ranges::any_of(read->folders, [&](const JournalFolder& named) {
        if (!named.id) return named.path == *plain;
        // Whole copies of its files count too: what a copy holds is left alone until it is ended.
        if (own_entries_in(*plain, own_files_in(*read, named)) != OwnEntriesFound::kNone) return true;
        // One that cannot be told counts as named: what it holds is left alone.
        auto held = is_recorded_folder(*plain, named.path, *named.id);
        return !held || *held;
    });
}

}  // namespace tallowbox
