#pragma once
// Rebuilding the RE_Kenshi catalog from GitHub's releases list of the RE_Kenshi repository:
// one page of 50, releases with a valid version, release page and digest-carrying package
// only, newest first.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "json/json.h"
#include "runtime/download/http_client.h"
#include "kenshi/re_kenshi/runtime_catalog.h"

namespace tallowbox::kenshi {

struct GithubAsset {
    std::string name;
    std::string browser_download_url;
    std::uint64_t size = 0;
    std::optional<std::string> digest;
};

struct GithubRelease {
    std::string tag_name;
    std::string html_url;
    std::optional<std::string> published_at;
    bool draft = false;
    bool prerelease = false;
    std::vector<GithubAsset> assets;
};

constexpr auto json_record(json::Is<GithubAsset>) {
    return json::record<GithubAsset>("GithubAsset", json::UnknownKeys::Ignore, json::field("name", &GithubAsset::name),
                                     json::field("browser_download_url", &GithubAsset::browser_download_url),
                                     json::field("size", &GithubAsset::size),
                                     json::field("digest", &GithubAsset::digest));
}

constexpr auto json_record(json::Is<GithubRelease>) {
    return json::record<GithubRelease>(
        "GithubRelease", json::UnknownKeys::Ignore, json::field("tag_name", &GithubRelease::tag_name),
        json::field("html_url", &GithubRelease::html_url), json::field("published_at", &GithubRelease::published_at),
        json::field("draft", &GithubRelease::draft), json::field("prerelease", &GithubRelease::prerelease),
        json::field("assets", &GithubRelease::assets));
}

// The HTTPS client of RE_Kenshi requests: runtime user agent, 15 s to connect, 120 s per request.
std::optional<runtime::HttpClient> build_runtime_http_client();

// The kept releases of GitHub's answer, as catalog releases sorted newest first (stable).
std::vector<RuntimeRelease> select_re_kenshi_releases(const std::vector<GithubRelease>& answer);

// The whole refresh: creates the cache folder, asks GitHub, filters, sets cache states and
// replaces catalog-v1.json. Every failure leaves the previous catalog file as it was.
Result<RuntimeCatalog> fetch_re_kenshi_catalog(const std::filesystem::path& cache_dir);

}  // namespace tallowbox::kenshi
