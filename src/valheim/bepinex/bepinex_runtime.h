#pragma once
// Putting the BepInEx runtime (BepInEx/core and BepInEx/patchers) into a Valheim profile
// workspace, from a local package folder or else from the BepInEx package cache.

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "valheim/bepinex/bepinex_release.h"

namespace tallowbox::valheim {

// Set during development to the project folder of the sources; local packages are looked for
// three folders above it.
inline constexpr std::string_view kDevProjectDirVariable = "TALLOWBOX_DEV_PROJECT_DIR";

// Also the answer of Valheim's catalog installs, which make the same folder.
inline constexpr ErrorText kPatchersFolderUncreatable{"PROFILE_WRITE",
                                                      "Tallowbox cannot create this profile patchers folder."};

// Where a preparation takes the package it copies from when there is no local one.
using BepinexPackageSource = std::function<Result<std::filesystem::path>()>;

// Does nothing when the workspace already has BepInEx/core/BepInEx.Preloader.dll. Otherwise
// copies the runtime folders of the first local package (see local_bepinex_candidates) or of
// the one `cached_package` gives into the workspace as one change (copy_runtime_into_profile,
// valheim/bepinex/runtime_into_profile.h): core and patchers both or neither, the player's own
// patchers kept, BepInEx/plugins and BepInEx/config left alone, and the workspace as it was after
// any failure. A failure of `cached_package` is answered as it is.
Result<void> install_bepinex_runtime(const std::filesystem::path& workspace,
                                     const BepinexPackageSource& cached_package);

// The same with the cache's package (fetch_bepinex_package), which blocks for network transfers
// when the cache has to be filled.
Result<void> install_bepinex_runtime(const std::filesystem::path& workspace, const std::filesystem::path& cache_dir,
                                     const BepinexRuntimeRelease& fallback = builtin_bepinex_release());

// Where a local package may lie, in search order: <base>/runtime-packages/bepinex/5.4.23.5 for
// the trimmed TALLOWBOX_ROOT alone when it is set and not blank; otherwise for the working
// folder and its ancestors, the executable's folder and its ancestors, and the development
// project folder's third ancestor.
std::vector<std::filesystem::path> local_bepinex_candidates();

// The canonical path of the first candidate holding BepInEx/core/BepInEx.Preloader.dll.
Result<std::filesystem::path> find_local_bepinex_package(const std::vector<std::filesystem::path>& candidates);

// The canonical path of a folder that holds a BepInEx runtime (used by pack import too).
Result<std::filesystem::path> resolve_bepinex_pack_source(std::string_view folder);

}  // namespace tallowbox::valheim
