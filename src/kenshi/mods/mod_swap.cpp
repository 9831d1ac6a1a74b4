#include "kenshi/mods/mod_swap.h"

#include <array>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/display_path.h"
#include "core/files/atomic_write.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/folder_id.h"
#include "core/files/fs_error.h"
#include "core/files/private_names.h"
#include "core/files/read_limited.h"
#include "core/ids.h"
#include "core/logging.h"
#include "kenshi/kenshi_log.h"
#include "kenshi/mods/mods_folder_guard.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStagingPrefix = ".tallowbox-new-";
constexpr std::string_view kAsidePrefix = ".tallowbox-old-";
static_assert(kStagingPrefix.starts_with(kPrivateNamePrefix) && kAsidePrefix.starts_with(kPrivateNamePrefix));
constexpr std::uint64_t kRecordLimit = 64 * 1024;
constexpr int kTokenAttempts = 16;

// A record is its phase, a line feed and the target's path as the system names it.
enum class SwapPhase { kCopy, kSwap };
constexpr std::array<std::string_view, 2> kPhaseNames = {"copy", "swap"};

// The records of the replaces under way in this process, from before their record is written until
// they are done or given up: settling before a command leaves them be.
struct RunningSwaps {
    std::mutex lock;
    std::set<fs::path> records;
};

RunningSwaps& running_swaps() {
    static RunningSwaps running;
    return running;
}

void set_running(const fs::path& record, bool running) {
    auto& swaps = running_swaps();
    std::lock_guard lock(swaps.lock);
    if (running) {
        swaps.records.insert(record);
    } else {
        swaps.records.erase(record);
    }
}

bool is_running(const fs::path& record) {
    auto& swaps = running_swaps();
    std::lock_guard lock(swaps.lock);
    return swaps.records.contains(record);
}

ModSwap swap_named(const fs::path& swaps_dir, const std::string& token, const fs::path& target) {
    const auto mods = target.parent_path();
    return {swaps_dir / token, target, mods / (std::string(kStagingPrefix) + token),
            mods / (std::string(kAsidePrefix) + token)};
}

Result<void, std::error_code> write_record(const ModSwap& swap, SwapPhase phase) {
    std::string text(kPhaseNames[static_cast<std::size_t>(phase)]);
    text += '\n';
    text += swap.target.native();
    auto written = atomic_replace_by_step(swap.record, text);
    if (!written) return fail(written.error().error);
    return {};
}

