#pragma once
// Backup folders that hold nothing: earlier versions claimed a backup's stamp folder before
// filling it, so a kill or a full disk left it empty. Backups are now made whole under a private
// name and take their stamp once complete; start-up removes the empty ones those versions left.

#include <cstddef>
#include <filesystem>

namespace tallowbox::kenshi {

// Removes each stamp folder below <backups>/<profileId> that holds no file at any depth (a mod
// backup always holds its mod folder), and each such Play stamp folder directly in <backups> that
// the last Play record does not name (a Play of a game without either file backs up nothing, and
// the record keeps naming it). Answers how many went.
std::size_t remove_empty_backups(const std::filesystem::path& backups_dir);

}  // namespace tallowbox::kenshi
