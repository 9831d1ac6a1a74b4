#pragma once
// Copying a BepInEx package's runtime into a profile workspace as one change, made only of swaps of
// the runtime's own entries: the new core, and the package's patchers, are staged whole in a private
// folder inside the profile's BepInEx folder, and each takes its place by a rename, core last. The
// BepInEx folder itself, its plugins and config folders and the player's patchers folder stay where
// they are, so a file a player puts there meanwhile (a plugin copied in by hand) is never lost with a
// copy of the folder. It is a recorded change (core/files/recorded_change.h), the new core in its
// place its commit point: a failure at any step, a full disk among them, puts the swaps back and
// leaves the workspace as it was, or, where even that fails, is answered as leaving the profile
// incomplete until the next start puts it back; after a kill the next change of the profile or the
// next start puts them back, or, past the commit point, only removes what they set aside; after a
// power cut, a profile whose preloader is there holds every file of its runtime whole.

#include <filesystem>

#include "core/result.h"

namespace tallowbox::valheim {

// `package` holds BepInEx/core (with its preloader) and perhaps BepInEx/patchers. The new
// BepInEx/core is the package's alone; BepInEx/patchers keeps the files the player put there
// (BepInEx loads every patcher in it), the package's replacing those of their names, and is made
// empty where neither has one; BepInEx/plugins, BepInEx/config and the rest stay as they are.
Result<void> copy_runtime_into_profile(const std::filesystem::path& package, const std::filesystem::path& workspace);

}  // namespace tallowbox::valheim
