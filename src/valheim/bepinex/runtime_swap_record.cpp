#include "valheim/bepinex/runtime_swap_record.h"

#include <algorithm>
#include <span>
#include <string>

#include "core/display_path.h"
#include "core/files/atomic_write.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/interrupted_replace.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/read_limited.h"
#include "core/files/record_fields.h"
#include "core/logging.h"
#include "valheim/valheim_log.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRecordHeader = "tallowbox runtime into profile, by lasting identity\n";
// A swap per file a pack's configuration brings, thousands; anything far longer is not ours.
constexpr std::uint64_t kRecordLimit = 64 * 1024 * 1024;

// A path below the folder: relative, and never stepping up out of it.
bool stays_below(const fs::path& relative) {
    return !relative.empty() && relative.is_relative() &&
           std::none_of(relative.begin(), relative.end(), [](const fs::path& part) { return part == ".."; });
}

RecordedSwap named_from(RecordedSwap swap, const fs::path& bepinex) {
    swap.target = swap.target.lexically_relative(bepinex);
    swap.fresh = swap.fresh.lexically_relative(bepinex);
    if (!swap.kept.empty()) swap.kept = swap.kept.lexically_relative(bepinex);
    return swap;
}

std::optional<RecordedSwap> placed_in(RecordedSwap swap, const fs::path& bepinex) {
    const bool sound = !swap.by_name && swap.fresh_id && stays_below(swap.target) && stays_below(swap.fresh) &&
                       (swap.kept.empty() || stays_below(swap.kept));
    if (!sound) return std::nullopt;
    swap.target = bepinex / swap.target;
    swap.fresh = bepinex / swap.fresh;
    if (!swap.kept.empty()) swap.kept = bepinex / swap.kept;
    return swap;
}

bool holds_record(const fs::path& holder) { return is_plain_file(holder / kRuntimeSwapRecord); }

// Each workspace and its BepInEx folder. A link to a folder is not one of ours: what it leads to is
// not settled.
std::vector<fs::path> record_folders(const fs::path& profiles_dir) {
    std::vector<fs::path> folders;
    auto entries = list_folder(profiles_dir);
    if (!entries) return folders;
    for (const auto& entry : *entries) {
        std::error_code look;
        if (fs::symlink_status(entry.path, look).type() == fs::file_type::directory) {
            folders.push_back(entry.path);
            folders.push_back(entry.path / "BepInEx");
        }
    }
    return folders;
}

// Each folder a swap changed, once.
std::vector<fs::path> changed_folders(std::span<const RecordedSwap> swaps) {
    std::vector<fs::path> folders;
    for (const auto& swap : swaps) {
        auto folder = swap.target.parent_path();
        if (std::ranges::find(folders, folder) == folders.end()) folders.push_back(std::move(folder));
    }
    return folders;
}

}  // namespace

Result<void, std::error_code> commit_runtime_swap(const RecordedSwap& last) {
    if (!last.kept.empty()) {
        auto exchanged = exchange_paths(last.fresh, last.target);
        if (exchanged) return sync_folder(last.target.parent_path());
        if (!exchange_unavailable(exchanged.error())) return exchanged;
    }
    return swap_in(last);
}

Result<void, RecordedChangeFailure> carry_out_recorded_swaps(const fs::path& record, const fs::path& base,
                                                             const std::vector<RecordedSwap>& swaps) {
    if (auto recorded = write_runtime_swap_record(record, base, swaps); !recorded) {
        return fail(RecordedChangeFailure{recorded.error(), true});
    }
    // From here the record leads: a failure puts every swap back, as the next start does after a
    // kill, and where that cannot be done the record stays for the next start.
    auto undone = [&](const std::error_code& cause) {
        return fail(RecordedChangeFailure{cause, put_back_changes(swaps)});
    };
    const auto before_last = std::span(swaps).first(swaps.size() - 1);
    for (const auto& swap : before_last) {
        if (auto swapped = swap_in_unsynced(swap); !swapped) return undone(swapped.error());
    }
    // On the disk before the commit point, which a power cut must never find without them.
    for (const auto& folder : changed_folders(before_last)) {
        if (auto synced = sync_folder(folder); !synced) return undone(synced.error());
    }
    // The commit point: the last swap's new entry in its place (synced before the answer).
    if (auto committed = commit_runtime_swap(swaps.back()); !committed) return undone(committed.error());
    // What the private folder holds now (what the swaps set aside) only waits to go.
    (void)remove_file(record);
    return {};
}

std::optional<bool> runtime_swaps_committed(const std::vector<RecordedSwap>& swaps) {
    if (swaps.empty() || !swaps.back().fresh_id) return false;
    auto held = holds_recorded(swaps.back().target, *swaps.back().fresh_id);
    if (!held) return std::nullopt;
    return *held;
}

Result<void, std::error_code> write_runtime_swap_record(const fs::path& record, const fs::path& bepinex,
                                                        const std::vector<RecordedSwap>& swaps) {
    RecordFieldWriter out(kRecordHeader);
    out.add(swaps.size());
    for (const auto& swap : swaps) out.add(named_from(swap, bepinex));
    auto written = atomic_replace_by_step(record, out.text);
    if (!written) return fail(written.error().error);
    return {};
}

std::optional<std::vector<RecordedSwap>> read_runtime_swap_record(const fs::path& record, const fs::path& bepinex) {
    auto text = read_limited(record, kRecordLimit);
    if (!text || !text->starts_with(kRecordHeader)) return std::nullopt;
    RecordFieldReader in{std::string_view(*text).substr(kRecordHeader.size())};
    const auto count = in.number();
    std::vector<RecordedSwap> swaps;
    for (std::uint64_t i = 0; in.good && i < count; ++i) {
        auto swap = placed_in(in.swap(), bepinex);
        if (!swap) return std::nullopt;
        swaps.push_back(std::move(*swap));
    }
    if (!in.good || !in.rest.empty()) return std::nullopt;
    return swaps;
}

std::size_t settle_interrupted_runtime_copies(const fs::path& profiles_dir, fs::file_time_type started) {
    std::size_t settled = 0;
    const auto folders = record_folders(profiles_dir);
    for (const auto& holder : leftovers_in(folders, started, is_tallowbox_temporary, LeftoverKind::kFolder)) {
        if (!holds_record(holder)) continue;
        const auto record = holder / kRuntimeSwapRecord;
        const auto base = holder.parent_path();
        auto swaps = read_runtime_swap_record(record, base);
        if (!swaps) {
            log::warn(kValheimLog, "The record of an interrupted change of " + display_path(base) +
                                       " could not be read; it is dropped.");
        } else if (auto committed = runtime_swaps_committed(*swaps);
                   !committed || (!*committed && !put_back_changes(*swaps))) {
            log::warn(kValheimLog, "An interrupted change of " + display_path(base) +
                                       " could not be put back; it is tried again at the next start.");
            continue;
        }
        // The record first: a folder half removed is then only swept.
        if (remove_file(record) && remove_own_tree(holder)) ++settled;
    }
    return settled;
}

bool runtime_copy_unsettled(const fs::path& folder) {
    auto entries = list_folder(folder);
    if (!entries) return false;
    return std::ranges::any_of(*entries, [](const ListedEntry& entry) {
        return is_tallowbox_temporary(entry.name) && holds_record(entry.path);
    });
}

}  // namespace tallowbox::valheim
