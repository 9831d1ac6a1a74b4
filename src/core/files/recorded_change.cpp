#include "core/files/recorded_change.h"

#include <algorithm>
#include <string>

#include "core/display_path.h"
#include "core/files/atomic_write.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/new_names.h"
#include "core/files/read_limited.h"
#include "core/files/record_fields.h"
#include "core/files/unsynced_change.h"
#include "core/logging.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRecordHeader = "tallowbox runtime into profile, by lasting identity\n";
// A swap per file a pack's configuration brings, thousands; anything far longer is not ours.
constexpr std::uint64_t kRecordLimit = 64 * 1024 * 1024;
// Names tried for an old entry kept beside.
constexpr int kMostKeptNames = 100;

// A path below the folder: relative, and never stepping up out of it.
bool stays_below(const fs::path& relative) {
    return !relative.empty() && relative.is_relative() &&
           std::none_of(relative.begin(), relative.end(), [](const fs::path& part) { return part == ".."; });
}

RecordedSwap named_from(RecordedSwap swap, const fs::path& base) {
    swap.target = swap.target.lexically_relative(base);
    swap.fresh = swap.fresh.lexically_relative(base);
    if (!swap.kept.empty()) swap.kept = swap.kept.lexically_relative(base);
    return swap;
}

std::optional<RecordedSwap> placed_in(RecordedSwap swap, const fs::path& base) {
    const bool sound = !swap.by_name && swap.fresh_id && stays_below(swap.target) && stays_below(swap.fresh) &&
                       (swap.kept.empty() || stays_below(swap.kept));
    if (!sound) return std::nullopt;
    swap.target = base / swap.target;
    swap.fresh = base / swap.fresh;
    if (!swap.kept.empty()) swap.kept = base / swap.kept;
    return swap;
}

bool holds_record(const fs::path& holder) { return is_plain_file(holder / kChangeRecordName); }

// Each folder a swap changed, once.
std::vector<fs::path> changed_folders(std::span<const RecordedSwap> swaps) {
    std::vector<fs::path> folders;
    for (const auto& swap : swaps) {
        auto folder = swap.target.parent_path();
        if (std::ranges::find(folders, folder) == folders.end()) folders.push_back(std::move(folder));
    }
    return folders;
}

Result<void, std::error_code> sync_changed_folders(std::span<const RecordedSwap> swaps) {
    for (const auto& folder : changed_folders(swaps)) {
        if (auto synced = sync_folder(folder); !synced) return synced;
    }
    return {};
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

// Whether the change was carried out: its last swap's new entry holds the name in place of what it
// meant to replace. None when that cannot be told.
std::optional<bool> carried_out(const std::vector<RecordedSwap>& swaps) {
    if (swaps.empty()) return false;
    auto stands = swap_stands(swaps.back());
    if (!stands) return std::nullopt;
    return *stands;
}

// Ends the change a holder's record names: put back unless it was carried out, its folders on the
// disk either way. Whether it ended, the record then free to go.
bool end_recorded_change(const fs::path& holder, std::string_view log_target) {
    const auto base = holder.parent_path();
    auto swaps = read_change_record(holder / kChangeRecordName, base);
    if (!swaps) {
        log::warn(log_target, "The record of an interrupted change of " + display_path(base) +
                                  " could not be read; it is dropped.");
        return true;
    }
    const auto committed = carried_out(*swaps);
    // Carried out, it stands once its folders are on the disk; the put-back waits for them itself.
    const bool ended = committed &&
                       (*committed ? sync_changed_folders(*swaps).ok() : put_back_swaps(*swaps, base, log_target));
    if (!ended) {
        log::warn(log_target, "An interrupted change of " + display_path(base) +
                                  " could not be ended; it is tried again at the next start.");
    }
    return ended;
}

}  // namespace

Result<void, std::error_code> write_change_record(const fs::path& record, const fs::path& base,
                                                  const std::vector<RecordedSwap>& swaps) {
    RecordFieldWriter out(kRecordHeader);
    out.add(swaps.size());
    for (const auto& swap : swaps) out.add(named_from(swap, base));
    auto written = atomic_replace_by_step(record, out.text);
    if (!written) return fail(written.error().error);
    return {};
}

std::optional<std::vector<RecordedSwap>> read_change_record(const fs::path& record, const fs::path& base) {
    auto text = read_limited(record, kRecordLimit);
    if (!text || !text->starts_with(kRecordHeader)) return std::nullopt;
    RecordFieldReader in{std::string_view(*text).substr(kRecordHeader.size())};
    const auto count = in.number();
    std::vector<RecordedSwap> swaps;
    for (std::uint64_t i = 0; in.good && i < count; ++i) {
        auto swap = placed_in(in.swap(), base);
        if (!swap) return std::nullopt;
        swaps.push_back(std::move(*swap));
    }
    if (!in.good || !in.rest.empty()) return std::nullopt;
    return swaps;
}

