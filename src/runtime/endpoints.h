#pragma once
// Where the runtime downloads come from. Production values are compiled in; environment
// variables override each one so that the whole program can be pointed at loopback servers.
// Certificate verification stays on whatever the values are.

#include <string>

namespace tallowbox::runtime {

struct Endpoints {
    std::string api_base;         // the maker's web API, e.g. "https://api.tallowbox.gg"
    std::string site_url;         // the maker's site, ends the runtime user agent
    std::string storage_base;     // the maker's release storage host, as an https base
    std::string storage_suffix;   // domain suffix of the object-storage service
    std::string github_api_base;  // GitHub's REST API
    std::string github_web_base;  // GitHub's web host, which also serves release assets
    std::string re_kenshi_owner;  // owner account of the RE_Kenshi repository
    std::string ca_file;          // an extra certificate authority file; empty: none
};

// The compiled-in values with TALLOWBOX_API_BASE, TALLOWBOX_STORAGE_BASE,
// TALLOWBOX_STORAGE_SUFFIX, TALLOWBOX_GITHUB_API_BASE, TALLOWBOX_GITHUB_WEB_BASE and
// TALLOWBOX_CA_FILE applied (a set, non-empty variable wins). Read afresh on every call.
Endpoints current_endpoints();

}  // namespace tallowbox::runtime
