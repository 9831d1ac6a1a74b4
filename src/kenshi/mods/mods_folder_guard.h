#pragma once
// One guard per game mods folder, so that whoever lists it for the player sees each mod folder
// once and whole. Readers (the mod scan, the shared-install census) hold it shared while they list
// the mods folder and its mod folders; a replace holds it alone only for its renames (the old
// folder steps aside, the new one takes its name), so a reader never falls between the two and
// hardly ever waits. Folders are told apart by device and inode, so every spelling of one shares
// its guard, and a slow drive holds up no other installation.

#include <filesystem>
#include <mutex>
#include <shared_mutex>

namespace tallowbox::kenshi {

// Held while `mods_folder` and its mod folders are listed; holds nothing when the folder cannot be
// examined (there is nothing to list then).
std::shared_lock<std::shared_mutex> read_mods_folder(const std::filesystem::path& mods_folder);

// Held while mod folders of `mods_folder` are renamed in or out of their names.
std::unique_lock<std::shared_mutex> change_mods_folder(const std::filesystem::path& mods_folder);

}  // namespace tallowbox::kenshi
