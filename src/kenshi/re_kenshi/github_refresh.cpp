/*
 * Fetches GitHub's release list for RE_Kenshi, turns the usable entries into catalog releases and
 * stores the result. fetch_re_kenshi_catalog drives it: folder, client, request, size check,
 * parsing, selection, then the write. Selection passes each release through keep_release, which
 * drops an entry that fails a test without failing the refresh. The catalog file is written last,
 * after the fetched list has proved to hold at least one usable release.
 */
#include "kenshi/re_kenshi/github_refresh.h"

#include <algorithm>

#include "core/files/disk_full.h"
#include "core/files/file_steps.h"
#include "core/hashing.h"
#include "core/text/unicode.h"
#include "core/time_text.h"
#include "platform/services.h"
#include "runtime/download/download_failure.h"
#include "runtime/endpoints.h"
#include "kenshi/re_kenshi/cached_runtime.h"
#include "kenshi/re_kenshi/re_kenshi_errors.h"
#include "kenshi/re_kenshi/re_kenshi_repository.h"

namespace tallowbox::kenshi {
namespace {

constexpr ErrorText kCatalogUnreachable{"RUNTIME_CATALOG_NETWORK",
                                        "Could not reach the official RE_Kenshi release catalog."};
constexpr ErrorText kReleaseListMalformed{"RUNTIME_CATALOG_FORMAT",
                                          "The official RE_Kenshi release response was malformed."};

// One page of 50 releases is a few hundred kilobytes; the cap only stops an endless answer.
constexpr std::uint64_t kReleaseListLimit = 32 * 1024 * 1024;

std::string version_of_tag(std::string_view tag) {
    // Skips every leading lower-case "v": "v0.3.5" and "vv0.3.5" both give "0.3.5", while "V0.3.5"
    // stays as it is. A tag of just "v" gives an empty version, which keep_release refuses.
    std::size_t skip = 0;
    while (skip < tag.size() && tag[skip] == 'v') ++skip;
    return std::string(tag.substr(skip));
}

// "sha256:" followed by 64 hexadecimal digits; gives the digits in lower case.
std::optional<std::string> sha256_of_digest(const std::optional<std::string>& digest) {
    constexpr std::string_view kPrefix = "sha256:";
    // A missing digest and one of another algorithm end alike, and keep_release then drops the
    // release.
    if (!digest || !digest->starts_with(kPrefix)) return std::nullopt;
    std::string digits = digest->substr(kPrefix.size());
    if (!is_sha256_hex(digits)) return std::nullopt;
    return to_lower_ascii(digits);
}

// Gives nothing for a draft, an invalid version, a page outside `page_prefix`, or a release
// without the expected archive and a usable SHA-256. A prerelease is kept and marked as such.
std::optional<RuntimeRelease> keep_release(const GithubRelease& release, const std::string& page_prefix) {
    if (release.draft) return std::nullopt;
    std::string version = version_of_tag(release.tag_name);
    if (!is_valid_runtime_version(version)) return std::nullopt;
    if (!release.html_url.starts_with(page_prefix)) return std::nullopt;
    const std::string archive_name = "RE_Kenshi_v" + version + ".zip";
    // The name must match exactly, built from the version without its "v": tag "v0.3.5" looks for
    // "RE_Kenshi_v0.3.5.zip". Other assets are ignored.
    auto asset = std::find_if(release.assets.begin(), release.assets.end(),
                              [&](const GithubAsset& a) { return a.name == archive_name; });
    if (asset == release.assets.end()) return std::nullopt;
    auto sha256 = sha256_of_digest(asset->digest);
    if (!sha256) return std::nullopt;

    RuntimeRelease kept;
    // Must stay ahead of the move of `version` below, which leaves that string unspecified.
    // Versions other than 0.3.5 get an empty list.
    kept.supportedGameVersions = version == "0.3.5" ? std::vector<std::string>{"1.0.65", "1.0.68"}
                                                    : std::vector<std::string>{};
    kept.version = std::move(version);
    kept.tagName = release.tag_name;
    // A missing date becomes empty text, which sorts behind every dated release.
    kept.publishedAt = release.published_at.value_or("");
    kept.pageUrl = release.html_url;
    kept.prerelease = release.prerelease;
    kept.asset = {
        .name = asset->name, .downloadUrl = asset->browser_download_url, .size = asset->size, .sha256 = *sha256};
    return kept;
}

}  // namespace

std::optional<runtime::HttpClient> build_runtime_http_client() {
    // Built anew at each call, so the user agent carries the site address the endpoints give at
    // that time. The result can be empty, and the caller has to check it.
    return runtime::HttpClient::build(
        {.user_agent = "Tallowbox-Desktop/0.1 (+" + runtime::current_endpoints().site_url + ")",
         .connect_timeout = std::chrono::seconds(15),
         .stall_timeout = std::chrono::seconds(120)});
}

std::vector<RuntimeRelease> select_re_kenshi_releases(const std::vector<GithubRelease>& answer) {
    const runtime::Endpoints endpoints = runtime::current_endpoints();
    const std::string page_prefix = endpoints.github_web_base + "/" + re_kenshi_repository() + "/releases/";
    std::vector<RuntimeRelease> kept;
    for (const auto& release : answer) {
        if (auto runtime_release = keep_release(release, page_prefix)) kept.push_back(std::move(*runtime_release));
    }
    // The dates are compared as text, which works because GitHub writes them in one fixed UTC form
    // with the year first: "2024-01-05T00:00:00Z" sorts ahead of "2023-12-31T00:00:00Z". Equal
    // dates keep the order of the answer.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const RuntimeRelease& a, const RuntimeRelease& b) { return a.publishedAt > b.publishedAt; });
    return kept;
}

Result<RuntimeCatalog> fetch_re_kenshi_catalog(const std::filesystem::path& cache_dir) {
    // Comes before the request, so a cache folder that cannot be made costs no network traffic.
    if (auto made = create_folders(cache_dir); !made)
        return write_failed(kRuntimeCacheUncreatable, made.error(), cache_dir);
    auto client = build_runtime_http_client();
    if (!client) return runtime::client_unavailable(kRuntimeDownloadsUnavailable);
    const runtime::Endpoints endpoints = runtime::current_endpoints();
    const std::string url = endpoints.github_api_base + "/repos/" + re_kenshi_repository() + "/releases?per_page=50";
    auto body = client->get(url, {"Accept: application/vnd.github+json", "X-GitHub-Api-Version: 2022-11-28"},
                            kReleaseListLimit);
    if (!body) {
        // A stall is the network's, whether it came before the answer or inside it.
        if (body.error() == runtime::HttpFailure::kTimedOut) return runtime::transfer_timed_out(kCatalogUnreachable);
        // Only a failed request counts as unreachable here; the failures that remain after these
        // two tests are reported as a malformed answer.
        if (body.error() == runtime::HttpFailure::kRequest) return command_error(kCatalogUnreachable);
        return command_error(kReleaseListMalformed);
    }
    // A body of exactly 33554432 bytes still passes; a longer one is refused before it is parsed.
    if (body->text.size() > kReleaseListLimit) return command_error(kReleaseListMalformed);
    auto answer = json::read_text<std::vector<GithubRelease>>(body->text);
    if (!answer) return command_error(kReleaseListMalformed);

    RuntimeCatalog catalog;
    catalog.releases = select_re_kenshi_releases(*answer);
    // A list with nothing usable is an error, so an empty catalog does not replace a stored one.
    if (catalog.releases.empty()) {
        return command_error("RUNTIME_CATALOG_EMPTY", "No verifiable official RE_Kenshi packages were found.");
    }
    catalog.source = re_kenshi_catalog_source();
    catalog.refreshedAt = rfc3339_millis_utc(platform::clock().now());
    // Needs the final list and comes before the write, so the file and the returned catalog show
    // the same states.
    apply_cache_states(cache_dir, catalog.releases);
    if (auto written = write_runtime_catalog(cache_dir / kRuntimeCatalogFile, catalog); !written) {
        return std::move(written).error();
    }
    return catalog;
}

}  // namespace tallowbox::kenshi
