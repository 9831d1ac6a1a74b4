#include "valheim/bepinex/bepinex_cache.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/display_path.h"
#include "core/files/disk_full.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/new_names.h"
#include "core/files/private_names.h"
#include "core/files/read_limited.h"
#include "core/files/replace_folder.h"
#include "core/files/write_cause.h"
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

// The answer when the channel cannot be used and the cache has no verified package to give: what
// the channel did, then what the cache holds, each said as it is.
std::string channel_unusable_text(bool timed_out, bool lost) {
    std::string text = "Tallowbox could not reach the BepInEx release channel";
    if (timed_out) text += " (the transfer timed out)";
    text += lost ? ", and the BepInEx package downloaded before has changed on disk while its verified archive is "
                   "missing or changed too. Tallowbox needs the network once more to download it again"
                 : ", and no BepInEx package was downloaded before. The first BepInEx profile needs the network once";
    return text + ": check the connection, then try again.";
}

// Failures of a release's download that say the release cannot be had from its storage: it could
// not be reached, or what it gave did not pass. Any other (the cache, the extraction) is answered
// as it is: a cause on this machine, which the player can mend.
constexpr std::array<std::string_view, 3> kUnreachableCauses{"RUNTIME_DOWNLOAD", "RUNTIME_PACKAGE_SIZE",
                                                             "RUNTIME_VERIFY"};

// Beside the archive, the digest a published digest verified it to have. Written durably before
// the archive takes its name, so the archive can be trusted (offline too) even when a kill came
// before its package was extracted; it is trusted only while the archive still has that digest.
fs::path archive_digest_record(const fs::path& archive) {
    auto record = archive;
    record += ".sha256";
    return record;
}

std::optional<std::string> recorded_archive_digest(const fs::path& archive) {
    constexpr std::uint64_t kRecordLimit = 64;
    auto text = read_limited(archive_digest_record(archive), kRecordLimit);
    if (!text || !is_sha256_hex(*text)) return std::nullopt;
    return to_lower_ascii(*text);
}

Result<void, std::error_code> record_archive_digest(const fs::path& archive, std::string_view digest) {
    return write_file_replacing(archive_digest_record(archive), to_lower_ascii(digest), true);
}

// A step in the cache that failed: its words, then why.
CommandError cache_write_failure(std::string_view text, const fs::path& folder, const std::error_code& error) {
    return command_error("RUNTIME_CACHE_WRITE", std::string(text) + " " + write_failure_cause(folder, error));
}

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
    if (auto synced = sync_file(temporary); !synced) {
        return write_failed({"RUNTIME_CACHE_WRITE", "Cannot finish writing the BepInEx package."}, synced.error(),
                            temporary.parent_path());
    }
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
    return write_failed({"RUNTIME_CACHE_WRITE", "Cannot create the extracted BepInEx package folder."}, error,
                        before_private_names(package));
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
    // Each file's digest is taken now, from what reached the disk: a later change in place, even
    // at the same size, then shows.
    BepinexPackageMark mark{.archiveSha256 = to_lower_ascii(digest), .files = {}};
    mark.files.reserve(files->size());
    for (auto& file : *files) {
        auto content = sha256_file_hex(package / fs::path(file.relative));
        if (!content) return command_error(kBepinexZipTexts.archive_code, kBepinexZipTexts.content);
        mark.files.push_back({std::move(file.relative), file.size, std::move(content).value()});
    }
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

    if (auto made = create_folders(cache_dir); !made) {
        return cache_write_failure("Cannot create the BepInEx runtime cache.", before_private_names(cache_dir),
                                   made.error());
    }
    if (auto made = create_folders(archive.parent_path()); !made) {
        return cache_write_failure("Cannot create the BepInEx package cache folder.", cache_dir, made.error());
    }
    auto temporary = create_empty_temporary_file(archive.parent_path());
    if (!temporary) {
        return cache_write_failure("Cannot create a temporary BepInEx package.", archive.parent_path(),
                                   temporary.error());
    }
    TemporaryGuard guard(*temporary);
    if (auto verified = download_verified(release, guard.path()); !verified) return std::move(verified).error();
    static constexpr std::string_view kUncommitted = "Could not commit the verified BepInEx package.";
    if (auto recorded = record_archive_digest(archive, release.contentSha256); !recorded) {
        return cache_write_failure(kUncommitted, archive.parent_path(), recorded.error());
    }
    if (auto committed = rename_path(guard.path(), archive); !committed) {
        return cache_write_failure(kUncommitted, archive.parent_path(), committed.error());
    }
    guard.keep();
    if (auto synced = sync_folder(archive.parent_path()); !synced) {
        return cache_write_failure(kUncommitted, archive.parent_path(), synced.error());
    }
    if (auto unpacked = unpack_bepinex_archive(cache_dir, release.version, release.contentSha256); !unpacked) {
        return std::move(unpacked).error();
    }
    return package;
}

