/*
 * Loads, checks and stores the release catalog, and fills in which releases are cached. A stored
 * file passes a size check, a UTF-8 check, the JSON reader and a schema check, in that order,
 * before its releases are used. The cache states saved in the file are then replaced by what the
 * package cache shows now, so a stale file cannot claim a package that is gone.
 */
#include "kenshi/re_kenshi/runtime_catalog.h"

#include <sys/stat.h>

#include "core/files/read_limited.h"
#include "core/text/utf8.h"
#include "runtime/files/metadata_write.h"
#include "kenshi/re_kenshi/cached_runtime.h"
#include "kenshi/re_kenshi/re_kenshi_errors.h"
#include "kenshi/re_kenshi/re_kenshi_repository.h"

namespace tallowbox::kenshi {

namespace fs = std::filesystem;

namespace {

constexpr ErrorText kCatalogTooLarge{"RUNTIME_CATALOG_SIZE", "The runtime catalog exceeds the safe size limit."};

// Answered while no catalog has been stored; never written by itself.
RuntimeCatalog default_catalog() {
    // The record's defaults supply schema version 1, an empty refreshedAt and no releases, so only
    // the source has to be set.
    RuntimeCatalog catalog;
    catalog.source = re_kenshi_catalog_source();
    return catalog;
}

}  // namespace

std::string to_compact_json(const RuntimeCatalog& catalog) { return json::write_compact(catalog); }

std::string re_kenshi_catalog_source() { return "github:" + re_kenshi_repository(); }

Result<RuntimeCatalog> list_re_kenshi_releases(const fs::path& cache_dir) {
    const fs::path file = cache_dir / kRuntimeCatalogFile;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return default_catalog();
    if (::stat(file.c_str(), &info) != 0) {
        return command_error("RUNTIME_CATALOG_READ", "Cannot inspect the runtime catalog.");
    }
    if (static_cast<std::uint64_t>(info.st_size) > kRuntimeCatalogLimit) {
        return command_error(kCatalogTooLarge);
    }
    // The limit applies again while reading, because the file can grow after its size was looked
    // up. A file of exactly 4,194,304 bytes passes; one byte more is too large.
    auto text = read_limited(file, kRuntimeCatalogLimit);
    if (!text && text.error().too_large) {
        return command_error(kCatalogTooLarge);
    }
    if (!text || !is_valid_utf8(*text))
        return command_error("RUNTIME_CATALOG_READ", "Cannot read the runtime catalog.");
    auto catalog = json::read_text<RuntimeCatalog>(*text);
    if (!catalog) return command_error("RUNTIME_CATALOG_FORMAT", "The runtime catalog is malformed.");
    // This comes after the whole record was read, so a newer format whose fields no longer fit is
    // reported as malformed instead.
    if (catalog->schemaVersion != 1) {
        return command_error(kUnsupportedCatalogFormat);
    }
    apply_cache_states(cache_dir, catalog->releases);
    return std::move(catalog).value();
}

void apply_cache_states(const fs::path& cache_dir, std::vector<RuntimeRelease>& releases) {
    for (auto& release : releases) {
        auto manifest = read_cached_runtime(cache_dir, release.version);
        if (manifest && verify_cached_runtime(cache_dir, *manifest)) {
            release.cacheState = CacheState::kAvailable;
            release.cachedAt = manifest->cachedAt;
        } else {
            // Both fields are cleared because the release may carry values from the stored file or
            // from a caller. A manifest that cannot be read counts as not cached, just like one
            // that fails verification.
            release.cacheState = CacheState::kNotCached;
            release.cachedAt.reset();
        }
    }
}

Result<void> write_runtime_catalog(const fs::path& file, const RuntimeCatalog& catalog) {
    return runtime::write_runtime_metadata(file, json::write_pretty(catalog));
}

}  // namespace tallowbox::kenshi
