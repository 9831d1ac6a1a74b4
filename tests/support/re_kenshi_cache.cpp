/*
 * Writes cached versions to disk and builds catalog releases in memory, computing the hashes from
 * the bytes it is given so that each record agrees with its contents.
 */
#include "support/re_kenshi_cache.h"

#include <stdexcept>

#include "core/hashing.h"
#include "support/temp_dir.h"

namespace tallowbox::testing {

kenshi::CachedRuntime write_cached_version(const std::filesystem::path& cache, const std::string& version,
                                           const std::string& archive, const std::string& installer) {
    auto archive_path = kenshi::re_kenshi_archive_path(cache, version);
    auto installer_path = kenshi::re_kenshi_installer_path(cache, version);
    write_file(archive_path, archive);
    write_file(installer_path, installer);
    // The hashes are taken from the strings, not read back from the files, so a file changed
    // afterwards no longer matches its record.
    kenshi::CachedRuntime record{.version = version,
                                 .archiveSha256 = sha256_hex(archive),
                                 .installerSha256 = sha256_hex(installer),
                                 .packagePath = archive_path.string(),
                                 .installerPath = installer_path.string(),
                                 .cachedAt = "2026-01-02T03:04:05.678Z"};
    auto manifest = kenshi::cached_runtime_manifest_path(cache, version);
    // A version without its manifest would be only half cached, so a missing path or a failed
    // write throws here.
    if (!manifest || !kenshi::write_cached_runtime(*manifest, record)) throw std::runtime_error("manifest");
    return record;
}

kenshi::RuntimeRelease make_release(const std::string& version, const std::string& download_url,
                                    const std::string& archive_bytes) {
    kenshi::RuntimeRelease release;
    release.version = version;
    release.tagName = "v" + version;
    release.publishedAt = "2025-01-01T00:00:00Z";
    release.pageUrl = "https://github.com/owner/RE_Kenshi/releases/tag/v" + version;
    // Size and hash describe archive_bytes, so the server at download_url must send those same
    // bytes for a download to match. The default "archive bytes" gives a size of 13.
    release.asset = {.name = "RE_Kenshi_v" + version + ".zip",
                     .downloadUrl = download_url,
                     .size = archive_bytes.size(),
                     .sha256 = sha256_hex(archive_bytes)};
    return release;
}

}  // namespace tallowbox::testing
