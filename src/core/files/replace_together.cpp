#include "core/files/replace_together.h"

#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <span>
#include <string_view>

#include "core/files/changed_meanwhile.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/interrupted_replace.h"
#include "core/files/new_names.h"
#include "core/files/read_limited.h"
#include "core/files/recorded_swap.h"
#include "core/files/unsynced_change.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

fs::path parent_or_here(const fs::path& target) {
    auto folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// The target's old file under a second, temporary name beside it (core/files/new_names.h); none where
// nothing stands there.
Result<std::optional<fs::path>, std::error_code> keep_old(const fs::path& target) {
    std::error_code look;
    if (fs::symlink_status(target, look).type() == fs::file_type::not_found) return std::optional<fs::path>{};
    if (!is_plain_file(target)) return fail(std::make_error_code(std::errc::is_a_directory));
    auto kept = keep_under_temporary_name(target, parent_or_here(target));
    if (!kept) return fail(kept.error());
    return std::optional<fs::path>{*kept};
}

// Copies what came out of the change's target (its kept file) to keep_replaced_in, synced, where
// that does not hold the same bytes already; answers whether it copied.
Result<bool, std::error_code> keep_replaced(const RecordedSwap& change, const fs::path& keep_in) {
    auto came_out = read_file(change.kept);
    if (!came_out) return fail(came_out.error());
    auto kept_before = read_file(keep_in);
    // A copy there that cannot be read is not written over: where the drive tells folders by their
    // content (exFAT, NTFS), the backup holding it would then no longer be the folder the journal
    // names, and a change undone would leave it behind.
    if (!kept_before && kept_before.error() != std::errc::no_such_file_or_directory) return fail(kept_before.error());
    if (kept_before && *kept_before == *came_out) return false;
    if (auto made = create_folders(parent_or_here(keep_in)); !made) return fail(made.error());
    if (auto copied = write_file_replacing(keep_in, *came_out, true); !copied) return fail(copied.error());
    if (auto synced = sync_folder(parent_or_here(keep_in)); !synced) return fail(synced.error());
    return true;
}

// What stands at `path` itself, for a journal that names it, a whole copy of it included: a game
// folder copied elsewhere (Steam moving it to another library) is found again by these files.
Result<EntryIdentity, std::error_code> identity_of(const fs::path& path) {
    auto id = identity_told_in_copies(path);
    if (!id) return fail(id.error());
    if (!*id) return fail(std::make_error_code(std::errc::no_such_file_or_directory));
    return **id;
}

// The targets as the journal names them, whatever the working folder.
Result<std::vector<fs::path>, std::error_code> absolute_targets(const std::vector<FileChange>& changes) {
    std::vector<fs::path> targets;
    for (const auto& change : changes) {
        std::error_code error;
        targets.push_back(fs::absolute(change.target, error).lexically_normal());
        if (error) return fail(error);
    }
    return targets;
}

// Where the changes make their temporary files: beside each target, each folder named by what it
// is, so that it is found again wherever it goes.
Result<std::vector<JournalFolder>, std::error_code> temporary_folders_of(const std::vector<fs::path>& targets) {
    std::vector<JournalFolder> folders;
    for (const auto& target : targets) {
        auto folder = target.parent_path();
        if (std::ranges::any_of(folders, [&](const JournalFolder& f) { return f.path == folder; })) continue;
        auto id = place_identity(folder);
        if (!id) return fail(std::make_error_code(std::errc::no_such_file_or_directory));
        folders.push_back({std::move(folder), *id});
    }
    return folders;
}

// Removes the journal when it goes out of scope, unless kept, and before it the made folders,
// unless the change was carried out: declared before the temporary files it names the folders of,
// it goes after them.
class JournalGuard {
public:
    JournalGuard(fs::path journal, std::vector<MadeFolder> made)
        : journal_(std::move(journal)), made_(std::move(made)) {}
    ~JournalGuard() {
        if (journal_.empty()) return;
        // A made folder that cannot go leaves the journal naming it, for the next start.
        if (remove_made_folders(made_)) remove_replace_journal(journal_);
    }
    JournalGuard(const JournalGuard&) = delete;
    JournalGuard& operator=(const JournalGuard&) = delete;
    void keep() { journal_.clear(); }
    void carried_out() { made_.clear(); }

private:
    fs::path journal_;
    std::vector<MadeFolder> made_;
};

}  // namespace

Result<void, std::error_code> record_made_folders(const std::vector<MadeFolder>& made, const fs::path& journal) {
    return write_replace_journal(journal, ReplaceJournal{{}, made, {}});
}

