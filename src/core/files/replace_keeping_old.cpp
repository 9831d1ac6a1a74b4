#include "core/files/replace_keeping_old.h"

#include <utility>

#include "core/files/atomic_write.h"
#include "core/files/entry_identity.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/new_names.h"
#include "core/side_job.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// Where the file system cannot exchange, how many times the file is kept anew when another program
// saved over it meanwhile before that save is left standing.
constexpr int kKeepingTries = 3;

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

// Whether the file system of `folder` can exchange two names, asked where no earlier kept copy stands
// to ask it with: the new file trades places with an empty temporary file and takes its name back
// over it.
Result<bool, std::error_code> exchanges_in(const fs::path& folder, const fs::path& fresh) {
    auto probe = create_empty_temporary_file(folder);
    if (!probe) return fail(probe.error());
    TemporaryGuard empty(*probe);
    if (auto exchanged = exchange_paths(fresh, *probe); !exchanged) {
        if (exchange_unavailable(exchanged.error())) return false;
        return fail(exchanged.error());
    }
    if (auto back = rename_path(*probe, fresh); !back) return fail(back.error());
    empty.keep();
    return true;
}

// How the new file stands once take_kept_name has answered.
enum class KeptName {
    kTaken,              // under the kept name
    kTakenEarlierAside,  // under the kept name, the earlier kept copy under its temporary one
    kNotExchanging,      // as it was: the file system cannot exchange
};

// Gives the new file the kept name where the file system can exchange. An earlier kept copy trades
// places with it, so a failure later can give that copy its name back; without one, the file system
// is asked first. Where it cannot exchange, nothing is renamed.
Result<KeptName, std::error_code> take_kept_name(const fs::path& fresh, const fs::path& kept, const fs::path& folder) {
    if (stands_at(kept)) {
        auto exchanged = exchange_paths(fresh, kept);
        if (exchanged) return KeptName::kTakenEarlierAside;
        if (exchange_unavailable(exchanged.error())) return KeptName::kNotExchanging;
        return fail(exchanged.error());
    }
    auto exchanges = exchanges_in(folder, fresh);
    if (!exchanges) return fail(exchanges.error());
    if (!*exchanges) return KeptName::kNotExchanging;
    if (auto renamed = rename_path(fresh, kept); !renamed) return fail(renamed.error());
    return KeptName::kTaken;
}

// Where the file system cannot exchange: the target's file takes the kept name first, and the new file
// is renamed over the target once the target is seen to be still the file kept, so the target's name
// is never free. One another program saved there meanwhile is kept in its turn; after a few, the last
// stays (EEXIST). Only a save in the moment between that look and the rename is replaced unkept:
// without an exchange nothing closes it.
Result<void, KeepingReplaceFailure> keep_then_replace(const fs::path& fresh, const fs::path& kept,
                                                      const fs::path& target, const fs::path& folder) {
    for (int tries = 0; tries < kKeepingTries; ++tries) {
        auto before = entry_identity(target);
        if (!before) return failed(KeepingReplaceStep::kKeep, before.error());
        if (!*before)
            return failed(KeepingReplaceStep::kKeep, std::make_error_code(std::errc::no_such_file_or_directory));
        auto second = keep_under_temporary_name(target, folder);
        if (!second) return failed(KeepingReplaceStep::kKeep, second.error());
        // A rename between two names of one file leaves both (a kill before left the kept name a
        // second name of the target): what is left of the temporary one goes.
        const TemporaryGuard unnamed(*second);
        if (auto named = rename_path(*second, kept); !named) return failed(KeepingReplaceStep::kKeep, named.error());
        auto now = entry_identity(target);
        if (!now) return failed(KeepingReplaceStep::kCommit, now.error());
        if (!*now || !is_recorded_one(**before, **now)) continue;
        if (auto in = rename_path(fresh, target); !in) return failed(KeepingReplaceStep::kCommit, in.error());
        return {};
    }
    return failed(KeepingReplaceStep::kCommit, std::make_error_code(std::errc::file_exists));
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
    auto taken = take_kept_name(fresh, kept, folder);
    if (!taken) return failed(KeepingReplaceStep::kKeep, taken.error());
    // Where the file system can exchange, the target holds its old file until the exchange and the new
    // one after it, and the kept name exactly what stood in the target's place at that moment. A kill
    // before it leaves the new file under the kept name, never applied, and the target as it was.
    if (*taken == KeptName::kNotExchanging) {
        if (auto replaced = keep_then_replace(fresh, kept, target, folder); !replaced) return fail(replaced.error());
    } else if (auto exchanged = exchange_paths(kept, target); !exchanged) {
        if (*taken == KeptName::kTakenEarlierAside) {
            (void)rename_path(fresh, kept);
        } else {
            (void)remove_file(kept);
        }
        return failed(KeepingReplaceStep::kCommit, exchanged.error());
    }
    if (auto kept_synced = sync_file(kept); !kept_synced) return failed(KeepingReplaceStep::kSync, kept_synced.error());
    if (auto done = synced(folder); !done) return fail(done.error());
    return true;
}

}  // namespace tallowbox
