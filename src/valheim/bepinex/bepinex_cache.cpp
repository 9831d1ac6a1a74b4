#include "valheim/bepinex/bepinex_cache.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>

#include "core/display_path.h"
#include "core/files/disk_full.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/new_names.h"
#include "core/files/private_names.h"
#include "core/files/replace_folder.h"
#include "core/hashing.h"
#include "core/logging.h"
#include "core/text/unicode.h"
#include "runtime/archive/zip_extract.h"
#include "runtime/download/download_failure.h"
#include "valheim/bepinex/bepinex_package_mark.h"
#include "valheim/bepinex/bepinex_zip_texts.h"
#include "valheim/valheim_log.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

constexpr runtime::DownloadFailureTexts kBepinexDownloadFailures{
    .too_large = {"RUNTIME_PACKAGE_SIZE", "The BepInEx download exceeds the safe package size limit."},
    .target_open = {"RUNTIME_CACHE_WRITE", "Cannot create the BepInEx package file."},
    .interrupted = {"RUNTIME_DOWNLOAD", "The BepInEx package download was interrupted."},
    .failed = {"RUNTIME_DOWNLOAD", "The BepInEx package download failed."},
};

constexpr ErrorText kChannelUnreachable{
    "RUNTIME_CATALOG_NETWORK",
    "Tallowbox could not reach the BepInEx release channel, and no BepInEx package was downloaded before. The "
    "first BepInEx profile needs the network once: check the connection, then try again."};

// Failures of the built-in release's download that say no more, once the channel could not be used,
// than that it could not be reached: the release storage could not be reached either, or what it
// gave did not pass. Any other (the cache, the extraction) is answered as it is: a cause on this
// machine, which the player can mend.
constexpr std::array<std::string_view, 3> kUnreachableCauses{"RUNTIME_DOWNLOAD", "RUNTIME_PACKAGE_SIZE",
                                                             "RUNTIME_VERIFY"};

// Downloads into the temporary file and checks size and digest; the caller commits it.
Result<void> download_verified(const BepinexRuntimeRelease& release, const fs::path& temporary) {
    auto client = build_bepinex_http_client();
    if (!client) return runtime::client_unavailable(kBepinexDownloadsUnavailable);
    auto download = client->download_to_file(release.downloadUrl, temporary, kBepinexPackageLimit);
    if (!download) return runtime::download_failure(download.error(), kBepinexDownloadFailures, temporary);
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

// A package folder or its mark that could not be made; a full disk is named as such.
CommandError package_uncreatable(const fs::path& package, const std::error_code& error) {
    static constexpr std::string_view kText = "Cannot create the extracted BepInEx package folder.";
    if (!disk_full(error)) return command_error("RUNTIME_CACHE_WRITE", kText);
    return command_error("RUNTIME_CACHE_WRITE",
                         std::string(kText) + " " + no_space_left(before_private_names(package)));
}

// Extracts into a package folder nobody sees yet: every file reaches the disk, then the mark,
// before the package takes its name, so that after a power cut a marked package is whole.
Result<void> extract_marked(const fs::path& archive, const fs::path& package, std::string_view digest) {
    if (auto made = create_folders(package); !made) return package_uncreatable(package, made.error());
    auto files = runtime::extract_zip(archive, package, kBepinexZipTexts, {}, runtime::ZipWrites::kSynced);
    if (!files) return std::move(files).error();
    if (!has_preloader(package)) {
        return command_error("RUNTIME_PACKAGE_MISSING",
                             "The downloaded BepInEx package is missing BepInEx/core/BepInEx.Preloader.dll.");
    }
    BepinexPackageMark mark{.archiveSha256 = to_lower_ascii(digest), .files = {}};
    mark.files.reserve(files->size());
    for (auto& file : *files) mark.files.push_back({std::move(file.relative), file.size});
    if (auto written = write_bepinex_package_mark(package, mark); !written) {
        return package_uncreatable(package, written.error());
    }
    return {};
}

// The package of `release`: ready as it is, else its archive downloaded, verified, committed and
// extracted.
Result<fs::path> package_of_release(const fs::path& cache_dir, const BepinexRuntimeRelease& release) {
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

// The package of the provisioned version that a published digest verified before (its mark names
// the digest its archive had then): as it is while it holds what its archive listed, else
// extracted again from the kept archive when that still has the digest. None without either.
std::optional<Result<fs::path>> verified_package(const fs::path& cache_dir) {
    const fs::path package = bepinex_package_dir(cache_dir, kBepinexVersion);
    const auto mark = read_bepinex_package_mark(package);
    if (!mark) return std::nullopt;
    if (bepinex_package_ready(package, mark->archiveSha256)) return Result<fs::path>(package);
    if (!digest_result_matches(sha256_file_hex(bepinex_archive_path(cache_dir, kBepinexVersion)),
                               mark->archiveSha256)) {
        return std::nullopt;
    }
    if (auto unpacked = unpack_bepinex_archive(cache_dir, kBepinexVersion, mark->archiveSha256); !unpacked) {
        return Result<fs::path>(std::move(unpacked).error());
    }
    return Result<fs::path>(package);
}

bool says_unreachable(const CommandError& error) {
    return std::ranges::find(kUnreachableCauses, error.code) != kUnreachableCauses.end();
}

// Removes the folders that earlier versions named by `version` spelt with white space around it,
// once the version's own folder is there: each holds a whole package that nothing reads.
std::size_t remove_padded_versions(const fs::path& cache_dir, std::string_view version) {
    if (!is_folder(cache_dir / std::string(version))) return 0;
    auto entries = list_folder(cache_dir);
    if (!entries) return 0;
    std::size_t removed = 0;
    for (const auto& entry : *entries) {
        if (entry.name == version || trim_white_space(entry.name) != version || !is_folder(entry.path)) continue;
        if (remove_own_tree(entry.path)) ++removed;
    }
    return removed;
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
    const auto mark = read_bepinex_package_mark(package);
    return mark && digests_match(mark->archiveSha256, digest) && has_preloader(package) &&
           bepinex_package_matches(package, *mark);
}

Result<fs::path> fetch_bepinex_package(const fs::path& cache_dir, const BepinexRuntimeRelease& fallback) {
    const auto channel = ask_bepinex_channel();
    if (channel) return package_of_release(cache_dir, *channel);
    if (auto verified = verified_package(cache_dir)) return std::move(*verified);
    auto fallen_back = package_of_release(cache_dir, fallback);
    if (fallen_back || !says_unreachable(fallen_back.error())) return fallen_back;
    return command_error(kChannelUnreachable);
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
    const auto sweep = sweep_leftover_replacements(std::span(&cache_dir, 1), started);
    for (const auto& kept : sweep.kept) {
        log::warn(kValheimLog, "Could not remove the old BepInEx package folder " + display_path(kept) +
                                   "; the next start tries again.");
    }
    return sweep.removed + remove_padded_versions(cache_dir, kBepinexVersion);
}

}  // namespace tallowbox::valheim
