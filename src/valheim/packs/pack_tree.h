#pragma once
// Copying BepInEx runtime and pack folders between the cache, the pack library and profile
// workspaces, leaving out caches, launcher scripts, logs and a few other named files.

#include <filesystem>

#include "core/files/copy_tree.h"
#include "core/result.h"

namespace tallowbox::valheim {

// Copies the tree under `source` into `destination` (created with its parents), replacing
// files of the same name and keeping files that only the destination has. Skipped at every
// depth: folders "cache" and "_state"; files "start_game_bepinex.sh", "start_server_bepinex.sh",
// "mods.yml", "changelog.txt", "logoutput.log" and every name whose last dot-separated part is
// "log" (ASCII case ignored). Links are followed under the rules of core/files/copy_tree.h:
// a link back into a folder on the current path is passed over; one into the destination, or to a
// folder or file already copied, fails the copy (PACK_READ). The first failure ends the copy and removes
// the files and folders it created; files it replaced stay replaced.
// `last`, when given, is a file (its path relative to `source`) held back until everything else
// is in, then copied beside its place and renamed into it: a file whose presence marks the
// destination complete appears whole and only after the rest, whenever the copy is cut short.
// `confine`, when given, is the folder the player picked: a symbolic link that leads outside it
// refuses the pack (INVALID_PACK, naming the link). A second link to a file or folder already
// copied (a hard link among them) is refused naming it (PACK_READ).
Result<void> copy_pack_tree(const std::filesystem::path& source, const std::filesystem::path& destination,
                            const std::filesystem::path& last = {}, const std::filesystem::path& confine = {});

// The same filtered copy, failing with the step it failed at rather than a pack's words, for a
// caller that tells its own (the BepInEx runtime's copy into a profile).
Result<void, TreeCopyFailure> copy_filtered_tree(const std::filesystem::path& source,
                                                 const std::filesystem::path& destination);

// INVALID_PACK naming a symbolic link in a pack that leads outside it.
CommandError pack_link_outside(const std::filesystem::path& link, bool leads_to_folder);

// Replaces `destination` by a filtered copy of `source`. Does nothing when `source` cannot be
// read (usually: it does not exist).
Result<void> replace_pack_folder(const std::filesystem::path& source, const std::filesystem::path& destination,
                                 const std::filesystem::path& confine = {});

}  // namespace tallowbox::valheim
