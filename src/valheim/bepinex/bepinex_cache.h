#pragma once
// The BepInEx package cache: per version, the last verified archive and its extraction.
//   <cache>/<version>/bepinex-<version>-win.zip
//   <cache>/<version>/package/

#include <filesystem>
#include <string_view>

#include "core/result.h"
#include "valheim/bepinex/bepinex_release.h"

namespace tallowbox::valheim {

// Whether `root` holds BepInEx's Preloader, the file that makes a package usable.
bool has_preloader(const std::filesystem::path& root);

std::filesystem::path bepinex_archive_path(const std::filesystem::path& cache_dir, std::string_view version);
std::filesystem::path bepinex_package_dir(const std::filesystem::path& cache_dir, std::string_view version);

// The extracted package folder of the channel's release (or `fallback`): reused when its
// Preloader is there and the cached archive still has the release's digest, otherwise
// downloaded, verified, committed and extracted. A failure before the commit leaves the
// previous archive and package folder as they were.
Result<std::filesystem::path> fetch_bepinex_package(const std::filesystem::path& cache_dir,
                                                    const BepinexRuntimeRelease& fallback = builtin_bepinex_release());

}  // namespace tallowbox::valheim
