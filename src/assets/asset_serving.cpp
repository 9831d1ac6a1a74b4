/*
 * Turns a request path into one of the embedded files and a content type. serve_asset reduces the
 * path to a lookup key, tries four candidates in order and stops at the first that
 * FrontendAssets::get can decompress. The type is then picked for the candidate that answered, not
 * for the path requested, and the body's first bytes take precedence over the extension.
 */
#include "assets/asset_serving.h"

#include <array>
#include <utility>

#include "core/logging.h"

namespace tallowbox {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kTypesByExtension{{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".css", "text/css"},
    {".svg", "image/svg+xml"},
    {".txt", "text/plain"},
    {".json", "application/json"},
    {".woff2", "font/woff2"},
    {".webp", "image/webp"},
    {".ico", "image/x-icon"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kTypesBySignature{{
    {"\x89PNG\r\n\x1a\n", "image/png"},
    {"\xff\xd8\xff", "image/jpeg"},
}};

}  // namespace

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Decoding is a single pass: "%2541" gives "%41", not "A". In "%4%41" the first "%" fails
        // the digit test and is copied alone, so the later escape still decodes and the result is
        // "%4A".
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex_value(text[i + 1]);
            int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string content_type_for(std::string_view path, std::string_view body) {
    for (auto [signature, type] : kTypesBySignature) {
        if (body.starts_with(signature)) return std::string(type);
    }
    for (auto [extension, type] : kTypesByExtension) {
        if (ends_with(path, extension)) return std::string(type);
    }
    return "application/octet-stream";
}

std::optional<ServedAsset> serve_asset(const FrontendAssets& assets, std::string_view request_path) {
    if (request_path.ends_with('/')) request_path.remove_suffix(1);
    std::string path = percent_decode(request_path);
    if (path.starts_with('/')) path.erase(0, 1);
    if (path.empty()) path = "index.html";
    // "/docs/" loses its last slash and then its first, giving the key "/docs", which can still
    // reach "/docs/index.html" below; "/" ends up empty and becomes "/index.html".
    const std::string key = "/" + path;

    const std::array<std::string, 4> candidates{key, key + ".html", key + "/index.html", "/index.html"};
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::string& candidate = candidates[i];
        if (auto body = assets.get(candidate)) {
            if (i > 0) log::debug(log::kMain, "asset " + key + " not found; serving " + candidate);
            // Braces evaluate left to right, so the type is read from the body before the body is
            // moved out.
            ServedAsset served{candidate, content_type_for(candidate, *body), std::move(*body)};
            return served;
        }
    }
    return std::nullopt;
}

}  // namespace tallowbox
