#include "core/files/replace_keeping_old.h"

#include <utility>

#include "core/files/atomic_write.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/new_names.h"
#include "core/side_job.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

fs::path folder_holding(const fs::path& file) {
    auto folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

KeepingReplaceFailure keeping_failure(const AtomicReplaceFailure& failure) {
    static constexpr KeepingReplaceStep kSteps[] = {KeepingReplaceStep::kCreate, KeepingReplaceStep::kWrite,
                                                    KeepingReplaceStep::kCommit};
    return {kSteps[static_cast<std::size_t>(failure.step)], failure.error};
}

auto failed(KeepingReplaceStep step, std::error_code error) { return fail(KeepingReplaceFailure{step, error}); }

// Gives the new file the kept name. An earlier kept copy trades places with it where the file
// system can, so a failure later can give that copy its name back; answers whether it did.
Result<bool, std::error_code> take_kept_name(const fs::path& fresh, const fs::path& kept) {
    if (stands_at(kept)) {
        auto exchanged = exchange_paths(fresh, kept);
        if (exchanged) return true;
        if (!exchange_unavailable(exchanged.error())) return fail(exchanged.error());
    }
    if (auto renamed = rename_path(fresh, kept); !renamed) return fail(renamed.error());
    return false;
}

// Where the file system cannot exchange (and so the earlier kept copy is gone): the new file steps
// back to its temporary name, the target's whole file goes to the kept name, and the new file takes
// the free name, never over a file saved there in between (that one stays, EEXIST). Another failure
// gives the target its name back.
Result<void, std::error_code> rename_in_turn(const fs::path& fresh, const fs::path& kept, const fs::path& target) {
    if (auto back = rename_without_replacing(kept, fresh); !back) {
        (void)remove_file(kept);
        return back;
    }
    if (auto aside = rename_path(target, kept); !aside) return aside;
    auto in = rename_without_replacing(fresh, target);
    if (!in && in.error() != std::errc::file_exists) (void)rename_without_replacing(kept, target);
    return in;
}

Result<void, KeepingReplaceFailure> synced(const fs::path& folder) {
    if (auto entries = sync_folder(folder); !entries) return failed(KeepingReplaceStep::kSync, entries.error());
    return {};
}

}  // namespace

Result<bool, KeepingReplaceFailure> atomic_replace_keeping_old(const fs::path& target, const fs::path& kept,
                                                               std::string_view bytes) {
    // A plugin may have written the old file without syncing it, and the kept copy must outlive a
    // crash whole: it is synced on the helper thread while this one writes and syncs the new content
    // (and once more after the exchange, which costs nothing when it is clean, for a file another
    // program saved over it meanwhile).
    SideJob<bool> old_synced([&] { return is_plain_file(target) && sync_file(target).ok(); });
    auto prepared = prepare_replacement(target, bytes);
    (void)old_synced.finish();
    if (!prepared) return fail(keeping_failure(prepared.error()));
    const auto folder = folder_holding(target);
    // Holds the new file until it takes a name, and the earlier kept copy once it has traded places
    // with it: either goes at the end.
    TemporaryGuard leftover(prepared->release());
    const fs::path& fresh = leftover.path();
    if (!stands_at(target)) {
        if (auto in = rename_without_replacing(fresh, target); !in)
            return failed(KeepingReplaceStep::kCommit, in.error());
        leftover.keep();
        if (auto done = synced(folder); !done) return fail(done.error());
        return false;
    }
    auto earlier_aside = take_kept_name(fresh, kept);
    if (!earlier_aside) return failed(KeepingReplaceStep::kKeep, earlier_aside.error());
    // Until this step the target holds its old file; after it the new one, and the kept name exactly
    // what stood in the target's place at that moment. A kill before it leaves the new file under
    // the kept name, never applied, and the target as it was.
    if (auto exchanged = exchange_paths(kept, target); !exchanged) {
        if (!exchange_unavailable(exchanged.error())) {
            if (*earlier_aside) {
                (void)rename_path(fresh, kept);
            } else {
                (void)remove_file(kept);
            }
            return failed(KeepingReplaceStep::kCommit, exchanged.error());
        }
        if (auto renamed = rename_in_turn(fresh, kept, target); !renamed) {
            return failed(KeepingReplaceStep::kCommit, renamed.error());
        }
    }
    if (auto kept_synced = sync_file(kept); !kept_synced) return failed(KeepingReplaceStep::kSync, kept_synced.error());
    if (auto done = synced(folder); !done) return fail(done.error());
    return true;
}

}  // namespace tallowbox
