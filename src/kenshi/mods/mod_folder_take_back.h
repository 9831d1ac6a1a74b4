#pragma once
// Taking back a mod folder install that a larger change (a pack apply) could not complete, so that
// the change is all or nothing: the shared mods folder is left as it was before it.

#include <filesystem>

#include "kenshi/mods/mod_folder_install.h"

namespace tallowbox::kenshi {

// Puts back the folder `placed` replaced, from its backup, through a replace of its own
// (kenshi/mod_swap.h), or removes the folder it created; then discards its backup. Nothing is lost
// when a step fails: the step is logged, the installed folder stays, and so does the backup of
// the folder it replaced (the only copy of that version then). A put-back that the next start is
// left to finish keeps the backup too.
void take_back_mod_folder(const std::filesystem::path& backups_dir, const PlacedModFolder& placed);

}  // namespace tallowbox::kenshi
