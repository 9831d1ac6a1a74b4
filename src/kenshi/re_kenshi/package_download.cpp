/*
 * Brings one release from the stored catalog into the cache folder of its version. The package is
 * downloaded to a temporary name, compared with the digest in the catalog, and only then opened as
 * a zip, from which the installer is copied out under a size cap. Files get their final names by
 * rename after they are synced, and the manifest is written last, so it describes files already in
 * place. Guards hold the temporary paths until those renames succeed.
 */
#include "kenshi/re_kenshi/package_download.h"

#include "core/files/disk_full.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/new_names.h"
#include "core/hashing.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "core/time_text.h"
#include "platform/services.h"
#include "runtime/archive/zip_reader.h"
#include "runtime/download/download_failure.h"
#include "runtime/files/metadata_write.h"
#include "kenshi/re_kenshi/catalog_store.h"
#include "kenshi/re_kenshi/github_refresh.h"
#include "kenshi/re_kenshi/re_kenshi_errors.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

// too_large shares its code with the size mismatch found in download_re_kenshi_package, so callers
// see one code for both. interrupted and failed differ only in their text.
constexpr runtime::DownloadFailureTexts kReKenshiDownloadFailures{
    .too_large = {"RUNTIME_PACKAGE_SIZE", "The download exceeds the safe package size limit."},
    .target_open = {"RUNTIME_CACHE_WRITE", "Cannot create the runtime package file."},
    .interrupted = {"RUNTIME_DOWNLOAD", "The RE_Kenshi package download was interrupted."},
    .failed = {"RUNTIME_DOWNLOAD", "The RE_Kenshi package download failed."},
};

// The message is also used with RUNTIME_CACHE_WRITE when the disk, not the package, stopped the
// extraction.
constexpr ErrorText kInstallerUnextractable{"RUNTIME_ARCHIVE", "Could not extract the official installer."};

// Takes "RE_Kenshi_Setup.exe", but not "tools/re_kenshi.exe", which lies in a folder, nor
// "setup.exe", which lacks the name. Backslashes count as separators too, since some zip tools on
// Windows write them.
bool is_installer_name(std::string_view raw_name) {
    std::string name = to_lower_ascii(raw_name);
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
    return name.ends_with(".exe") && name.find("re_kenshi") != std::string::npos;
}

// Index of the installer entry; every entry met on the way must open.
Result<zip_uint64_t> find_installer_entry(zip_t* archive) {
    // A count of zero or below skips the loop and ends in the missing installer error.
    zip_int64_t count = runtime::count_zip_entries(archive);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (!runtime::open_zip_entry(archive, static_cast<zip_uint64_t>(i), stat)) {
            return command_error("RUNTIME_ARCHIVE", "Cannot inspect the verified runtime package.");
        }
        // The first match ends the search, so later entries are neither opened nor able to fail
        // it.
        if (is_installer_name(stat.name)) return static_cast<zip_uint64_t>(i);
    }
    return command_error("RUNTIME_ARCHIVE", "The official package did not contain the expected installer.");
}

// Copies at most limit + 1 bytes of the entry into the file and closes it; gives the count copied.
// A failure carries the system's error when writing the file failed, none when reading the entry
// did (the CRC check included): only the second is the package's fault.
Result<std::uint64_t, std::error_code> copy_entry_capped(zip_file_t* entry, FileHandle file, std::uint64_t limit) {
    std::uint64_t copied = 0;
    char buffer[64 * 1024];
    while (copied <= limit) {
        // The extra byte tells a full file from one that is too long. With a limit of 201,326,592
        // and as much already copied, want is 1: a byte read makes the count limit + 1 and ends
        // the loop, while a read of 0 means the entry fitted exactly.
        std::uint64_t want = std::min<std::uint64_t>(sizeof buffer, limit + 1 - copied);
        zip_int64_t n = runtime::read_zip_entry(entry, buffer, want);
        if (n < 0) return fail(std::error_code());
        if (n == 0) break;
        if (auto written = file.write_all({buffer, static_cast<std::size_t>(n)}); !written) {
            return fail(written.error());
        }
        copied += static_cast<std::uint64_t>(n);
    }
    // Closing can be the first step to report a failed write, so the count is given only after it
    // succeeds.
    if (auto closed = file.close(); !closed) return fail(closed.error());
    return copied;
}

}  // namespace

