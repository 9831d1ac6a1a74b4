#pragma once
// Builds cached RE_Kenshi versions and catalog releases for tests.

#include <filesystem>
#include <string>

#include "kenshi/re_kenshi/cached_runtime.h"
#include "kenshi/re_kenshi/runtime_catalog.h"

namespace tallowbox::testing {

// Writes the archive, the installer and a matching manifest for `version` under `cache`.
kenshi::CachedRuntime write_cached_version(const std::filesystem::path& cache, const std::string& version,
                                           const std::string& archive = "archive bytes",
                                           const std::string& installer = "installer bytes");

// A release that passes the package checks, its archive served at `download_url`.
kenshi::RuntimeRelease make_release(const std::string& version, const std::string& download_url,
                                    const std::string& archive_bytes = "archive bytes");

}  // namespace tallowbox::testing
