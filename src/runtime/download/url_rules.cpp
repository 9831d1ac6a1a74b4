/*
 * Parses addresses with libcurl's URL parser and compares their hosts with those of the endpoints.
 * A release address has its raw text checked first, then its parsed scheme and host. When libcurl
 * is not loaded nothing parses, so every address is refused.
 */
#include "runtime/download/url_rules.h"

#include <memory>

#include "core/text/unicode.h"
#include "runtime/download/curl_library.h"

namespace tallowbox::runtime {
namespace {

struct UrlDeleter {
    const CurlLibrary* curl;
    void operator()(CURLU* url) const { curl->url_cleanup(url); }
};

std::optional<std::string> url_part(const CurlLibrary& curl, CURLU* url, CURLUPart part) {
    char* value = nullptr;
    if (curl.url_get(url, part, &value, 0) != CURLUE_OK || !value) return std::nullopt;
    std::string text(value);
    // libcurl allocated the string, so libcurl's own function frees it once copied.
    curl.free(value);
    return text;
}

bool ends_with_label(std::string_view host, std::string_view suffix) {
    // For "cdn.example.com" (15) and "example.com" (11), index 15 - 11 - 1 = 3 is a dot and
    // matches; "badexample.com" has a "d" at 2 and does not. Refusing equal lengths keeps that
    // index from wrapping below zero.
    if (suffix.empty() || host.size() <= suffix.size()) return false;
    return host.ends_with(suffix) && host[host.size() - suffix.size() - 1] == '.';
}

}  // namespace

std::optional<ParsedUrl> parse_url(std::string_view text) {
    const CurlLibrary* curl = curl_library();
    if (!curl) return std::nullopt;
    std::unique_ptr<CURLU, UrlDeleter> url(curl->url(), UrlDeleter{curl});
    if (!url) return std::nullopt;
    // url_set reads up to a null byte, which a string_view need not have.
    std::string owned(text);
    // Non-default schemes are allowed so that an http address parses and is then refused by its scheme.
    if (curl->url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }
    auto scheme = url_part(*curl, url.get(), CURLUPART_SCHEME);
    auto host = url_part(*curl, url.get(), CURLUPART_HOST);
    auto path = url_part(*curl, url.get(), CURLUPART_PATH);
    if (!scheme || !host || host->empty()) return std::nullopt;
    return ParsedUrl{to_lower_ascii(*scheme), to_lower_ascii(*host), path ? *path : "/"};
}

std::string host_of(std::string_view base) {
    auto parsed = parse_url(base);
    return parsed ? parsed->host : std::string();
}

bool is_trusted_package_host(std::string_view host, const Endpoints& endpoints) {
    // host_of gives an empty string for a base that does not parse, and an empty host would equal
    // it.
    if (host.empty()) return false;
    auto site = host_of(endpoints.site_url);
    return host == host_of(endpoints.storage_base) || ends_with_label(host, to_lower_ascii(endpoints.storage_suffix)) ||
           host == host_of(endpoints.api_base) || host == site || ends_with_label(host, site) ||
           host == host_of(endpoints.github_web_base);
}

bool is_trusted_release_url(std::string_view url, const Endpoints& endpoints) {
    if (!url.starts_with("https://") || url.find("..") != std::string_view::npos) return false;
    auto parsed = parse_url(url);
    return parsed && parsed->scheme == "https" && is_trusted_package_host(parsed->host, endpoints);
}

}  // namespace tallowbox::runtime
