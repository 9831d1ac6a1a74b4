#include "valheim/bepinex/runtime_into_profile.h"

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/files/disk_full.h"
#include "core/files/file_copy.h"
#include "core/files/file_steps.h"
#include "core/files/mirror_tree.h"
#include "core/files/new_names.h"
#include "core/files/recorded_change.h"
#include "core/files/recorded_swap.h"
#include "core/files/swap_plan.h"
#include "core/files/tree_sync.h"
#include "valheim/bepinex/bepinex_runtime.h"
#include "valheim/packs/pack_tree.h"
#include "valheim/profile_recorded_changes.h"
#include "valheim/valheim_log.h"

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
        planned = merge ? plan_overlay(swaps, staged, live, holder) : plan_swap(swaps, staged, live, holder);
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
    settle_earlier_profile_changes(workspace);
    // Inside the BepInEx folder, so every rename stays on its file system; BepInEx reads nothing
    // there but its plugins and patchers folders.
    auto holder = create_temporary_folder(bepinex);
    if (!holder) return replace_failure(holder.error());
    TemporaryGuard guard(*holder);

    // Everything that takes room on the disk comes first; only renames change the profile.
    std::vector<RecordedSwap> swaps;
    if (auto staged = stage_patchers(swaps, package, bepinex, *holder, workspace); !staged) return staged;
    if (auto staged = stage_core(swaps, package, bepinex, *holder, workspace); !staged) return staged;
    auto carried_out = carry_out_recorded_change(*holder, bepinex, swaps, kValheimLog);
    if (!carried_out) {
        if (!carried_out.error().ended) guard.keep();
        return profile_change_failed(carried_out.error(), replace_failure);
    }
    return {};
}

}  // namespace tallowbox::valheim
