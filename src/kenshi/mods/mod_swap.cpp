#include "kenshi/mods/mod_swap.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/display_path.h"
#include "core/files/atomic_write.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/files/read_limited.h"
#include "core/ids.h"
#include "core/logging.h"
#include "kenshi/kenshi_log.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStagingPrefix = ".tallowbox-new-";
constexpr std::string_view kAsidePrefix = ".tallowbox-old-";
constexpr std::uint64_t kRecordLimit = 64 * 1024;
constexpr int kTokenAttempts = 16;

// A record is its phase, a line feed and the target's path as the system names it.
enum class SwapPhase { kCopy, kSwap };
constexpr std::array<std::string_view, 2> kPhaseNames = {"copy", "swap"};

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

// Undoes a swap from wherever it stopped: the old folder goes back to its name unless something
// else holds it, and the private folders go.
Result<void, std::error_code> roll_back(const ModSwap& swap) {
    if (exists_here(swap.aside) && !exists_here(swap.target)) {
        if (auto moved = rename_without_replacing(swap.aside, swap.target); !moved) return moved;
    }
    if (auto removed = remove_tree(swap.staging); !removed) return removed;
    return remove_tree(swap.aside);
}

// What a start made of a record.
enum class Resolved { kFinished, kRolledBack };

// Finishes a swap whose copy was complete, from wherever it stopped: the old folder steps aside
// unless it has already, the new one takes its name unless it has already, and the old one goes.
// When the new copy is gone, or a folder the swap did not put there holds the target's name, or the
// last rename fails, the swap is rolled back instead: the target ends whole either way.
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
        if (exists_here(swap.aside)) return back();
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

}  // namespace

Result<ModSwap, std::error_code> begin_mod_swap(const fs::path& swaps_dir, const fs::path& target) {
    if (auto made = create_folders(swaps_dir); !made) return fail(made.error());
    // The record comes first, so that a kill at any later moment leaves nothing it does not name.
    for (int attempt = 0; attempt < kTokenAttempts; ++attempt) {
        auto swap = swap_named(swaps_dir, random_alphanumeric(6), target);
        if (exists_here(swap.record) || exists_here(swap.staging) || exists_here(swap.aside)) continue;
        if (auto recorded = write_record(swap, SwapPhase::kCopy); !recorded) return fail(recorded.error());
        if (auto made = create_folders(swap.staging); !made) {
            forget(swap);
            return fail(made.error());
        }
        return swap;
    }
    return fail(std::make_error_code(std::errc::file_exists));
}

void abandon_mod_swap(const ModSwap& swap) {
    if (remove_tree(swap.staging)) {
        forget(swap);
        return;
    }
    // The record stays for the next start to remove what is left of the copy: one that still said
    // "swap" would have it swap in a copy given up on, perhaps half removed.
    (void)write_record(swap, SwapPhase::kCopy);
}

bool mod_swap_left_to_finish(const ModSwap& swap) {
    auto recorded = read_record(swap.record);
    return recorded && recorded->phase == SwapPhase::kSwap;
}

Result<void, std::error_code> complete_mod_swap(const ModSwap& swap) {
    if (auto recorded = write_record(swap, SwapPhase::kSwap); !recorded) {
        abandon_mod_swap(swap);
        return recorded;
    }
    bool had_target = exists_here(swap.target);
    if (had_target) {
        if (auto moved = rename_path(swap.target, swap.aside); !moved) {
            abandon_mod_swap(swap);
            return moved;
        }
    }
    // Never over a folder that took the name meanwhile, empty or not: it would be lost.
    if (auto moved = rename_without_replacing(swap.staging, swap.target); !moved) {
        // Put the old folder back; if even that fails, the record makes the next start swap the
        // complete new copy in.
        if (!had_target || rename_without_replacing(swap.aside, swap.target)) abandon_mod_swap(swap);
        return moved;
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

std::size_t finish_interrupted_mod_swaps(const fs::path& swaps_dir) {
    auto entries = list_folder(swaps_dir);
    if (!entries) return 0;
    std::size_t resolved = 0;
    for (const auto& entry : *entries) {
        if (entry.name.starts_with(".") || !is_plain_file(entry.path)) continue;  // temporaries of the records
        auto recorded = read_record(entry.path);
        if (!recorded) {
            log::warn(kKenshiLog, "A mod replace record could not be read; it is dropped.");
            (void)remove_file(entry.path);
            ++resolved;
            continue;
        }
        const auto& swap = recorded->swap;
        const auto target = display_path(swap.target);
        // Each record is settled once: one that cannot be carried out now would fail the same way at
        // every start, so it is dropped and what it leaves is named.
        if (!exists_here(swap.target.parent_path())) {
            log::warn(kKenshiLog, "An interrupted replace of the mod folder " + target +
                                      " is dropped: its mods folder is no longer there.");
        } else if (recorded->phase == SwapPhase::kCopy) {
            if (auto undone = roll_back(swap); undone) {
                log::info(kKenshiLog, "An interrupted replace of the mod folder " + target +
                                          " was undone: the folder is as it was.");
            } else {
                log::warn(kKenshiLog, "An interrupted replace of the mod folder " + target + " could not be undone (" +
                                          undone.error().message() + "); left in the mods folder: " + left_over(swap) +
                                          ".");
            }
        } else if (auto done = roll_forward(swap); done) {
            log::info(kKenshiLog, "An interrupted replace of the mod folder " + target +
                                      (*done == Resolved::kFinished ? " was finished: the new version is in place."
                                                                    : " was undone: the folder is as it was."));
        } else {
            log::warn(kKenshiLog, "An interrupted replace of the mod folder " + target + " could not be finished (" +
                                      done.error().message() + "); left in the mods folder: " + left_over(swap) + ".");
        }
        forget(swap);
        ++resolved;
    }
    return resolved;
}

}  // namespace tallowbox::kenshi
