/*
 * Turns a staged tree into a list of swaps to be carried out later. The walk goes down where
 * staged and live both have a folder, and hands each other entry to plan_swap, which appends one
 * swap naming the new entry, its target and where the old one is kept. Planning leaves the live
 * names as they are, but second names for files to be replaced are already made in the holder. A
 * failure stops the walk and leaves the swaps appended so far in the list. expect_as_read edits
 * swaps already in the list, so it has to come after planning.
 */
#include "core/files/swap_plan.h"

#include <string>

#include "core/files/entry_identity.h"
#include "core/files/file_steps.h"
#include "core/files/new_names.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

Result<void, std::error_code> plan_overlay_below(std::vector<RecordedSwap>& swaps, const fs::path& staged,
                                                 const fs::path& live, const fs::path& holder,
                                                 const TakesPlaceWhole& whole, const fs::path& relative) {
    auto entries = list_folder_entries(staged);
    if (!entries) return fail(entries.error());
    for (const auto& entry : *entries) {
        const auto name = entry.path().filename();
        const auto target = live / name;
        const auto below = relative / name;
        // A live link to a folder is not entered: the staged folder is planned against the link
        // itself. An empty staged folder over a live folder adds no swap.
        const bool merge = is_own_folder(entry.path()) && is_own_folder(target) && !(whole && whole(below));
        auto planned = merge ? plan_overlay_below(swaps, entry.path(), target, holder, whole, below)
                             : plan_swap(swaps, entry.path(), target, holder);
        if (!planned) return planned;
    }
    return {};
}

}  // namespace

bool is_own_folder(const fs::path& path) {
    std::error_code look;
    return fs::symlink_status(path, look).type() == fs::file_type::directory;
}

Result<void, std::error_code> plan_swap(std::vector<RecordedSwap>& swaps, const fs::path& fresh, const fs::path& target,
                                        const fs::path& holder) {
    auto fresh_id = entry_identity(fresh);
    if (!fresh_id) return fail(fresh_id.error());
    if (!*fresh_id) return fail(std::make_error_code(std::errc::no_such_file_or_directory));
    // A missing target counts as no folder, so a new file over a free name is kFile and a new
    // folder there kFolder.
    const bool file = !is_own_folder(fresh) && !is_own_folder(target);
    RecordedSwap swap{file ? RecordedSwap::Form::kFile : RecordedSwap::Form::kFolder,
                      target,
                      fresh,
                      **fresh_id,
                      {},
                      std::nullopt,
                      false};
    if (stands_at(target)) {
        // Named before it is kept: the swap takes out only this one, whatever the kept name holds. One
        // that cannot be examined (a bad sector) fails the plan with its own error: named by nothing,
        // it would be taken for one changed meanwhile, every time.
        auto kept_id = entry_identity(target);
        if (!kept_id) return fail(kept_id.error());
        swap.kept_id = *kept_id;
        if (file) {
            auto kept = keep_under_temporary_name(target, holder);
            if (!kept) return fail(kept.error());
            swap.kept = *kept;
        } else {
            // Only the name is chosen here. The size is the index this swap is about to get, so
            // names within one list differ: with two swaps planned, this is "aside-2". A second
            // list sharing the holder would start again at "aside-0".
            swap.kept = holder / ("aside-" + std::to_string(swaps.size()));
        }
    }
    swaps.push_back(std::move(swap));
    return {};
}

Result<void, std::error_code> plan_overlay(std::vector<RecordedSwap>& swaps, const fs::path& staged,
                                           const fs::path& live, const fs::path& holder, const TakesPlaceWhole& whole) {
    return plan_overlay_below(swaps, staged, live, holder, whole, {});
}

void expect_as_read(std::vector<RecordedSwap>& swaps, const ReadFiles& read) {
    for (auto& swap : swaps) {
        if (swap.form != RecordedSwap::Form::kFile) continue;
        // Paths are matched as spelled, so a key "a/./b" misses the target "a/b", and that swap
        // keeps the identity found in planning.
        if (auto found = read.find(swap.target); found != read.end()) swap.kept_id = found->second;
    }
}

}  // namespace tallowbox