Result<ReplacedTogether, ReplaceTogetherFailure> replace_files_together(const std::vector<FileChange>& changes,
                                                                        const fs::path& journal,
                                                                        const std::vector<MadeFolder>& made) {
    // Where the temporary files go is recorded before the first is made, so that whatever a kill
    // leaves of them the next start removes.
    JournalGuard journal_guard(journal, made);
    auto targets = absolute_targets(changes);
    if (!targets) return fail(ReplaceTogetherFailure{0, ReplaceTogetherStep::kJournal, targets.error()});
    auto folders = temporary_folders_of(*targets);
    if (!folders) return fail(ReplaceTogetherFailure{0, ReplaceTogetherStep::kJournal, folders.error()});
    ReplaceJournal content{std::move(folders).value(), made, {}};
    // Nothing has changed yet, whatever the wait for the journal's folder said.
    if (auto journaled = write_replace_journal(journal, content); !journaled) {
        return fail(ReplaceTogetherFailure{0, ReplaceTogetherStep::kJournal, unmarked_cause(journaled.error())});
    }
    // Until the journal names them, a failure takes the temporary files away here.
    std::deque<TemporaryGuard> unrecorded;
    content.changes.reserve(changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        auto prepared = prepare_replacement((*targets)[i], changes[i].bytes);
        if (!prepared) return fail(ReplaceTogetherFailure{i, ReplaceTogetherStep::kPrepare, prepared.error().error});
        const auto& fresh = unrecorded.emplace_back(prepared->release()).path();
        auto fresh_id = identity_of(fresh);
        if (!fresh_id) return fail(ReplaceTogetherFailure{i, ReplaceTogetherStep::kPrepare, fresh_id.error()});
        content.changes.push_back(
            {RecordedSwap::Form::kFile, (*targets)[i], fresh, *fresh_id, {}, std::nullopt, false});
    }
    for (std::size_t i = 0; i < changes.size(); ++i) {
        auto kept = keep_old((*targets)[i]);
        if (!kept) return fail(ReplaceTogetherFailure{i, ReplaceTogetherStep::kKeep, kept.error()});
        if (!*kept) continue;
        unrecorded.emplace_back(**kept);
        // The one the swap means to take out, wherever it went: a second name of the old file, or a
        // copy of its bytes.
        auto kept_id = identity_of(**kept);
        if (!kept_id) return fail(ReplaceTogetherFailure{i, ReplaceTogetherStep::kKeep, kept_id.error()});
        content.changes[i].kept = **kept;
        content.changes[i].kept_id = *kept_id;
    }
    if (auto journaled = write_replace_journal(journal, content); !journaled) {
        return fail(ReplaceTogetherFailure{0, ReplaceTogetherStep::kJournal, unmarked_cause(journaled.error())});
    }
    for (auto& guard : unrecorded) guard.keep();

    // From here the journal leads: what it names is put back, here after a failure as the next start
    // does after a kill, and it stays for the next try where that cannot be.
    auto undone = [&](std::size_t index, ReplaceTogetherStep step, std::error_code error) {
        const bool restored = put_back_changes(content.changes);
        if (!restored) journal_guard.keep();
        return fail(ReplaceTogetherFailure{index, step, error, restored});
    };
    // What another program saved over a target meanwhile is what the change replaces: kept to put back,
    // and copied into the backup below.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (auto swapped = swap_in(content.changes[i], SavedMeanwhile::kKeep); !swapped) {
            return undone(i, ReplaceTogetherStep::kCommit, swapped.error());
        }
    }
    // Before the commit point, so a backup that cannot hold what came out puts the change back.
    ReplacedTogether replaced;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].keep_replaced_in.empty() || content.changes[i].kept.empty()) continue;
        auto copied = keep_replaced(content.changes[i], changes[i].keep_replaced_in);
        if (!copied) return undone(i, ReplaceTogetherStep::kKeepReplaced, copied.error());
        if (*copied) replaced.kept_anew.push_back(i);
    }
    // The commit point: the journal gives up the changes (or goes) before the kept files do, since
    // while it names them each kept file is needed to put back. A journal that cannot stop naming
    // them has the next start put the change back, so it is put back now and answered as a failure.
    auto done = write_replace_journal(journal, ReplaceJournal{content.folders, {}, {}});
    if (!done && !is_unsynced_change(done.error())) {
        if (auto gone = remove_file(journal); !gone) return undone(0, ReplaceTogetherStep::kJournal, done.error());
        done = sync_folder(parent_or_here(journal));
    }
    // The made folders are the change's from then on.
    journal_guard.carried_out();
    if (!done) {
        // The change stands, but a power cut may still bring back the journal that names it, and the
        // next start would put it back from the kept files: they stay, and so does what names them.
        journal_guard.keep();
        return fail(ReplaceTogetherFailure{0, ReplaceTogetherStep::kStands, unsynced_change(done.error()), false});
    }
    bool finished = true;
    for (const auto& one : content.changes) {
        if (!finish_swap(one)) finished = false;
    }
    // A kept file that could not go is left to the sweep of the folders the journal names.
    if (!finished) journal_guard.keep();
    return replaced;
}

}  // namespace tallowbox
