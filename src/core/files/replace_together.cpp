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

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

fs::path parent_or_here(const fs::path& target) {
    auto folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// The target's old file under a second, temporary name beside it (core/files/new_names.h), and the
// target's identity as it was kept, which the swap looks at where it cannot exchange.
struct KeptOld {
    fs::path kept;
    std::optional<EntryIdentity> target_id;
};

Result<std::optional<KeptOld>, std::error_code> keep_old(const fs::path& target) {
    std::error_code look;
    if (fs::symlink_status(target, look).type() == fs::file_type::not_found) return std::optional<KeptOld>{};
    if (!is_plain_file(target)) return fail(std::make_error_code(std::errc::is_a_directory));
    auto target_id = known_identity(target);
    auto kept = keep_under_temporary_name(target, parent_or_here(target));
    if (!kept) return fail(kept.error());
    return std::optional<KeptOld>{KeptOld{*kept, std::move(target_id)}};
}

// Gives the change's new file its target's name. Where the file system can, the two trade places,
// and what comes out under the new file's private name is the kept old file itself (a second name
// of it, which goes) or one another program saved there since it was kept, which then takes the
// kept name: putting back gives that one back, and it is what the change replaced. Elsewhere the new
// file is renamed over the target once the target is seen to be the one kept (else changed_meanwhile):
// only a save in the moment between that look and the rename is lost, which nothing but an exchange
// closes. Where nothing stood to keep, the new file never goes over one saved there since.
Result<void, std::error_code> swap_file_in(const RecordedSwap& change, const std::optional<EntryIdentity>& target_id) {
    const auto folder = parent_or_here(change.target);
    if (change.kept.empty()) {
        if (auto in = rename_without_replacing(change.fresh, change.target); !in) return in;
        return sync_folder(folder);
    }
    if (auto exchanged = exchange_paths(change.fresh, change.target); !exchanged) {
        // A target removed since it was kept leaves a free name to take.
        const bool gone = exchanged.error() == std::errc::no_such_file_or_directory;
        if (!gone && !exchange_unavailable(exchanged.error())) return exchanged;
        if (!gone) {
            auto unchanged = target_id ? holds_recorded(change.target, *target_id)
                                       : Result<bool, std::error_code>(false);
            if (!unchanged) return fail(unchanged.error());
            if (!*unchanged) return fail(changed_meanwhile());
        }
        auto in = gone ? rename_without_replacing(change.fresh, change.target)
                       : rename_path(change.fresh, change.target);
        if (!in) return in;
        return sync_folder(folder);
    }
    std::error_code look;
    if (fs::equivalent(change.fresh, change.kept, look)) {
        if (auto removed = remove_file(change.fresh); !removed) return fail(removed.error());
    } else if (auto kept = rename_path(change.fresh, change.kept); !kept) {
        return kept;
    }
    return sync_folder(folder);
}

// Copies what came out of the change's target (its kept file) to keep_replaced_in, synced, where
// that does not hold the same bytes already; answers whether it copied.
Result<bool, std::error_code> keep_replaced(const RecordedSwap& change, const fs::path& keep_in) {
    auto came_out = read_file(change.kept);
    if (!came_out) return fail(came_out.error());
    auto kept_before = read_file(keep_in);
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
    if (auto journaled = write_replace_journal(journal, content); !journaled) {
        return fail(ReplaceTogetherFailure{0, ReplaceTogetherStep::kJournal, journaled.error()});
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
    std::vector<std::optional<EntryIdentity>> kept_targets(changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        auto kept = keep_old((*targets)[i]);
        if (!kept) return fail(ReplaceTogetherFailure{i, ReplaceTogetherStep::kKeep, kept.error()});
        if (!*kept) continue;
        unrecorded.emplace_back((*kept)->kept);
        auto kept_id = identity_of((*kept)->kept);
        if (!kept_id) return fail(ReplaceTogetherFailure{i, ReplaceTogetherStep::kKeep, kept_id.error()});
        content.changes[i].kept = (*kept)->kept;
        content.changes[i].kept_id = *kept_id;
        kept_targets[i] = std::move((*kept)->target_id);
    }
    if (auto journaled = write_replace_journal(journal, content); !journaled) {
        return fail(ReplaceTogetherFailure{0, ReplaceTogetherStep::kJournal, journaled.error()});
    }
    for (auto& guard : unrecorded) guard.keep();

    // From here the journal leads: what it names is put back, here after a failure as the next start
    // does after a kill, and it stays for the next try where that cannot be.
    auto undone = [&](std::size_t index, ReplaceTogetherStep step, std::error_code error) {
        const bool restored = put_back_changes(content.changes);
        if (!restored) journal_guard.keep();
        return fail(ReplaceTogetherFailure{index, step, error, restored});
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (auto swapped = swap_file_in(content.changes[i], kept_targets[i]); !swapped) {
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
    if (auto done = write_replace_journal(journal, ReplaceJournal{content.folders, {}, {}});
        !done && !remove_file(journal)) {
        return undone(0, ReplaceTogetherStep::kJournal, done.error());
    }
    // The made folders are the change's from then on.
    journal_guard.carried_out();
    bool finished = true;
    for (const auto& one : content.changes) {
        if (!finish_swap(one)) finished = false;
    }
    // A kept file that could not go is left to the sweep of the folders the journal names.
    if (!finished) journal_guard.keep();
    return replaced;
}

}  // namespace tallowbox
