#include "valheim/profiles/profile_change.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/files/file_steps.h"
#include "core/files/later_removal.h"
#include "core/files/new_names.h"
#include "core/files/recorded_change.h"
#include "core/files/recorded_swap.h"
#include "core/files/tree_sync.h"
#include "valheim/profile_recorded_changes.h"
#include "valheim/valheim_log.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

// The last swap commits the change; a folder's, where there is one, since a file the game or an
// editor replaces after the commit would hide that the change was carried out.
void commit_with_a_folder(std::vector<RecordedSwap>& swaps) {
    auto folder = std::find_if(swaps.rbegin(), swaps.rend(),
                               [](const RecordedSwap& swap) { return swap.form == RecordedSwap::Form::kFolder; });
    if (folder != swaps.rend()) std::rotate(folder.base() - 1, folder.base(), swaps.end());
}

}  // namespace

Result<void> change_profile(const fs::path& workspace, const StageChange& stage, const TakesPlaceWhole& whole,
                            const ReplaceFailure& failed, OldFolder old) {
    settle_earlier_profile_changes(workspace);
    // Inside the workspace, so every rename stays on its file system; the game reads nothing there
    // but its BepInEx folder.
    auto holder = create_temporary_folder(workspace);
    if (!holder) return failed(holder.error());
    TemporaryGuard guard(*holder);
    const auto staged = *holder / "staged";
    if (auto made = create_folders(staged); !made) return failed(made.error());
    ReadFiles read;
    if (auto filled = stage(staged, read); !filled) return filled;

    // Everything that takes room on the disk comes first; only renames change the workspace.
    std::vector<RecordedSwap> swaps;
    auto planned = sync_tree(staged);
    if (planned) planned = plan_overlay(swaps, staged, workspace, *holder, whole);
    if (!planned) return failed(planned.error());
    if (swaps.empty()) return {};
    expect_as_read(swaps, read);
    commit_with_a_folder(swaps);
    auto carried_out = carry_out_recorded_change(*holder, workspace, swaps, kValheimLog);
    if (!carried_out) {
        if (!carried_out.error().ended) guard.keep();
        return profile_change_failed(carried_out.error(), failed);
    }
    if (old == OldFolder::kRemoveLater) {
        // Out of the workspace before the answer, beside it, where the start-up sweep takes it if a
        // kill comes first.
        guard.keep();
        const auto beside = workspace.parent_path() / holder->filename();
        remove_tree_later(rename_without_replacing(*holder, beside) ? beside : *holder);
    }
    return {};
}

}  // namespace tallowbox::valheim
