#pragma once
// A change of a Kenshi profile's own load order (its mods.cfg) by a command that reads the file and
// writes it anew (setting the order, adding modules): one recorded change (core/files/recorded_change.h)
// whose holder is in the profile's folder. It replaces only the file it read: a save another program
// (an editor) makes after the read keeps the name, nothing changes, and the answer is CONFIG_CHANGED.
// What a kill or a failing disk left is ended before the next change of the profile's file and at
// start-up.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/command_error.h"
#include "core/files/entry_identity.h"
#include "core/result.h"

namespace tallowbox::kenshi {

// The profile's folder for `mods_cfg`, made where it is missing and then on the disk before the file
// it gets: a power cut would take both.
Result<void> create_profile_folder(const std::filesystem::path& mods_cfg);

// A write of the profile's file that failed: `failed` and the remedy, or, where the new file stands
// but may not be on the disk, that.
CommandError profile_write_failed(std::string_view failed, const std::filesystem::path& mods_cfg,
                                  const std::error_code& error);

// The profile's file as one read saw it: its text ("" where there is none) and what it was then
// (none: nothing stood there).
struct OrderAsRead {
    std::string text;
    std::optional<EntryIdentity> id;
};

// Reads the profile's mods.cfg with its identity, the same just before and just after the read (a save
// landing during the read is read again), so the change that follows knows the file whose text it
// made its new text from. A folder of that name reads as no file.
Result<OrderAsRead> read_order_as_read(const std::filesystem::path& mods_cfg);

// Replaces the profile's mods.cfg by `text`, taking out only the file `as_read` names (nothing, where
// none stood): everything it takes room for is written and on the disk before the file changes, and
// the change is on the disk before the answer. The profile's folder is made where it is missing.
Result<void> replace_profile_order(const std::filesystem::path& mods_cfg, const std::optional<EntryIdentity>& as_read,
                                   std::string_view text);

// Ends what a change of this profile's file left (a kill, a disk that failed), before anything else
// writes the file or hands it to the game.
void settle_profile_order_changes(const std::filesystem::path& mods_cfg);

// At start-up, each profile's folder in `profiles_dir`, of holders last changed before `started`.
// Answers how many were settled.
std::size_t settle_interrupted_profile_orders(const std::filesystem::path& profiles_dir,
                                              std::filesystem::file_time_type started);

}  // namespace tallowbox::kenshi
