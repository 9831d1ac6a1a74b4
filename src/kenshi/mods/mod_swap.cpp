#include "kenshi/mods/mod_swap.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/display_path.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/folder_id.h"
#include "core/files/fs_error.h"
#include "core/files/private_names.h"
#include "core/files/read_limited.h"
#include "core/logging.h"
#include "kenshi/kenshi_log.h"
#include "kenshi/mods/mods_change_journal.h"
#include "kenshi/mods/mods_folder_guard.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStagingPrefix = ".tallowbox-new-";
constexpr std::string_view kAsidePrefix = ".tallowbox-old-";
static_assert(kStagingPrefix.starts_with(kPrivateNamePrefix) && kAsidePrefix.starts_with(kPrivateNamePrefix));
constexpr std::uint64_t kRecordLimit = 64 * 1024;

// A record is its phase, a line feed and the target's path as the system names it.
enum class SwapPhase { kCopy, kSwap };
constexpr std::array<std::string_view, 2> kPhaseNames = {"copy", "swap"};

ModSwap swap_named(const fs::path& swaps_dir, const std::string& token, const fs::path& target) {
    const auto mods = target.parent_path();
    return {swaps_dir / token, target, mods / (std::string(kStagingPrefix) + token),
            mods / (std::string(kAsidePrefix) + token)};
}

void forget(const ModSwap& swap) {
    (void)remove_file(swap.record);
    sync_folder(swap.record.parent_path());
}

std::error_code name_taken() { return std::make_error_code(std::errc::file_exists); }

// Undoes a swap from wherever it stopped: the old folder gets its name back and the new copy goes.
// An old folder whose name something else holds stays aside: removed, nothing could put it back.
Result<void, std::error_code> roll_back(const ModSwap& swap) {
    if (stands_at(swap.aside)) {
        if (stands_at(swap.target)) return fail(name_taken());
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
    if (!stands_at(swap.staging)) {
        // Both renames were done (or the copy is lost): what stands aside is the old folder.
        if (stands_at(swap.target)) {
            if (auto removed = remove_tree(swap.aside); !removed) return fail(removed.error());
            return Resolved::kFinished;
        }
        return back();
    }
    if (stands_at(swap.target)) {
        if (stands_at(swap.aside)) return fail(name_taken());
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
        if (!stands_at(*folder)) continue;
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

}  // namespace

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
        auto recorded = read_record(record);
        if (!recorded || folder_id(recorded->swap.target.parent_path()) != here) continue;
        if (settle(*recorded)) ++settled;
    }
    return settled;
}

}  // namespace tallowbox::kenshi
