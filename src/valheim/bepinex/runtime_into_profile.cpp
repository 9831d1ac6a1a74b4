#include "valheim/bepinex/runtime_into_profile.h"

#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/files/disk_full.h"
#include "core/files/entry_identity.h"
#include "core/files/file_copy.h"
#include "core/files/file_steps.h"
#include "core/files/interrupted_replace.h"
#include "core/files/mirror_tree.h"
#include "core/files/new_names.h"
#include "core/files/recorded_swap.h"
#include "core/files/tree_sync.h"
#include "valheim/bepinex/bepinex_runtime.h"
#include "valheim/bepinex/runtime_swap_record.h"
#include "valheim/packs/pack_tree.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

constexpr ErrorText kRuntimeCopyFailed{"PROFILE_WRITE", "Tallowbox cannot copy the BepInEx runtime into this profile."};
constexpr ErrorText kRuntimeReplaceFailed{"PROFILE_WRITE",
                                          "Tallowbox cannot replace the BepInEx runtime in this profile."};

// A copy out of the package that failed: reading the package, or writing the profile.
CommandError package_copy_failure(const TreeCopyFailure& failure, const fs::path& workspace) {
    const bool writing = failure.step == TreeCopyStep::kCreateFolder ||
                         (failure.step == TreeCopyStep::kCopyFile && !failed_reading_source(failure.error));
    if (!writing) {
        return command_error("FILE_UNREADABLE", "Tallowbox cannot read the BepInEx package to copy into this profile.");
    }
    return write_failed(kRuntimeCopyFailed, failure.error, workspace);
}

// A folder itself, not a link to one.
bool is_own_folder(const fs::path& path) {
    std::error_code look;
    return fs::symlink_status(path, look).type() == fs::file_type::directory;
}

// The staged `fresh` is to take `target`'s name, and what holds it now is kept in the private
// folder until the change ends. A file goes in by one rename over the name, its old one kept by a
// second name made beforehand, so a change put back takes it out by removal where nothing held the
// name; a folder (or one where a folder stands) goes in once the old one stepped aside. Each is named
// by its identity, so a put-back takes out of the name only what the change put there.
Result<void, std::error_code> plan_swap(std::vector<RecordedSwap>& swaps, const fs::path& fresh, const fs::path& target,
                                        const fs::path& holder) {
    auto fresh_id = entry_identity(fresh);
    if (!fresh_id) return fail(fresh_id.error());
    if (!*fresh_id) return fail(std::make_error_code(std::errc::no_such_file_or_directory));
    const bool file = !is_own_folder(fresh) && !is_own_folder(target);
    RecordedSwap swap{file ? RecordedSwap::Form::kFile : RecordedSwap::Form::kFolder,
                      target,
                      fresh,
                      **fresh_id,
                      {},
                      std::nullopt,
                      false};
    if (stands_at(target)) {
        if (file) {
            auto kept = link_to_temporary_file(target, holder);
            if (!kept) return fail(kept.error());
            swap.kept = *kept;
        } else {
            swap.kept = holder / ("aside-" + std::to_string(swaps.size()));
        }
        swap.kept_id = known_identity(file ? swap.kept : target);
    }
    swaps.push_back(std::move(swap));
    return {};
}

// The staged package patchers go into the player's own patchers folder an entry at a time, into
// the folders both have, so the folder and whatever arrives in it stay.
Result<void, std::error_code> plan_patchers_merge(std::vector<RecordedSwap>& swaps, const fs::path& staged,
                                                  const fs::path& live, const fs::path& holder) {
    auto entries = list_folder_entries(staged);
    if (!entries) return fail(entries.error());
    for (const auto& entry : *entries) {
        const auto target = live / entry.path().filename();
        const bool both_folders = is_own_folder(entry.path()) && is_own_folder(target);
        auto planned = both_folders ? plan_patchers_merge(swaps, entry.path(), target, holder)
                                    : plan_swap(swaps, entry.path(), target, holder);
        if (!planned) return planned;
    }
    return {};
}

