#include "valheim/bepinex/bepinex_cache.h"

#include <span>

#include "core/files/file_handle.h"
#include "core/files/file_holds.h"
#include "core/files/file_steps.h"
#include "core/files/new_names.h"
#include "core/files/replace_folder.h"
#include "core/hashing.h"
#include "core/text/unicode.h"
#include "runtime/archive/zip_extract.h"
#include "runtime/download/download_failure.h"
#include "valheim/bepinex/bepinex_zip_texts.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

constexpr runtime::DownloadFailureTexts kBepinexDownloadFailures{
    .too_large = {"RUNTIME_PACKAGE_SIZE", "The BepInEx download exceeds the safe package size limit."},
    .target_open = {"RUNTIME_CACHE_WRITE", "Cannot create the BepInEx package file."},
    .interrupted = {"RUNTIME_DOWNLOAD", "The BepInEx package download was interrupted."},
    .failed = {"RUNTIME_DOWNLOAD", "The BepInEx package download failed."},
};

// Downloads into the temporary file and checks size and digest; the caller commits it.
Result<void> download_verified(const BepinexRuntimeRelease& release, const fs::path& temporary) {
    auto client = build_bepinex_http_client();
    if (!client) return runtime::client_unavailable(kBepinexDownloadsUnavailable);
    auto download = client->download_to_file(release.downloadUrl, temporary, kBepinexPackageLimit);
    if (!download) return runtime::download_failure(download.error(), kBepinexDownloadFailures);
    if (download->bytes > kBepinexPackageLimit || download->bytes != release.sizeBytes) {
        return command_error("RUNTIME_PACKAGE_SIZE",
                             "The downloaded BepInEx package size did not match the published metadata.");
    }
    if (!sync_file(temporary))
        return command_error("RUNTIME_CACHE_WRITE", "Cannot finish writing the BepInEx package.");
    auto digest = sha256_file_hex(temporary);
    if (!digest) return command_error("RUNTIME_VERIFY", "Could not verify the downloaded BepInEx package.");
    if (!digests_match(*digest, release.contentSha256)) {
        return command_error("RUNTIME_VERIFY",
                             "The downloaded BepInEx package did not match the published SHA-256 digest.");
    }
    return {};
}

// Written last, into a package folder nobody sees yet: the digest of the archive it was extracted
// from. Only a package carrying its release's digest is taken as ready.
constexpr std::string_view kPackageMark = ".tallowbox-archive-sha256";

Result<void> extract_marked(const fs::path& archive, const fs::path& package, std::string_view digest) {
    if (!create_folders(package)) {
        return command_error("RUNTIME_CACHE_WRITE", "Cannot create the extracted BepInEx package folder.");
    }
    if (auto extracted = runtime::extract_zip(archive, package, kBepinexZipTexts); !extracted) return extracted;
    if (!has_preloader(package)) {
        return command_error("RUNTIME_PACKAGE_MISSING",
                             "The downloaded BepInEx package is missing BepInEx/core/BepInEx.Preloader.dll.");
    }
    if (!write_file_replacing(package / kPackageMark, to_lower_ascii(digest))) {
        return command_error("RUNTIME_CACHE_WRITE", "Cannot create the extracted BepInEx package folder.");
    }
    return {};
}

}  // namespace

bool has_preloader(const fs::path& root) {
    std::error_code error;
    return fs::is_regular_file(root / "BepInEx" / "core" / "BepInEx.Preloader.dll", error);
}

fs::path bepinex_archive_path(const fs::path& cache_dir, std::string_view version) {
    return cache_dir / std::string(version) / ("bepinex-" + std::string(version) + "-win.zip");
}

fs::path bepinex_package_dir(const fs::path& cache_dir, std::string_view version) {
    return cache_dir / std::string(version) / "package";
}

bool bepinex_package_ready(const fs::path& package, std::string_view digest) {
    return file_holds(package / kPackageMark, to_lower_ascii(digest)) && has_preloader(package);
}

Result<fs::path> fetch_bepinex_package(const fs::path& cache_dir, const BepinexRuntimeRelease& fallback) {
    const BepinexRuntimeRelease release = fetch_bepinex_release(fallback);
    const fs::path archive = bepinex_archive_path(cache_dir, release.version);
    const fs::path package = bepinex_package_dir(cache_dir, release.version);

    if (bepinex_package_ready(package, release.contentSha256)) return package;

    if (!create_folders(cache_dir))
        return command_error("RUNTIME_CACHE_WRITE", "Cannot create the BepInEx runtime cache.");
    if (!create_folders(archive.parent_path())) {
        return command_error("RUNTIME_CACHE_WRITE", "Cannot create the BepInEx package cache folder.");
    }
    auto temporary = create_empty_temporary_file(archive.parent_path());
    if (!temporary) return command_error("RUNTIME_CACHE_WRITE", "Cannot create a temporary BepInEx package.");
    TemporaryGuard guard(*temporary);
    if (auto verified = download_verified(release, guard.path()); !verified) return std::move(verified).error();
    if (!rename_path(guard.path(), archive)) {
        return command_error("RUNTIME_CACHE_WRITE", "Could not commit the verified BepInEx package.");
    }
    guard.keep();
    if (auto unpacked = unpack_bepinex_archive(cache_dir, release.version, release.contentSha256); !unpacked) {
        return std::move(unpacked).error();
    }
    return package;
}

Result<void> unpack_bepinex_archive(const fs::path& cache_dir, std::string_view version, std::string_view digest) {
    static constexpr ErrorText kReplaceFailed{"RUNTIME_CACHE_WRITE",
                                              "Cannot replace the cached BepInEx package folder."};
    const fs::path archive = bepinex_archive_path(cache_dir, version);
    // Extracted whole apart, with its mark, the new package trades places with the old one in one
    // step: a kill at any moment leaves the old package whole, or the new one, under the name.
    return replace_folder_whole(
        bepinex_package_dir(cache_dir, version),
        [&](const fs::path& fresh) { return extract_marked(archive, fresh, digest); }, kReplaceFailed);
}

std::size_t sweep_bepinex_cache(const fs::path& cache_dir, fs::file_time_type started) {
    // Packages are replaced whole through private folders made in the cache folder itself.
    return remove_leftover_replacements(std::span(&cache_dir, 1), started);
}

}  // namespace tallowbox::valheim