bool keep_beside(const RecordedSwap& swap, const std::optional<fs::path>& beside, std::string_view log_target) {
    const auto stem = swap.target.filename().string() + " (kept by Tallowbox)";
    const auto folder = beside.value_or(swap.target.parent_path());
    auto moved = rename_to_free_name(swap.kept, folder, stem, kMostKeptNames);
    if (!moved || !sync_folder(folder)) {
        log::warn(log_target, display_path(swap.target) +
                                  " holds one Tallowbox did not put there, and the one an interrupted change replaced "
                                  "could not be moved beside it; it is tried again at the next start.");
        return false;
    }
    log::warn(log_target, display_path(swap.target) + " holds one Tallowbox did not put there, so the one an " +
                              "interrupted change replaced is kept as " + display_path(*moved) + ".");
    return true;
}

bool put_back_one(const RecordedSwap& swap, const std::optional<fs::path>& beside, std::string_view log_target) {
    auto end = put_back_swap(swap);
    return end && (*end != SwapEnd::kOldHidden || keep_beside(swap, beside, log_target));
}

bool put_back_swaps(std::span<const RecordedSwap> swaps, const std::optional<fs::path>& beside,
                    std::string_view log_target) {
    bool all = true;
    for (auto one = swaps.rbegin(); one != swaps.rend(); ++one) {
        if (!put_back_one(*one, beside, log_target)) all = false;
    }
    return all;
}

Result<void, RecordedChangeFailure> carry_out_recorded_change(const fs::path& holder, const fs::path& base,
                                                              const std::vector<RecordedSwap>& swaps,
                                                              std::string_view log_target) {
    const auto record = holder / kChangeRecordName;
    if (auto recorded = write_change_record(record, base, swaps); !recorded) {
        // Nothing has changed, whatever the wait for the record's folder said; a record that took its
        // name is left to the holder's removal.
        return fail(RecordedChangeFailure{unmarked_cause(recorded.error()), true, {}});
    }
    // From here the record leads: a failure puts every swap back, as the next start does after a
    // kill, and where that cannot be done the record stays for the next start.
    auto undone = [&](const std::error_code& cause, const RecordedSwap& at) {
        return fail(RecordedChangeFailure{cause, put_back_swaps(swaps, base, log_target), at.target});
    };
    const auto before_last = std::span(swaps).first(swaps.size() - 1);
    for (const auto& swap : before_last) {
        if (auto swapped = swap_in_unsynced(swap); !swapped) return undone(swapped.error(), swap);
    }
    // On the disk before the commit point, which a power cut must never find without them.
    if (auto synced = sync_changed_folders(before_last); !synced) return undone(synced.error(), swaps.back());
    // The commit point: the last swap's new entry in its place, in place of what it meant to replace.
    if (auto committed = take_place_at_once(swaps.back()); !committed) {
        return undone(committed.error(), swaps.back());
    }
    // From here the change stands. Until its last folder is on the disk, the record and what the swaps
    // set aside stay: a power cut may still have the disk hold only a part of it.
    if (auto synced = sync_folder(swaps.back().target.parent_path()); !synced) {
        return fail(RecordedChangeFailure{unsynced_change(synced.error()), false, swaps.back().target});
    }
    // What the holder holds now (what the swaps set aside) only waits to go.
    (void)remove_file(record);
    return {};
}

std::size_t settle_recorded_changes(std::span<const fs::path> folders, std::optional<fs::file_time_type> started,
                                    std::string_view log_target) {
    std::size_t settled = 0;
    const auto before = started.value_or(fs::file_time_type::max());
    for (const auto& holder : leftovers_in(folders, before, is_tallowbox_temporary, LeftoverKind::kFolder)) {
        if (!holds_record(holder) || !end_recorded_change(holder, log_target)) continue;
        // The record first: a holder half removed is then only swept.
        if (remove_file(holder / kChangeRecordName) && remove_own_tree(holder)) ++settled;
    }
    return settled;
}

bool recorded_change_unsettled(const fs::path& folder) {
    auto entries = list_folder(folder);
    if (!entries) return false;
    return std::ranges::any_of(*entries, [](const ListedEntry& entry) {
        return is_tallowbox_temporary(entry.name) && holds_record(entry.path);
    });
}

}  // namespace tallowbox
