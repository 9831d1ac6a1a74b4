#pragma once
// The record a change of a profile made of swaps keeps in its private folder, from before its first
// swap to its end: the copy of the BepInEx runtime into a profile (valheim/bepinex/runtime_into_profile.h)
// in the profile's BepInEx folder, a catalog or pack install (valheim/profiles/profile_change.h) in
// the workspace. It names each swap relative to the folder its private folder is in (so a profile
// folder renamed since is no matter), and what it puts in and sets aside by an identity nothing made later shares
// (core/files/recorded_swap.h). The last swap's new entry in its place is the commit point: the start
// after a kill puts the swaps back unless it is there, and either way the private folder goes.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/files/recorded_swap.h"
#include "core/files/replace_folder.h"
#include "core/result.h"

namespace tallowbox::valheim {

// The record's name in the private folder: a file, where a folder replace keeps only folders and
// its one "target" file.
inline constexpr std::string_view kRuntimeSwapRecord = "runtime-swaps";

// The last swap of a change, whose new entry in its place, in place of what it meant to replace
// (core/files/recorded_swap.h's swap_stands), marks the change carried out: a folder exchanged with
// the old one in one step where the file system can (the old one is then left under the new one's
// staged name, in the private folder), else as swap_in_unsynced makes it. Then synced: where only
// that fails, the change stands and the error is an unsynced_change (core/files/unsynced_change.h).
Result<void, std::error_code> commit_runtime_swap(const RecordedSwap& last);

// Whether the last swap's new entry holds its name in place of what it meant to replace, so the change
// was carried out; none when that cannot be told.
std::optional<bool> runtime_swaps_committed(const std::vector<RecordedSwap>& swaps);

// Written whole and synced. Every path of `swaps` lies below `bepinex`; the last commits them.
Result<void, std::error_code> write_runtime_swap_record(const std::filesystem::path& record,
                                                        const std::filesystem::path& bepinex,
                                                        const std::vector<RecordedSwap>& swaps);

// The swaps, as paths below `bepinex`; none when the record cannot be read, is not such a record,
// or names a path that would leave the folder.
std::optional<std::vector<RecordedSwap>> read_runtime_swap_record(const std::filesystem::path& record,
                                                                  const std::filesystem::path& bepinex);

// How carrying out a recorded change failed: its cause, whether the change ended here (put back, or
// standing past its commit point; where not, the record stays for the next start), and the target
// of the swap that failed (none for the record's own write).
struct RecordedChangeFailure {
    std::error_code error;
    bool ended = true;
    std::filesystem::path at;
};

// Carries out `swaps` (at least one) as one change: the record is written to `record`, in a private
// folder directly in `base`, below which lie all the swaps' paths; every swap but the last is made
// and the folders they changed are synced, once each; the last commits them (commit_runtime_swap);
// the record goes. A failure before the commit point puts every swap back, as the next start does
// after a kill (a file another program changed meanwhile fails with changed_meanwhile, and gets its
// place back); one after it leaves the change standing, its cause an unsynced_change. An old entry
// that cannot get its name back, since something the change did not make took it, is moved beside
// the private folder under a name that says it was kept, and logged: never removed with that folder.
Result<void, RecordedChangeFailure> carry_out_recorded_swaps(const std::filesystem::path& record,
                                                             const std::filesystem::path& base,
                                                             const std::vector<RecordedSwap>& swaps);

// The answer to a recorded change that failed: `failed` for its cause, but a file another program
// changed meanwhile is named, under CONFIG_CHANGED, with the profile left as it was.
CommandError recorded_change_failed(const RecordedChangeFailure& failure, const ReplaceFailure& failed);

// At start-up, before the sweep of private folders: in each workspace and its BepInEx folder (a link
// to a workspace is not one of ours), each private folder last changed before `started` that holds a
// record goes, once its swaps are put back, newest first, unless the change was carried out (an old
// entry whose name another took since kept beside it, as carry_out_recorded_swaps keeps it); one that
// cannot be put back, or whose end cannot be told, stays, record and all, for the next start
// (runtime_copy_unsettled), and the log says so. An unreadable record is dropped with its folder.
// Answers how many were settled.
std::size_t settle_interrupted_runtime_copies(const std::filesystem::path& profiles_dir,
                                              std::filesystem::file_time_type started);

// Whether a private folder directly in `folder` still holds such a record: the sweep of private
// folders passes over `folder` then, since what it set aside waits there to be put back.
bool runtime_copy_unsettled(const std::filesystem::path& folder);

}  // namespace tallowbox::valheim
