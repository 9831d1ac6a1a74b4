#include "valheim/bepinex/runtime_swap_record.h"

#include <algorithm>
#include <span>
#include <string>

#include "core/display_path.h"
#include "core/files/changed_meanwhile.h"
#include "core/files/atomic_write.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/new_names.h"
#include "core/files/read_limited.h"
#include "core/files/record_fields.h"
#include "core/files/unsynced_change.h"
#include "core/logging.h"
#include "valheim/valheim_log.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRecordHeader = "tallowbox runtime into profile, by lasting identity\n";
// A swap per file a pack's configuration brings, thousands; anything far longer is not ours.
constexpr std::uint64_t kRecordLimit = 64 * 1024 * 1024;
// Names tried for an old entry kept beside a profile's private folder.
constexpr int kMostKeptNames = 100;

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

// An old entry that cannot get its name back (something the change did not make took it since) leaves
// the private folder, which goes, for a name of its own in `base` beside it, where the player finds
// it and the game loads nothing; the log says where. Whether it is there, on the disk.
bool keep_where_found(const RecordedSwap& swap, const fs::path& base) {
    const auto stem = swap.target.filename().string() + " (kept by Tallowbox)";
    auto moved = rename_to_free_name(swap.kept, base, stem, kMostKeptNames);
    if (!moved || !sync_folder(base)) {
        log::warn(kValheimLog, display_path(swap.target) +
                                   " holds one Tallowbox did not put there, and the one an "
                                   "interrupted change replaced could not be moved beside it; "
                                   "it is tried again at the next start.");
        return false;
    }
    log::warn(kValheimLog, display_path(swap.target) + " holds one Tallowbox did not put there, so the one an " +
                               "interrupted change replaced is kept as " + display_path(*moved) + ".");
    return true;
}

// Puts every swap back, newest first, as the next start does after a kill; whether every one ended
// so, the record then free to go.
bool put_back_recorded_swaps(const std::vector<RecordedSwap>& swaps, const fs::path& base) {
    bool all = true;
    for (auto one = swaps.rbegin(); one != swaps.rend(); ++one) {
        auto end = put_back_swap(*one);
        if (!end || (*end == SwapEnd::kOldHidden && !keep_where_found(*one, base))) all = false;
    }
    return all;
}

// The last swap in one step: a folder trades places with the old one where the file system can; a
// file's swap is one step already.
Result<void, std::error_code> take_place_at_once(const RecordedSwap& last) {
    if (last.form == RecordedSwap::Form::kFolder && !last.kept.empty()) {
        auto exchanged = exchange_paths(last.fresh, last.target);
        if (exchanged || !exchange_unavailable(exchanged.error())) return exchanged;
    }
    return swap_in_unsynced(last);
}

}  // namespace

Result<void, std::error_code> commit_runtime_swap(const RecordedSwap& last) {
    if (auto in = take_place_at_once(last); !in) return in;
    // From here the change stands: a failed wait for the disk is answered as such, never undone.
    if (auto synced = sync_folder(last.target.parent_path()); !synced) return fail(unsynced_change(synced.error()));
    return {};
}

Result<void, RecordedChangeFailure> carry_out_recorded_swaps(const fs::path& record, const fs::path& base,
                                                             const std::vector<RecordedSwap>& swaps) {
    if (auto recorded = write_runtime_swap_record(record, base, swaps); !recorded) {
        // Nothing has changed, whatever the wait for the record's folder said.
        return fail(RecordedChangeFailure{unmarked_cause(recorded.error()), true, {}});
    }
    // From here the record leads: a failure puts every swap back, as the next start does after a
    // kill, and where that cannot be done the record stays for the next start.
    auto undone = [&](const std::error_code& cause, const RecordedSwap& at) {
        return fail(RecordedChangeFailure{cause, put_back_recorded_swaps(swaps, base), at.target});
    };
    const auto before_last = std::span(swaps).first(swaps.size() - 1);
    for (const auto& swap : before_last) {
        if (auto swapped = swap_in_unsynced(swap); !swapped) return undone(swapped.error(), swap);
    }
    // On the disk before the commit point, which a power cut must never find without them.
    for (const auto& folder : changed_folders(before_last)) {
        if (auto synced = sync_folder(folder); !synced) return undone(synced.error(), swaps.back());
    }
    // The commit point: the last swap's new entry in its place, in place of what it meant to replace.
    auto committed = commit_runtime_swap(swaps.back());
    if (!committed && !is_unsynced_change(committed.error())) return undone(committed.error(), swaps.back());
    // What the private folder holds now (what the swaps set aside) only waits to go.
    (void)remove_file(record);
    if (!committed) return fail(RecordedChangeFailure{committed.error(), true, swaps.back().target});
    return {};
}

CommandError recorded_change_failed(const RecordedChangeFailure& failure, const ReplaceFailure& failed) {
    if (!is_changed_meanwhile(failure.error)) return failed(failure.error);
    return command_error("CONFIG_CHANGED", display_path(failure.at) +
                                               " changed outside Tallowbox while it was being replaced, so Tallowbox "
                                               "left the profile as it was. Try again.");
}

std::optional<bool> runtime_swaps_committed(const std::vector<RecordedSwap>& swaps) {
    if (swaps.empty()) return false;
    auto stands = swap_stands(swaps.back());
    if (!stands) return std::nullopt;
    return *stands;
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
                   !committed || (!*committed && !put_back_recorded_swaps(*swaps, base))) {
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
