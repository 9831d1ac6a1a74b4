#pragma once
// A change of a few names in one folder's tree, made as one and recorded: what it brings is made whole
// under private names in a private folder of its own (the holder) directly in that folder (the base),
// on the same file system, and each entry takes its place by a swap (core/files/recorded_swap.h). The
// record, in the holder, names every swap by identity, relative to the base (so a base renamed since is
// no matter), before the first. The last swap's new entry in its place, in place of what it meant to
// replace, is the commit point, the one rule every user of a record follows:
// - before it, a failure puts every swap back, here as the next start does after a kill;
// - from it, the change stands: a failure is answered as an unsynced_change
//   (core/files/unsynced_change.h), never undone, and the record and what the swaps set aside stay
//   until a wait for the disk after the commit succeeds, so that a power cut never finds the change
//   half in place with nothing that names it. The next change into the same base, or the next start,
//   settles them first.
// An old entry that cannot get its name back, since something the change did not make took it, is
// kept beside the holder, never removed with it (keep_beside).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/files/recorded_swap.h"
#include "core/result.h"

namespace tallowbox {

// The record's name in the holder. Its first users copied runtimes into profiles, hence the name,
// which records on disk keep.
inline constexpr std::string_view kChangeRecordName = "runtime-swaps";

// Written whole and synced. Every path of `swaps` lies below `base`.
Result<void, std::error_code> write_change_record(const std::filesystem::path& record,
                                                  const std::filesystem::path& base,
                                                  const std::vector<RecordedSwap>& swaps);

// The swaps, as paths below `base`; none when the record cannot be read, is not such a record, or
// names a path that would leave the folder.
std::optional<std::vector<RecordedSwap>> read_change_record(const std::filesystem::path& record,
                                                            const std::filesystem::path& base);

// How carrying out a recorded change failed: its cause (an unsynced_change once the change stands),
// whether it ended here (put back wholly; where not, its record and holder stay for the next start or
// the next change into the base), and the target of the swap that failed (none for the record's own
// write).
struct RecordedChangeFailure {
    std::error_code error;
    bool ended = true;
    std::filesystem::path at;
};

// Carries out `swaps` (at least one) as one change, its record in `holder` (a private folder directly
// in `base`, below which lie all the swaps' paths): every swap but the last is made and the folders
// they changed are synced, once each; the last commits them, a folder trading places with the old one
// in one step where the file system can; its folder is synced; the record goes. A file another
// program changed meanwhile fails the change with changed_meanwhile (core/files/changed_meanwhile.h),
// and gets its place back. `log_target` names the game whose log tells of an old entry kept beside.
Result<void, RecordedChangeFailure> carry_out_recorded_change(const std::filesystem::path& holder,
                                                              const std::filesystem::path& base,
                                                              const std::vector<RecordedSwap>& swaps,
                                                              std::string_view log_target);

// The one answer to a name another took while the change had its old entry set aside: the old entry
// leaves its private name for "<name> (kept by Tallowbox)" in `beside` ("-2", "-3"... where that is
// taken), a folder where the game loads nothing (none: the name's own folder, for a file), and the log
// says where. Whether it is there, on the disk.
bool keep_beside(const RecordedSwap& swap, const std::optional<std::filesystem::path>& beside,
                 std::string_view log_target);

// Puts one swap back from wherever it stopped (core/files/recorded_swap.h); whether its name ended
// as it was before the change, or with the old one kept beside (keep_beside) where another took it.
bool put_back_one(const RecordedSwap& swap, const std::optional<std::filesystem::path>& beside,
                  std::string_view log_target);

// put_back_one for every swap, newest first; whether every one ended so.
bool put_back_swaps(std::span<const RecordedSwap> swaps, const std::optional<std::filesystem::path>& beside,
                    std::string_view log_target);

// Ends each change a kill (or a failure that could not be put back, or a disk that could not be waited
// for past the commit point) left in a holder directly in one of `folders` (a link to a folder is not
// one of ours), newest first: put back unless it was carried out, then, once its folders are on the
// disk, its record goes and then its holder. With `started`, only holders last changed before it (a
// change under way since is left alone). One that cannot be ended, or whose end cannot be told, stays,
// record and all, and the log says so. An unreadable record is dropped with its holder. Answers how
// many were settled.
std::size_t settle_recorded_changes(std::span<const std::filesystem::path> folders,
                                    std::optional<std::filesystem::file_time_type> started,
                                    std::string_view log_target);

// Whether a holder directly in `folder` still holds a record: the sweep of private folders passes over
// `folder` then, since what it set aside waits there to be put back.
bool recorded_change_unsettled(const std::filesystem::path& folder);

}  // namespace tallowbox
