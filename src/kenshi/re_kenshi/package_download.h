#pragma once
// Putting one catalog release of RE_Kenshi into the package cache: download under size limits,
// digest check, installer extraction, commit, manifest.

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/result.h"
#include "kenshi/re_kenshi/cached_runtime.h"
#include "kenshi/re_kenshi/runtime_catalog.h"

namespace tallowbox::kenshi {

inline constexpr std::uint64_t kReKenshiInstallerLimit = 201'326'592;  // 192 MiB

// Downloads the asset into the existing file `target`, checking the announced and received size.
Result<void> download_re_kenshi_package(const RuntimeAsset& asset, const std::filesystem::path& target);

// Writes the archive's installer entry (the first top-level "*.exe" whose name holds
// "re_kenshi", ASCII case ignored) to `installer`, replacing it in one step.
Result<void> extract_re_kenshi_installer(const std::filesystem::path& archive, const std::filesystem::path& installer);

// The whole operation; answers the existing manifest when the cached copy is intact.
Result<CachedRuntime> download_re_kenshi_release(const std::filesystem::path& cache_dir, const std::string& version);

}  // namespace tallowbox::kenshi