// What the cache holds of the provisioned version that a published digest verified.
struct VerifiedPackage {
    std::optional<Result<fs::path>> package;  // the package, or why it could not be extracted again
    std::string digest;                       // of the archive the package comes from
    bool lost = false;                        // without a package: something was verified, now changed
};

// The package a published digest verified before: as it is while it holds what its mark lists,
// else extracted again from the kept archive while that has a digest a published one verified
// (the one its record keeps, or the one the package was marked with).
VerifiedPackage verified_package(const fs::path& cache_dir) {
    const fs::path package = bepinex_package_dir(cache_dir, kBepinexVersion);
    const fs::path archive = bepinex_archive_path(cache_dir, kBepinexVersion);
    const auto mark = read_bepinex_package_mark(package);
    if (mark && bepinex_package_ready(package, mark->archiveSha256)) {
        return {.package = Result<fs::path>(package), .digest = mark->archiveSha256, .lost = false};
    }
    std::vector<std::string> trusted;
    if (mark) trusted.push_back(mark->archiveSha256);
    if (auto recorded = recorded_archive_digest(archive)) trusted.push_back(std::move(*recorded));
    auto digest = sha256_file_hex(archive);
    const bool archive_trusted = digest && std::ranges::any_of(trusted, [&](const std::string& verified) {
                                     return digests_match(*digest, verified);
                                 });
    if (!archive_trusted) {
        // A record alone says nothing was kept: its archive never took its name.
        const bool lost = mark.has_value() || is_folder(package) || is_plain_file(archive);
        return {.package = std::nullopt, .digest = {}, .lost = lost};
    }
    if (auto unpacked = unpack_bepinex_archive(cache_dir, kBepinexVersion, *digest); !unpacked) {
        return {.package = Result<fs::path>(std::move(unpacked).error()), .digest = *digest, .lost = false};
    }
    return {.package = Result<fs::path>(package), .digest = *digest, .lost = false};
}

bool says_unreachable(const CommandError& error) {
    return std::ranges::find(kUnreachableCauses, error.code) != kUnreachableCauses.end();
}

// The package of the release the channel announces; when that release cannot be had from its
// storage, the package a published digest verified before serves, and the log says why.
Result<fs::path> package_of_announced(const fs::path& cache_dir, const BepinexRuntimeRelease& release) {
    auto fetched = package_of_release(cache_dir, release);
    if (fetched || !says_unreachable(fetched.error())) return fetched;
    auto verified = verified_package(cache_dir);
    if (!verified.package) return fetched;
    if (*verified.package) {
        log::warn(kValheimLog, "The BepInEx release the channel announces (" + release.version + ", SHA-256 " +
                                   release.contentSha256 + ") could not be had: " + fetched.error().message +
                                   " The package verified before (SHA-256 " + verified.digest + ") is used instead.");
    }
    return std::move(*verified.package);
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
    if (channel) return package_of_announced(cache_dir, *channel);
    auto verified = verified_package(cache_dir);
    if (verified.package) return std::move(*verified.package);
    // After a time-out the network stalls: a second transfer would cost a second one.
    const bool timed_out = channel.error().code == kBepinexChannelTimedOut.code;
    if (!timed_out && has_published_digest(fallback)) {
        auto fallen_back = package_of_release(cache_dir, fallback);
        if (fallen_back || !says_unreachable(fallen_back.error())) return fallen_back;
    }
    return command_error("RUNTIME_CATALOG_NETWORK", channel_unusable_text(timed_out, verified.lost));
}

Result<void> unpack_bepinex_archive(const fs::path& cache_dir, std::string_view version, std::string_view digest) {
    static constexpr ErrorText kReplaceFailed{"RUNTIME_CACHE_WRITE",
                                              "Cannot replace the cached BepInEx package folder."};
    const fs::path archive = bepinex_archive_path(cache_dir, version);
    // Extracted whole apart, with its mark, the new package trades places with the old one in one
    // step: a kill at any moment leaves the old package whole, or the new one, under the name.
    return replace_folder_whole(
        bepinex_package_dir(cache_dir, version),
        [&](const fs::path& fresh) { return extract_marked(archive, fresh, digest); },
        [&](const std::error_code& cause) { return write_failed(kReplaceFailed, cause, cache_dir); });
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
