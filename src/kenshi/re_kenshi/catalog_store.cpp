/*
 * Checks a catalog handed in by the caller and stores it as the runtime catalog file. The data
 * goes through format, package and digest tests first, then gets its time and cache states, and is
 * written last; the catalog returned is the one that was stored.
 */
#include "kenshi/re_kenshi/catalog_store.h"

#include "core/files/disk_full.h"
#include "core/files/file_steps.h"
#include "core/hashing.h"
#include "core/time_text.h"
#include "platform/services.h"
#include "runtime/download/url_rules.h"
#include "runtime/endpoints.h"
#include "kenshi/re_kenshi/re_kenshi_errors.h"
#include "kenshi/re_kenshi/re_kenshi_repository.h"

namespace tallowbox::kenshi {
namespace {

bool is_expected_download_address(std::string_view url) {
    const runtime::Endpoints endpoints = runtime::current_endpoints();
    // The slash after the repository name matters: a repository whose name merely begins the same
    // does not match.
    const std::string prefix = endpoints.github_web_base + "/" + re_kenshi_repository() + "/releases/download/";
    if (url.starts_with(prefix)) return true;
    bool named = url.find("tallowbox") != std::string_view::npos || url.find("/releases/") != std::string_view::npos;
    return named && runtime::is_trusted_release_url(url, endpoints);
}

}  // namespace

Result<void> check_re_kenshi_package(const RuntimeRelease& release) {
    // Both ends are inclusive: 0 is refused, 1 and 268435456 pass, 268435457 is refused.
    if (release.asset.size < 1 || release.asset.size > kReKenshiPackageLimit) {
        return command_error("RUNTIME_PACKAGE_SIZE", "The official package size is outside the safe download limit.");
    }
    if (release.asset.name != "RE_Kenshi_v" + release.version + ".zip") {
        return command_error("RUNTIME_PACKAGE_SOURCE",
                             "The runtime package does not use the expected RE_Kenshi archive name.");
    }
    if (!is_expected_download_address(release.asset.downloadUrl)) {
        return command_error("RUNTIME_PACKAGE_SOURCE",
                             "The runtime package does not point to an expected release asset.");
    }
    return {};
}

Result<RuntimeCatalog> store_re_kenshi_catalog(const std::filesystem::path& cache_dir, RuntimeCatalog catalog) {
    if (catalog.schemaVersion != 1) {
        return command_error(kUnsupportedCatalogFormat);
    }
    if (catalog.releases.empty()) {
        return command_error("RUNTIME_CATALOG_EMPTY", "No approved RE_Kenshi packages were provided.");
    }
    // One release that fails refuses the whole catalog; none is skipped.
    for (const auto& release : catalog.releases) {
        if (auto checked = check_re_kenshi_package(release); !checked) return std::move(checked).error();
        // This test is not part of check_re_kenshi_package, so another caller of that check learns
        // nothing about the digest from it.
        if (!is_sha256_hex(release.asset.sha256)) {
            return command_error("RUNTIME_VERIFY", "Approved RE_Kenshi packages require a SHA-256 digest.");
        }
    }
    if (auto made = create_folders(cache_dir); !made)
        return write_failed(kRuntimeCacheUncreatable, made.error(), cache_dir);
    // A time the caller supplied is kept; the clock only fills a gap.
    if (catalog.refreshedAt.empty()) catalog.refreshedAt = rfc3339_millis_utc(platform::clock().now());
    // Set before the write, so the stored file and the answer carry the same states.
    apply_cache_states(cache_dir, catalog.releases);
    if (auto written = write_runtime_catalog(cache_dir / kRuntimeCatalogFile, catalog); !written) {
        return std::move(written).error();
    }
    return catalog;
}

}  // namespace tallowbox::kenshi
