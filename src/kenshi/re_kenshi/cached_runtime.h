#pragma once
// The RE_Kenshi package cache: per version, the release archive, the installer taken out of it
// and the manifest that proves both.
//   <cache>/<version>/RE_Kenshi_v<version>.zip
//   <cache>/<version>/re-kenshi-installer-<version>.exe
//   <cache>/<version>/manifest-v1.json

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"
#include "json/json.h"

namespace tallowbox::kenshi {

struct CachedRuntime {
    std::string version;
    std::string archiveSha256;
    std::string installerSha256;
    std::string packagePath;
    std::string installerPath;
    std::string cachedAt;
};

constexpr auto json_record(json::Is<CachedRuntime>) {
    return json::record<CachedRuntime>(
        "CachedRuntime", json::UnknownKeys::Ignore, json::field("version", &CachedRuntime::version),
        json::field("archiveSha256", &CachedRuntime::archiveSha256),
        json::field("installerSha256", &CachedRuntime::installerSha256),
        json::field("packagePath", &CachedRuntime::packagePath),
        json::field("installerPath", &CachedRuntime::installerPath), json::field("cachedAt", &CachedRuntime::cachedAt));
}

// The command result: compact JSON, keys in declaration order.
std::string to_compact_json(const CachedRuntime& record);

// 1 to 32 ASCII letters, digits, "." or "-", and not made only of dots (such a version would
// name the cache folder itself or its parent).
bool is_valid_runtime_version(std::string_view version);

std::filesystem::path re_kenshi_archive_path(const std::filesystem::path& cache_dir, std::string_view version);
std::filesystem::path re_kenshi_installer_path(const std::filesystem::path& cache_dir, std::string_view version);

// <cache>/<version>/manifest-v1.json, or RUNTIME_VERSION for a version that breaks the rule.
Result<std::filesystem::path> cached_runtime_manifest_path(const std::filesystem::path& cache_dir,
                                                           std::string_view version);

// The manifest as stored; its version is not compared with the one asked for.
Result<CachedRuntime> read_cached_runtime(const std::filesystem::path& cache_dir, std::string_view version);

// True when the record names this cache's files for its own version and both files still have
// the recorded digests. Reads both files in full.
bool verify_cached_runtime(const std::filesystem::path& cache_dir, const CachedRuntime& record);

// Pretty JSON, replaced in one step.
Result<void> write_cached_runtime(const std::filesystem::path& manifest_path, const CachedRuntime& record);

}  // namespace tallowbox::kenshi