bool exists_here(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

void forget(const ModSwap& swap) {
    (void)remove_file(swap.record);
    sync_folder(swap.record.parent_path());
}

std::error_code name_taken() { return std::make_error_code(std::errc::file_exists); }

// Undoes a swap from wherever it stopped: the old folder gets its name back and the new copy goes.
// An old folder whose name something else holds stays aside: removed, nothing could put it back.
Result<void, std::error_code> roll_back(const ModSwap& swap) {
    if (exists_here(swap.aside)) {
        if (exists_here(swap.target)) return fail(name_taken());
        if (auto moved = rename_without_replacing(swap.aside, swap.target); !moved) return moved;
    }
    return remove_tree(swap.staging);
}

// What a start made of a record.
enum class Resolved { kFinished, kRolledBack };

// Finishes a swap whose copy was complete, from wherever it stopped: the old folder steps aside
// unless it has already, the new one takes its name unless it has already, and the old one goes.
// When the new copy is gone, or the last rename fails, the swap is rolled back instead: the target
// ends whole either way. When a folder the swap did not put there took the target's name between
// the renames, the old folder and the new copy both stay where they are: neither can have it.
Result<Resolved, std::error_code> roll_forward(const ModSwap& swap) {
    auto back = [&]() -> Result<Resolved, std::error_code> {
        if (auto undone = roll_back(swap); !undone) return fail(undone.error());
        return Resolved::kRolledBack;
    };
    if (!exists_here(swap.staging)) {
        // Both renames were done (or the copy is lost): what stands aside is the old folder.
        if (exists_here(swap.target)) {
            if (auto removed = remove_tree(swap.aside); !removed) return fail(removed.error());
            return Resolved::kFinished;
        }
        return back();
    }
    if (exists_here(swap.target)) {
        if (exists_here(swap.aside)) return fail(name_taken());
        if (auto moved = rename_without_replacing(swap.target, swap.aside); !moved) return back();
    }
    if (auto moved = rename_without_replacing(swap.staging, swap.target); !moved) return back();
    sync_folder(swap.target.parent_path());
    if (auto removed = remove_tree(swap.aside); !removed) return fail(removed.error());
    return Resolved::kFinished;
}

// The private folders of a swap still standing in the mods folder, for the log.
std::string left_over(const ModSwap& swap) {
    std::string names;
    for (const auto* folder : {&swap.staging, &swap.aside}) {
        if (!exists_here(*folder)) continue;
        names += names.empty() ? "" : ", ";
        names += display_path(*folder);
    }
    return names.empty() ? "none" : names;
}

struct Recorded {
    SwapPhase phase;
    ModSwap swap;
};

std::optional<Recorded> read_record(const fs::path& record) {
    auto text = read_limited(record, kRecordLimit);
    if (!text) return std::nullopt;
    auto line_end = text->find('\n');
    if (line_end == std::string::npos || line_end + 1 == text->size()) return std::nullopt;
    fs::path target = text->substr(line_end + 1);
    if (!target.is_absolute() || !target.has_parent_path()) return std::nullopt;
    auto phase_name = std::string_view(*text).substr(0, line_end);
    for (std::size_t i = 0; i < kPhaseNames.size(); ++i) {
        if (phase_name == kPhaseNames[i]) {
            return Recorded{static_cast<SwapPhase>(i),
                            swap_named(record.parent_path(), record.filename().string(), target)};
        }
    }
    return std::nullopt;
}

// The record files in the swaps folder, leaving out the temporaries of their writes.
std::vector<fs::path> record_files(const fs::path& swaps_dir) {
    std::vector<fs::path> records;
    auto entries = list_folder(swaps_dir);
    if (!entries) return records;
    for (const auto& entry : *entries) {
        if (!entry.name.starts_with(".") && is_plain_file(entry.path)) records.push_back(entry.path);
    }
    return records;
}

std::string failure_reason(const std::error_code& error) {
    return error == name_taken() ? "another folder holds its name" : error.message();
}

// Carries out what a record left by a kill asks, logging what came of it, and removes the record.
// A record whose mods folder is not there (a library on a drive not mounted yet) is kept for when
// it is; every other is settled now, as one that cannot be carried out would fail the same way
// later. Answers whether it was settled.
bool settle(const Recorded& recorded) {
    const auto& swap = recorded.swap;
    const auto target = display_path(swap.target);
    const auto mods_folder = swap.target.parent_path();
    if (!is_folder(mods_folder)) {
        log::info(kKenshiLog, "An interrupted replace of the mod folder " + target +
                                  " waits until its mods folder is there again.");
        return false;
    }
    // Readers of the mods folder wait, so they never see the settling half done; it is rare.
    const auto changing = change_mods_folder(mods_folder);
    if (recorded.phase == SwapPhase::kCopy) {
        if (auto undone = roll_back(swap); undone) {
            log::info(kKenshiLog,
                      "An interrupted replace of the mod folder " + target + " was undone: the folder is as it was.");
        } else {
            log::warn(kKenshiLog, "An interrupted replace of the mod folder " + target + " could not be undone (" +
                                      failure_reason(undone.error()) +
                                      "); left in the mods folder: " + left_over(swap) + ".");
        }
    } else if (auto done = roll_forward(swap); done) {
        log::info(kKenshiLog, "An interrupted replace of the mod folder " + target +
                                  (*done == Resolved::kFinished ? " was finished: the new version is in place."
                                                                : " was undone: the folder is as it was."));
    } else {
        log::warn(kKenshiLog, "An interrupted replace of the mod folder " + target + " could not be finished (" +
                                  failure_reason(done.error()) + "); left in the mods folder: " + left_over(swap) +
                                  ".");
    }
    forget(swap);
    return true;
}

// How the renames of a swap came out.
enum class Swapped { kDone, kUndone, kLeftToFinish };

// The renames, with the readers of the mods folder waiting: the old folder steps aside and the new
// copy takes its name, or the target is put back as it was where that can be done.
std::pair<Swapped, std::error_code> swap_in(const ModSwap& swap) {
    const auto changing = change_mods_folder(swap.target.parent_path());
    const bool had_target = exists_here(swap.target);
    if (had_target) {
        if (auto moved = rename_path(swap.target, swap.aside); !moved) return {Swapped::kUndone, moved.error()};
    }
    // Never over a folder that took the name meanwhile, empty or not: it would be lost.
    if (auto moved = rename_without_replacing(swap.staging, swap.target); !moved) {
        // Put the old folder back; if even that fails, the record makes the next start swap the
        // complete new copy in.
        const bool put_back = !had_target || rename_without_replacing(swap.aside, swap.target);
        return {put_back ? Swapped::kUndone : Swapped::kLeftToFinish, moved.error()};
    }
    return {Swapped::kDone, {}};
}

Result<void, std::error_code> complete(const ModSwap& swap) {
    if (auto recorded = write_record(swap, SwapPhase::kSwap); !recorded) {
        abandon_mod_swap(swap);
        return recorded;
    }
    if (auto [swapped, error] = swap_in(swap); swapped != Swapped::kDone) {
        if (swapped == Swapped::kUndone) abandon_mod_swap(swap);
        return fail(error);
    }
    sync_folder(swap.target.parent_path());
    // The new folder is in place; an old one that cannot be removed now goes at the next start.
    if (!remove_tree(swap.aside)) {
        log::warn(kKenshiLog, "The replaced mod folder could not be removed; it is removed at the next start.");
        return {};
    }
    forget(swap);
    return {};
}

}  // namespace

