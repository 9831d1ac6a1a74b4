/*
 * Puts one catalog package into a profile, as a row of checks and steps in which the first failure
 * is returned and ends the install. install_valheim_catalog_release picks the folder to download
 * under and hands a CatalogInstallRequest to install_catalog_package, which settles the workspace,
 * then vets the request, and only then touches the network. The archive and its extracted tree
 * share one temporary folder, whose guard must outlive the final copy into the workspace. What
 * that copy reports fills in the result begun before the download.
 */
#include "valheim/catalog/catalog_install.h"

#include <algorithm>

#include "core/display_path.h"
#include "core/files/disk_full.h"
#include "core/files/file_steps.h"
#include "core/files/new_names.h"
#include "core/hashing.h"
#include "core/text/unicode.h"
#include "runtime/archive/zip_extract.h"
#include "runtime/download/download_failure.h"
#include "runtime/download/http_client.h"
#include "runtime/download/url_rules.h"
#include "runtime/endpoints.h"
#include "valheim/catalog/catalog_layout.h"
#include "valheim/catalog/catalog_zip_texts.h"
#include "valheim/profiles/profile_workspace.h"

namespace tallowbox::valheim {

namespace fs = std::filesystem;

namespace {

constexpr ErrorText kNoPackageFolder{"CATALOG_CACHE_WRITE", "Cannot create a temporary folder for the package."};
constexpr ErrorText kPackageTooLarge{"CATALOG_PACKAGE_SIZE", "The package download exceeds the safe size limit."};

// Compared with a slug already in lower case with "-" between words, so an entry written in
// another form would never match.
constexpr std::string_view kBepinexSlugs[] = {"bepinex", "bepinexpack", "bepinexpack-valheim"};

// `host` is `domain` or one of its subdomains.
bool is_within_domain(std::string_view host, std::string_view domain) {
    // A suffix may be given with or without its leading dot: ".b.example" and "b.example" accept
    // the same hosts.
    if (domain.starts_with('.')) domain.remove_prefix(1);
    // An unset domain must match nothing. Without this, an empty host would equal it, and a host
    // ending in "." would pass the test below, since every string ends with an empty one.
    if (domain.empty()) return false;
    // The character before the suffix must be a dot. For the domain "b.example", "a.b.example" has
    // one at index 11 - 9 - 1 = 1 and passes, while "ab.example" has "a" at index 0 and does not.
    return host == domain ||
           (host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.');
}

// Catalog packages come only from the maker's release storage and the maker's own hosts; the
// host is taken from the parsed address, so a look-alike name or path cannot pass.
bool is_catalog_release_url(std::string_view url) {
    // The prefix test is case-sensitive, and ".." is refused anywhere in the text, path and query
    // included, before the address is parsed.
    if (!url.starts_with("https://") || url.find("..") != std::string_view::npos) return false;
    auto parsed = runtime::parse_url(url);
    if (!parsed || parsed->scheme != "https" || parsed->host.empty()) return false;
    auto endpoints = runtime::current_endpoints();
    const auto& host = parsed->host;
    // The storage and API hosts must match exactly; the storage suffix and the site's host also
    // let their subdomains in.
    return host == runtime::host_of(endpoints.storage_base) ||
           is_within_domain(host, to_lower_ascii(endpoints.storage_suffix)) ||
           host == runtime::host_of(endpoints.api_base) || is_within_domain(host, runtime::host_of(endpoints.site_url));
}

// Shares kPackageTooLarge with the byte count check in download_package, so an oversized package
// is answered alike whichever of the two finds it.
constexpr runtime::DownloadFailureTexts kCatalogDownloadFailures{
    .too_large = kPackageTooLarge,
    .target_open = {"CATALOG_CACHE_WRITE", "Cannot create the package file."},
    .interrupted = {"CATALOG_DOWNLOAD", "The package download was interrupted."},
    .failed = {"CATALOG_DOWNLOAD", "The package download failed."},
};

// Downloads and verifies the package into <temp>/package.zip.
Result<fs::path> download_package(const std::string& url, const std::optional<std::string>& digest,
                                  const std::optional<std::uint64_t>& size_bytes, const fs::path& temp) {
    auto client = runtime::HttpClient::build({.user_agent = "tallowbox-desktop",
                                              .connect_timeout = std::chrono::seconds(20),
                                              .stall_timeout = std::chrono::seconds(120)});
    if (!client)
        return runtime::client_unavailable({"CATALOG_DOWNLOAD", "Cannot create an HTTP client for package download."});
    auto archive = temp / "package.zip";
    auto download = client->download_to_file(url, archive, kCatalogPackageLimit);
    if (!download) return runtime::download_failure(download.error(), kCatalogDownloadFailures, archive);
    if (download->bytes > kCatalogPackageLimit) {
        return command_error(kPackageTooLarge);
    }
    // An exact match, so one byte more or less fails, and it fails before the file is read again
    // for its hash. A request without a size skips this.
    if (size_bytes && *size_bytes != download->bytes) {
        return command_error("CATALOG_PACKAGE_SIZE",
                             "The downloaded package size did not match the published metadata.");
    }
    if (digest) {
        // Hashed from the file on the disk, the same one that is extracted afterwards, not from
        // the bytes as they arrive.
        auto computed = sha256_file_hex(archive);
        if (!computed) return command_error("CATALOG_VERIFY", "Could not verify the downloaded package.");
        if (!digests_match(*computed, *digest)) {
            return command_error("CATALOG_VERIFY",
                                 "The downloaded package did not match the published SHA-256 digest.");
        }
    }
    return archive;
}

}  // namespace

// The whole slug must match once trimmed, lowered and joined with "-": " BepInExPack_Valheim "
// becomes "bepinexpack-valheim" and matches, while "BepInEx Pack" becomes "bepinex-pack" and does
// not. An empty slug matches nothing.
bool is_bepinex_package_slug(std::string_view slug) {
    std::string normalised = to_lower_ascii(trim_white_space(slug));
    std::replace_if(
        normalised.begin(), normalised.end(), [](char c) { return c == ' ' || c == '_'; }, '-');
    return std::find(std::begin(kBepinexSlugs), std::end(kBepinexSlugs), normalised) != std::end(kBepinexSlugs);
}

// The order matters: the workspace comes first because the early answer needs it, and every check
// of the request comes before the temporary folder, so a refused request downloads nothing and
// leaves no such folder.
Result<ValheimCatalogInstallResult> install_catalog_package(const fs::path& profiles_dir, const fs::path& temp_root,
                                                            const CatalogInstallRequest& request) {
    auto workspace = ensure_profile_bepinex_dirs(profiles_dir, request.profile_id);
    if (!workspace) return std::move(workspace).error();
    // "runtime" is the right kind for the early return just below; any other success overwrites it
    // with what the package turned out to hold.
    ValheimCatalogInstallResult result{request.profile_id, false, "runtime", {}, display_path(*workspace)};
    // Answered before the address, digest and size are looked at, so a profile that already has
    // the core succeeds even where those are unusable. A request without a slug never takes this
    // path.
    if (is_bepinex_package_slug(request.package_slug.value_or("")) && has_bepinex_core(*workspace)) {
        result.already_installed = true;
        return result;
    }

    std::string url(trim_white_space(request.download_url));
    if (!is_catalog_release_url(url)) {
        return command_error("CATALOG_PACKAGE_SOURCE",
                             "That package does not point to an expected tallowbox release URL.");
    }
    // A blank digest counts as none and the hash check is then skipped, but one that is present
    // and malformed fails here, rather than after a download it could never match.
    std::optional<std::string> digest;
    if (request.content_sha256 && !is_blank(*request.content_sha256)) {
        digest = std::string(trim_white_space(*request.content_sha256));
        if (!is_sha256_hex(*digest)) {
            return command_error("CATALOG_VERIFY", "The package metadata did not include a valid SHA-256 digest.");
        }
    }
    // A stated size must lie between 1 and 134217728 bytes (128 MiB), both included. One left out
    // passes, and the download is then held only to the limit.
    if (request.size_bytes && (*request.size_bytes == 0 || *request.size_bytes > kCatalogPackageLimit)) {
        return command_error("CATALOG_PACKAGE_SIZE", "That package size is outside the safe download limit.");
    }

    // A folder of its own, removed with its contents when the install ends, however it ends.
    auto temp_folder = create_temporary_folder(temp_root);
    if (!temp_folder) return write_failed(kNoPackageFolder, temp_folder.error(), temp_root);
    TemporaryGuard temp(*temp_folder);
    auto archive = download_package(url, digest, request.size_bytes, temp.path());
    if (!archive) return std::move(archive).error();
    // A folder apart from package.zip, so the archive itself is not among the files the install
    // looks through.
    auto extracted = temp.path() / "extracted";
    if (auto made = create_folders(extracted); !made) {
        return write_failed({"CATALOG_CACHE_WRITE", "Cannot create the extraction folder."}, made.error(), temp_root);
    }
    if (auto unpacked = runtime::extract_zip(*archive, extracted, kCatalogZipTexts); !unpacked)
        return std::move(unpacked).error();
    auto outcome = install_extracted_package(extracted, *workspace);
    if (!outcome) return std::move(outcome).error();
    result.already_installed = outcome->already_installed;
    result.kind = std::move(outcome->kind);
    result.plugin_folders = std::move(outcome->plugin_folders);
    return result;
}

// The download root is the parent of the profiles folder: "/data/profiles" gives "/data". A bare
// relative "profiles" has no parent and serves as the root itself.
Result<ValheimCatalogInstallResult> install_valheim_catalog_release(const std::filesystem::path& profiles_dir,
                                                                    std::string profile_id, std::string download_url,
                                                                    std::optional<std::string> content_sha256,
                                                                    std::optional<std::uint64_t> size_bytes,
                                                                    std::optional<std::string> package_slug) {
    // Beside the profiles, where a workspace's own replacement is made (core/files/replace_folder.h):
    // on the workspace's disk, so the copy into it stays on one drive, and among the folders the
    // start-up sweep takes a kill's leftovers from (app/temporary_folders.h), which the system's
    // temporary folder, shared with other programs and other copies of this one, is not.
    const auto download_root = profiles_dir.has_parent_path() ? profiles_dir.parent_path() : profiles_dir;
    // The request is filled by position, so these must keep the order of CatalogInstallRequest's
    // fields; the id and the address are both strings, and swapping them would still compile.
    return install_catalog_package(profiles_dir, download_root,
                                   {std::move(profile_id), std::move(download_url), std::move(content_sha256),
                                    size_bytes, std::move(package_slug)});
}

}  // namespace tallowbox::valheim
