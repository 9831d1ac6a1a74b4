#pragma once
// Which download addresses the runtime trusts, judged by the parsed host rather than by
// searching the text.

#include <optional>
#include <string>
#include <string_view>

#include "runtime/endpoints.h"

namespace tallowbox::runtime {

struct ParsedUrl {
    std::string scheme;  // lower case
    std::string host;    // lower case, without port
    std::string path;    // as written, at least "/"
};

// None when the text is not an absolute URL with a host.
std::optional<ParsedUrl> parse_url(std::string_view text);

// The host part of a base such as "https://127.0.0.1:8443", lower case; empty when unparsable.
std::string host_of(std::string_view base);

// True for the release storage host, any subdomain of the storage suffix, the maker's own
// hosts (the web API host, the site's host and its subdomains) and GitHub's web host.
bool is_trusted_package_host(std::string_view host, const Endpoints& endpoints);

// An https address on a trusted host with no ".." anywhere in its text: the rule for runtime
// and catalog release packages.
bool is_trusted_release_url(std::string_view url, const Endpoints& endpoints);

}  // namespace tallowbox::runtime
