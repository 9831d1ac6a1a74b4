#pragma once
// How a request of a page on the application's origin is answered from the embedded files:
// the path, then the path + ".html", then the path + "/index.html", then "/index.html".

#include <optional>
#include <string>
#include <string_view>

#include "assets/frontend_assets.h"

namespace tallowbox {

struct ServedAsset {
    std::string path;  // the file that answers, e.g. "/index.html"
    std::string content_type;
    std::string body;  // decompressed
};

// Nothing only when even "/index.html" is missing (the caller answers 404).
std::optional<ServedAsset> serve_asset(const FrontendAssets& assets, std::string_view request_path);

// Percent-decodes a URL path; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

// By extension, except images, which are recognised by their first bytes.
std::string content_type_for(std::string_view path, std::string_view body);

}  // namespace tallowbox
