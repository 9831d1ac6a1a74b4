#pragma once
// The BepInEx package cache: per version, the last verified archive and its extraction.
//   <cache>/<version>/bepinex-<version>-win.zip
//   <cache>/<version>/bepinex-<version>-win.zip.sha256   the digest a published one verified it
//                                         to have, on disk before the archive takes its name
//   <cache>/<version>/package/            put in place whole, carrying its mark
//                                         (valheim/bepinex/bepinex_package_mark.h)
// One fill or copy out of the cache at a time: a preparation that lacks its runtime holds the
// cache's slot while it does either (valheim/bepinex/bepinex_fetches.h).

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

// Whether `package` is the whole extraction of the archive of `digest`: its mark names that digest,
// and it holds its Preloader and exactly the files the archive lists, each of its size and content.
bool bepinex_package_ready(const std::filesystem::path& package, std::string_view digest);

// The extracted package folder to copy a runtime from. Of the channel's release: reused when it is
// ready for the release's digest, otherwise downloaded, verified, committed and extracted apart,
// then put in the old package's place in one step. When that release cannot be had from the
// release storage, or the channel cannot be used: the package a published digest verified before,
// as it is, or extracted again from its kept archive when it has changed since. When the channel
// cannot be used and there is no such package, `fallback`'s, unless its digest is a placeholder or
// the channel timed out; without that, RUNTIME_CATALOG_NETWORK saying what the channel did and what
// the cache holds. A failure before the last step leaves the previous package as it was; a kill at
// any moment leaves the old package whole or the new one.
Result<std::filesystem::path> fetch_bepinex_package(const std::filesystem::path& cache_dir,
                                                    const BepinexRuntimeRelease& fallback = builtin_bepinex_release());

// The package of the cached archive of `version`, which has `digest`: extracted apart, synced,
// marked and put in the place of the package there in one step.
Result<void> unpack_bepinex_archive(const std::filesystem::path& cache_dir, std::string_view version,
                                    std::string_view digest);

// At start-up: removes what a fill killed part-way left beside the packages (a package being
// extracted, an old one swapped out), last changed before `started`, and an old package that
// could not be removed then (saying in the log when it still cannot); an old package a kill left
// out of its place goes back. Also the folders earlier versions named by a version spelt with
// white space around it, once the version's own folder is there. Answers how many went.
std::size_t sweep_bepinex_cache(const std::filesystem::path& cache_dir, std::filesystem::file_time_type started);

}  // namespace tallowbox::valheim
