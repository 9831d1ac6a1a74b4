#pragma once
// Storing a whole RE_Kenshi catalog handed in by the page, once every release has passed the
// package checks, and the package check that the download repeats before it downloads.

#include <cstdint>
#include <filesystem>

#include "core/result.h"
#include "kenshi/re_kenshi/runtime_catalog.h"

namespace tallowbox::kenshi {

inline constexpr std::uint64_t kReKenshiPackageLimit = 268'435'456;  // 256 MiB

// Size in 1..256 MiB, archive name "RE_Kenshi_v<version>.zip", and a download address under
// the RE_Kenshi release-download prefix or an https address on a trusted release host.
Result<void> check_re_kenshi_package(const RuntimeRelease& release);

// Tests every release before anything touches the disk; sets refreshedAt when empty and the
// cache states, then replaces catalog-v1.json.
Result<RuntimeCatalog> store_re_kenshi_catalog(const std::filesystem::path& cache_dir, RuntimeCatalog catalog);

}  // namespace tallowbox::kenshi
