#pragma once
// Where the runtime downloads come from. The shipped application uses the compiled-in values and
// the system's certificate authorities only. The test host and the tests opt in to environment
// overrides of each value, so that the whole program can be pointed at loopback servers with a
// certificate authority of their own. Certificate verification stays on whatever the values are.

#include <chrono>
#include <string>

namespace tallowbox::runtime {

struct Endpoints {
    std::string api_base;         // the maker's web API, e.g. "https://api.tallowbox.gg"
    std::string site_url;         // the maker's site, ends the runtime user agent
    std::string storage_base;     // the maker's release storage host, as an https base
    std::string storage_suffix;   // domain suffix of the object-storage service
    std::string github_api_base;  // GitHub's REST API
    std::string github_web_base;  // GitHub's web host, which also serves release assets
    std::string ca_file;          // an extra certificate authority file; empty: none
};

// The compiled-in values; once overrides are allowed, with TALLOWBOX_API_BASE,
// TALLOWBOX_STORAGE_BASE, TALLOWBOX_STORAGE_SUFFIX, TALLOWBOX_GITHUB_API_BASE,
// TALLOWBOX_GITHUB_WEB_BASE and TALLOWBOX_CA_FILE applied (a set, non-empty variable wins).
// Read afresh on every call.
Endpoints current_endpoints();

// How long a transfer may go without a byte arriving before it times out: `standard`, or once
// overrides are allowed and it is shorter, the whole number of seconds above 0 in
// TALLOWBOX_TRANSFER_TIMEOUT_SECONDS, so that a test sees a stalled transfer end without waiting
// minutes. Read afresh on every call.
std::chrono::seconds transfer_timeout(std::chrono::seconds standard);

// Whether the environment may override the compiled-in values, for the whole process from here
// on. Off unless a test host or a test turns it on; the application never does.
void allow_endpoint_overrides(bool allowed);

}  // namespace tallowbox::runtime
