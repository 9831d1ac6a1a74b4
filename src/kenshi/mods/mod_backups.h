#pragma once
// How many backups of one mod folder a profile keeps. Each replace backs up the folder it replaces
// under <backups>/<profileId>/<stamp>/mods/<name>; without a bound an afternoon of replaces fills
// gigabytes.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace tallowbox::kenshi {

inline constexpr std::size_t kKeptModBackups = 5;
// Backups of one profile made in one second take the stamp, then "-2", "-3"... up to this many.
inline constexpr int kMaxBackupsPerSecond = 100;

// The name the `n`th backup made in the second `stamp` (1 for the first) takes.
std::string stamp_folder_name(std::string_view stamp, int n);

// Whether a folder name is a backup stamp "%Y%m%dT%H%M%SZ", with "-2", "-3"... or not.
bool is_backup_stamp(std::string_view name);

// Keeps <stamp>/mods/<name> in the kKeptModBackups newest stamp folders of the profile that hold
// one, `newest` (a stamp folder) counting as the newest of all, and removes it from the others,
// with their "mods" and stamp folders when nothing else is left in them. Backups are ordered by
// their stamp's time, then by when their copy was written. Folders not named like a stamp are
// not looked at, nor those of `pass_over` (the backups of changes not ended yet, which may not
// happen); failures are passed over.
void prune_mod_backups(const std::filesystem::path& backups_dir, const std::string& profile_id, const std::string& name,
                       const std::filesystem::path& newest, std::span<const std::filesystem::path> pass_over);

}  // namespace tallowbox::kenshi