// The patchers staged in `holder` and their swaps. Into a patchers folder of the profile's own the
// package's entries go one by one; where there is none, or only a link to one, a folder of the
// profile's own takes the name whole, holding what the link leads to (mirrored, so nothing is
// written through it) and the package's patchers, or nothing.
Result<void> stage_patchers(std::vector<RecordedSwap>& swaps, const fs::path& package, const fs::path& bepinex,
                            const fs::path& holder, const fs::path& workspace) {
    const auto brought = package / "BepInEx" / "patchers";
    const auto live = bepinex / "patchers";
    const auto staged = holder / "patchers";
    const bool brings = is_folder(brought);
    const bool merge = is_own_folder(live);
    if (!merge) {
        auto started = is_folder(live) ? mirror_tree(live, staged) : create_folders(staged);
        if (!started) {
            return write_failed(brings ? kRuntimeCopyFailed : kPatchersFolderUncreatable, started.error(), workspace);
        }
    }
    if (brings) {
        if (auto copied = copy_filtered_tree(brought, staged); !copied) {
            return package_copy_failure(copied.error(), workspace);
        }
    }
    if (!brings && merge) return {};
    auto planned = sync_tree(staged);
    if (planned) {
        planned = merge ? plan_patchers_merge(swaps, staged, live, holder) : plan_swap(swaps, staged, live, holder);
    }
    if (!planned) return write_failed(kRuntimeCopyFailed, planned.error(), workspace);
    return {};
}

// The package's core staged whole in `holder`, and its swap, the last: its preloader marks the
// profile ready.
Result<void> stage_core(std::vector<RecordedSwap>& swaps, const fs::path& package, const fs::path& bepinex,
                        const fs::path& holder, const fs::path& workspace) {
    const auto staged = holder / "core";
    if (auto copied = copy_filtered_tree(package / "BepInEx" / "core", staged); !copied) {
        return package_copy_failure(copied.error(), workspace);
    }
    if (auto synced = sync_tree(staged); !synced) {
        return write_failed(kRuntimeCopyFailed, synced.error(), workspace);
    }
    if (!is_plain_file(staged / "BepInEx.Preloader.dll")) {
        return command_error("RUNTIME_PACKAGE_MISSING",
                             "The BepInEx package is missing BepInEx/core/BepInEx.Preloader.dll.");
    }
    if (auto planned = plan_swap(swaps, staged, bepinex / "core", holder); !planned) {
        return write_failed(kRuntimeCopyFailed, planned.error(), workspace);
    }
    return {};
}

}  // namespace

Result<void> copy_runtime_into_profile(const fs::path& package, const fs::path& workspace) {
    const fs::path bepinex = workspace / "BepInEx";
    auto replace_failure = [&](const std::error_code& cause) {
        return write_failed(kRuntimeReplaceFailed, cause, workspace);
    };
    if (auto made = create_folders(bepinex); !made) return replace_failure(made.error());
    // Inside the BepInEx folder, so every rename stays on its file system; BepInEx reads nothing
    // there but its plugins and patchers folders.
    auto holder = create_temporary_folder(bepinex);
    if (!holder) return replace_failure(holder.error());
    TemporaryGuard guard(*holder);

    // Everything that takes room on the disk comes first; only renames change the profile.
    std::vector<RecordedSwap> swaps;
    if (auto staged = stage_patchers(swaps, package, bepinex, *holder, workspace); !staged) return staged;
    if (auto staged = stage_core(swaps, package, bepinex, *holder, workspace); !staged) return staged;
    const auto record = *holder / kRuntimeSwapRecord;
    if (auto recorded = write_runtime_swap_record(record, bepinex, swaps); !recorded) {
        return replace_failure(recorded.error());
    }

    // From here the record leads: a failure puts every swap back, as the next start does after a
    // kill, and where that cannot be done the record stays for the next start.
    auto undone = [&](const std::error_code& cause) {
        if (!put_back_changes(swaps)) guard.keep();
        return replace_failure(cause);
    };
    for (const auto& swap : std::span(swaps).first(swaps.size() - 1)) {
        if (auto swapped = swap_in(swap); !swapped) return undone(swapped.error());
    }
    // The commit point: the new core in its place (synced before the answer).
    if (auto committed = commit_runtime_swap(swaps.back()); !committed) return undone(committed.error());
    // What the private folder holds now (what the swaps set aside) only waits to go.
    (void)remove_file(record);
    return {};
}

}  // namespace tallowbox::valheim
