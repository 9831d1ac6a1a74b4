#pragma once
// The BepInEx package cache: per version, the last verified archive and its extraction.
//   <cache>/<version>/bepinex-<version>-win.zip
//   <cache>/<version>/package/            put in place whole, carrying the digest of its archive
// One fill or copy out of the cache at a time: the command that prepares a profile holds the
// cache's slot while it does either.

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "core/result.h"
#include "valheim/bepinex/bepinex_release.h"

namespace tallowbox::valheim {

// Whether `root` holds BepInEx's Preloader, the file that makes a package usable.
bool has_preloader(const std::filesystem::path& root);

std::filesystem::path bepinex_archive_path(const std::filesystem::path& cache_dir, std::string_view version);
std::filesystem::path bepinex_package_dir(const std::filesystem::path& cache_dir, std::string_view version);

// Whether `package` is the whole extraction of the archive of `digest`: it carries that digest and
// its Preloader.
bool bepinex_package_ready(const std::filesystem::path& package, std::string_view digest);

// The extracted package folder of the channel's release (or `fallback`): reused when it is ready for
// the release's digest, otherwise downloaded, verified, committed and extracted apart, then put in
// the old package's place in one step. A failure before that step leaves the previous package as it
// was; a kill at any moment leaves the old package whole or the new one.
Result<std::filesystem::path> fetch_bepinex_package(const std::filesystem::path& cache_dir,
                                                    const BepinexRuntimeRelease& fallback = builtin_bepinex_release());

// The package of the cached archive of `version`, which has `digest`: extracted apart, marked with
// the digest and put in the place of the package there in one step.
Result<void> unpack_bepinex_archive(const std::filesystem::path& cache_dir, std::string_view version,
                                    std::string_view digest);

// At start-up: removes what a fill killed part-way left beside the packages (a package being
// extracted, an old one swapped out), last changed before `started`; an old package a kill left
// out of its place goes back. Answers how many went.
std::size_t sweep_bepinex_cache(const std::filesystem::path& cache_dir, std::filesystem::file_time_type started);

}  // namespace tallowbox::valheim