Result<void> download_re_kenshi_package(const RuntimeAsset& asset, const fs::path& target) {
    auto client = build_runtime_http_client();
    if (!client) return runtime::client_unavailable(kRuntimeDownloadsUnavailable);
    auto download = client->download_to_file(asset.downloadUrl, target, kReKenshiPackageLimit);
    if (!download) return runtime::download_failure(download.error(), kReKenshiDownloadFailures, target);
    // The size must match the catalog exactly: for an announced 1000 bytes, both 999 and 1001 are
    // refused. The limit is tested as well, so a catalog that announces a larger package cannot
    // raise it.
    if (download->bytes > kReKenshiPackageLimit || download->bytes != asset.size) {
        return command_error("RUNTIME_PACKAGE_SIZE",
                             "The downloaded package size did not match the official release metadata.");
    }
    // The caller later renames this file to its final name; syncing first keeps a crash from
    // leaving that name with incomplete contents.
    if (auto synced = sync_file(target); !synced) {
        return write_failed({"RUNTIME_CACHE_WRITE", "Cannot finish writing the runtime package."}, synced.error(),
                            target.parent_path());
    }
    return {};
}

// Expects an archive whose digest has already been checked, as its messages say. An installer
// already in place stays untouched until the final rename, so a failure before that leaves the old
// one usable.
Result<void> extract_re_kenshi_installer(const fs::path& archive_path, const fs::path& installer) {
    auto archive = runtime::open_zip(archive_path);
    if (!archive) {
        return archive.error() == runtime::ZipOpenFailure::kOpen
                   ? command_error("RUNTIME_ARCHIVE", "Cannot open the verified runtime package.")
                   : command_error("RUNTIME_ARCHIVE", "The verified runtime package is not a valid zip archive.");
    }
    auto index = find_installer_entry(archive->get());
    if (!index) return std::move(index).error();
    zip_stat_t stat;
    runtime::ZipEntry entry = runtime::open_zip_entry(archive->get(), *index, stat);
    if (!entry) return command_error("RUNTIME_ARCHIVE", "Cannot read the installer from the package.");
    // This size is only what the archive announces. It refuses an empty or oversized entry before
    // anything is written; the bytes really unpacked are counted and tested again after the copy.
    if (stat.size < 1 || stat.size > kReKenshiInstallerLimit) {
        return command_error("RUNTIME_PACKAGE_SIZE", "The installer size is outside the safe extraction limit.");
    }
    const fs::path folder = installer.parent_path();
    // A bare file name has an empty parent path, which gives no folder for the temporary file.
    if (folder.empty()) return command_error(runtime::kRuntimeCachePathInvalid);
    // The temporary file lies in the installer's own folder because a rename cannot cross file
    // systems.
    auto temporary = create_temporary_file(folder);
    if (!temporary) {
        return write_failed({"RUNTIME_CACHE_WRITE", "Cannot create the installer file."}, temporary.error(), folder);
    }
    // The guard takes the path before the next statement moves the file handle away.
    TemporaryGuard guard(temporary->path());
    auto copied = copy_entry_capped(entry.get(), std::move(temporary).value(), kReKenshiInstallerLimit);
    // An empty error code converts to false, which is how copy_entry_capped marks an entry that
    // could not be read. This test must come before the next one, which would report a damaged
    // package as a disk failure.
    if (!copied && !copied.error()) return command_error(kInstallerUnextractable);
    // Writing the cache failed, not the package.
    if (!copied) return write_failed({"RUNTIME_CACHE_WRITE", kInstallerUnextractable.message}, copied.error(), folder);
    if (*copied == 0 || *copied > kReKenshiInstallerLimit) {
        return command_error("RUNTIME_PACKAGE_SIZE", "The extracted installer exceeded the safe size limit.");
    }
    if (auto synced = sync_file(guard.path()); !synced) {
        return write_failed({"RUNTIME_CACHE_WRITE", "Cannot finish writing the installer."}, synced.error(), folder);
    }
    if (auto renamed = rename_path(guard.path(), installer); !renamed) {
        return write_failed({"RUNTIME_CACHE_WRITE", "Cannot commit the extracted installer."}, renamed.error(), folder);
    }
    // The temporary name is gone after the rename, so the guard has to let go of it.
    guard.keep();
    return {};
}

