#pragma once
// How many backups of one mod folder a profile keeps. Each replace backs up the folder it replaces
// under <backups>/<profileId>/<stamp>/mods/<name>; without a bound an afternoon of replaces fills
// gigabytes.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tallowbox::kenshi {

inline constexpr std::size_t kKeptModBackups = 5;

// Whether a folder name is a backup stamp "%Y%m%dT%H%M%SZ", with "-2", "-3"... or not.
bool is_backup_stamp(std::string_view name);

// Keeps <stamp>/mods/<name> in the kKeptModBackups newest stamp folders of the profile that hold
// one, `newest` (a stamp folder) counting as the newest of all, and removes it from the others,
// with their "mods" and stamp folders when nothing else is left in them. Backups are ordered by
// their stamp's time, then by when their copy was written. Folders not named like a stamp are
// not looked at; failures are passed over.
void prune_mod_backups(const std::filesystem::path& backups_dir, const std::string& profile_id, const std::string& name,
                       const std::filesystem::path& newest);

// Removes the stamp folder of a backup whose replace did not happen; a failure is passed over.
void discard_mod_backup(const std::filesystem::path& backups_dir, const std::filesystem::path& stamp_folder);

}  // namespace tallowbox::kenshi