Result<ModSwap, std::error_code> begin_mod_swap(const fs::path& swaps_dir, const fs::path& target) {
    if (auto made = create_folders(swaps_dir); !made) return fail(made.error());
    // The record comes first, so that a kill at any later moment leaves nothing it does not name.
    for (int attempt = 0; attempt < kTokenAttempts; ++attempt) {
        auto swap = swap_named(swaps_dir, random_alphanumeric(6), target);
        if (exists_here(swap.record) || exists_here(swap.staging) || exists_here(swap.aside)) continue;
        // Running before its record exists, so that no settling ever takes the record for a kill's.
        set_running(swap.record, true);
        if (auto recorded = write_record(swap, SwapPhase::kCopy); !recorded) {
            set_running(swap.record, false);
            return fail(recorded.error());
        }
        if (auto made = create_folders(swap.staging); !made) {
            forget(swap);
            set_running(swap.record, false);
            return fail(made.error());
        }
        return swap;
    }
    return fail(std::make_error_code(std::errc::file_exists));
}

void abandon_mod_swap(const ModSwap& swap) {
    // The record stops saying "swap" before any of the copy goes, so that a kill while it is removed
    // has the next start remove the rest, never swap a half-removed copy in. Should the record be
    // beyond changing, the copy stays whole.
    if (write_record(swap, SwapPhase::kCopy) || remove_file(swap.record)) {
        // A staging folder that cannot be removed now is left to the next start, which removes it.
        if (remove_tree(swap.staging)) forget(swap);
    }
    set_running(swap.record, false);
}

bool mod_swap_left_to_finish(const ModSwap& swap) {
    auto recorded = read_record(swap.record);
    return recorded && recorded->phase == SwapPhase::kSwap;
}

Result<void, std::error_code> complete_mod_swap(const ModSwap& swap) {
    auto completed = complete(swap);
    set_running(swap.record, false);
    return completed;
}

std::size_t finish_interrupted_mod_swaps(const fs::path& swaps_dir) {
    std::size_t settled = 0;
    for (const auto& record : record_files(swaps_dir)) {
        auto recorded = read_record(record);
        if (!recorded) {
            log::warn(kKenshiLog, "A mod replace record could not be read; it is dropped.");
            (void)remove_file(record);
            ++settled;
        } else if (settle(*recorded)) {
            ++settled;
        }
    }
    return settled;
}

std::size_t finish_interrupted_mod_swaps_in(const fs::path& swaps_dir, const fs::path& mods_folder) {
    const auto here = folder_id(mods_folder);
    if (!here) return 0;
    std::size_t settled = 0;
    for (const auto& record : record_files(swaps_dir)) {
        if (is_running(record)) continue;
        auto recorded = read_record(record);
        if (!recorded || folder_id(recorded->swap.target.parent_path()) != here) continue;
        if (settle(*recorded)) ++settled;
    }
    return settled;
}

}  // namespace tallowbox::kenshi