// Needs a stored catalog that lists the version; it does not refresh the catalog itself. A failure
// leaves earlier finished steps in place, so an extracted installer can exist without a new
// manifest.
Result<CachedRuntime> download_re_kenshi_release(const fs::path& cache_dir, const std::string& version) {
    auto catalog = list_re_kenshi_releases(cache_dir);
    if (!catalog) return std::move(catalog).error();
    auto release = std::find_if(catalog->releases.begin(), catalog->releases.end(),
                                [&](const RuntimeRelease& r) { return r.version == version; });
    if (release == catalog->releases.end()) {
        return command_error("RUNTIME_RELEASE_UNKNOWN",
                             "Refresh official releases before downloading this RE_Kenshi version.");
    }
    if (auto checked = check_re_kenshi_package(*release); !checked) return std::move(checked).error();
    // A missing, unreadable or altered cached copy is no error here: it falls through to a new
    // download. The release check above comes first, so an intact copy is also refused when its
    // catalog entry fails that check.
    if (auto cached = read_cached_runtime(cache_dir, version); cached && verify_cached_runtime(cache_dir, *cached)) {
        return std::move(cached).value();
    }
    // The version becomes a folder name below, so it must pass before any path is built from it
    // here.
    if (!is_valid_runtime_version(version)) return command_error(kInvalidRuntimeVersion);

    const fs::path version_dir = cache_dir / version;
    if (auto made = create_folders(version_dir); !made) {
        return write_failed({"RUNTIME_CACHE_WRITE", "Cannot create the selected runtime cache folder."}, made.error(),
                            cache_dir);
    }
    auto temporary = create_empty_temporary_file(version_dir);
    if (!temporary) {
        return write_failed({"RUNTIME_CACHE_WRITE", "Cannot create a temporary runtime package."}, temporary.error(),
                            version_dir);
    }
    TemporaryGuard guard(*temporary);
    if (auto downloaded = download_re_kenshi_package(release->asset, guard.path()); !downloaded) {
        return std::move(downloaded).error();
    }
    // The digest is taken from the file on disk, so it covers what was stored as well as what was
    // received. It must match before the archive is opened.
    auto archive_digest = sha256_file_hex(guard.path());
    if (!archive_digest) return command_error("RUNTIME_VERIFY", "Could not verify the downloaded RE_Kenshi package.");
    if (!digests_match(*archive_digest, release->asset.sha256)) {
        return command_error("RUNTIME_VERIFY", "The downloaded package did not match the published SHA-256 digest.");
    }
    const fs::path installer = re_kenshi_installer_path(cache_dir, version);
    if (auto extracted = extract_re_kenshi_installer(guard.path(), installer); !extracted) {
        return std::move(extracted).error();
    }
    // The catalog's digest covers only the package, so the installer's own is computed here, after
    // extraction, for the manifest.
    auto installer_digest = sha256_file_hex(installer);
    if (!installer_digest)
        return command_error("RUNTIME_VERIFY", "Could not verify the extracted RE_Kenshi installer.");
    // The package gets its final name only after its installer came out, so one that cannot be
    // unpacked is never committed.
    const fs::path archive = version_dir / release->asset.name;
    if (auto renamed = rename_path(guard.path(), archive); !renamed) {
        return write_failed({"RUNTIME_CACHE_WRITE", "Could not commit the verified RE_Kenshi package."},
                            renamed.error(), version_dir);
    }
    guard.keep();

    CachedRuntime record{
        .version = version,
        .archiveSha256 = *archive_digest,
        .installerSha256 = *installer_digest,
        .packagePath = utf8_lossy(archive.native()),
        .installerPath = utf8_lossy(installer.native()),
        .cachedAt = rfc3339_millis_utc(platform::clock().now()),
    };
    auto manifest = cached_runtime_manifest_path(cache_dir, version);
    if (!manifest) return std::move(manifest).error();
    // Written last: an earlier manifest would name a package or an installer not yet in place.
    if (auto written = write_cached_runtime(*manifest, record); !written) return std::move(written).error();
    return record;
}

}  // namespace tallowbox::kenshi
