#include "valheim/bepinex/bepinex_cache.h"

#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/new_names.h"
#include "core/hashing.h"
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

Result<fs::path> fetch_bepinex_package(const fs::path& cache_dir, const BepinexRuntimeRelease& fallback) {
    const BepinexRuntimeRelease release = fetch_bepinex_release(fallback);
    const fs::path archive = bepinex_archive_path(cache_dir, release.version);
    const fs::path package = bepinex_package_dir(cache_dir, release.version);

    if (has_preloader(package) && digest_result_matches(sha256_file_hex(archive), release.contentSha256)) {
        return package;
    }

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

    // Extracted whole beside its place and renamed in only then: a kill during the extraction
    // leaves a private folder (swept at start-up), never a package that holds the preloader but
    // not all of the rest and would pass for a ready one next time.
    auto extracting = create_temporary_folder(archive.parent_path());
    if (!extracting) {
        return command_error("RUNTIME_CACHE_WRITE", "Cannot create the extracted BepInEx package folder.");
    }
    TemporaryGuard extracted_guard(*extracting);
    if (auto extracted = runtime::extract_zip(archive, *extracting, kBepinexZipTexts); !extracted) {
        return std::move(extracted).error();
    }
    if (!has_preloader(*extracting)) {
        return command_error("RUNTIME_PACKAGE_MISSING",
                             "The downloaded BepInEx package is missing BepInEx/core/BepInEx.Preloader.dll.");
    }
    std::error_code error;
    if (fs::exists(fs::symlink_status(package, error)) && !remove_tree(package)) {
        return command_error("RUNTIME_CACHE_WRITE", "Cannot replace the cached BepInEx package folder.");
    }
    // The usual bits of a new folder: a temporary one is private.
    fs::permissions(*extracting, fs::perms(0755), error);
    if (error || !rename_path(*extracting, package)) {
        return command_error("RUNTIME_CACHE_WRITE", "Cannot create the extracted BepInEx package folder.");
    }
    extracted_guard.keep();
    return package;
}

}  // namespace tallowbox::valheim
