#pragma once
// Copying a BepInEx package's runtime into a profile workspace as one change: the workspace's
// BepInEx folder is built anew beside it, with the package's core, the package's patchers added to
// the player's own, and everything else of the old folder shared with it, and takes the old
// folder's place in one step once every new file is on the disk. A failure at any step, a full disk
// among them, leaves the workspace as it was; a kill leaves the old folder or the new one, and the
// start-up sweep (sweep_leftover_replacements) takes what was under way; after a power cut, a
// profile whose preloader is there holds every file of its runtime whole.

#include <filesystem>

#include "core/result.h"

namespace tallowbox::valheim {

// `package` holds BepInEx/core (with its preloader) and perhaps BepInEx/patchers. The new
// BepInEx/core is the package's alone; BepInEx/patchers keeps the files the player put there
// (BepInEx loads every patcher in it), the package's replacing those of their names, and is made
// empty where neither has one; BepInEx/plugins, BepInEx/config and the rest stay as they are.
Result<void> copy_runtime_into_profile(const std::filesystem::path& package, const std::filesystem::path& workspace);

}  // namespace tallowbox::valheim
