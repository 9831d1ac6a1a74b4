// Arbitrary bytes as an address: the download rule (judged on the host libcurl parses) and the
// external-link rule must never crash, and what they let through must agree with the parser: a
// trusted release address is https on a trusted host, and a plain http link leaves only for the
// IPv4 loopback host, with no user information.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "auth/external_link.h"
#include "core/text/unicode.h"
#include "runtime/download/url_rules.h"

namespace {

const tallowbox::runtime::Endpoints kEndpoints{
    .api_base = "https://api.tallowbox.gg",
    .site_url = "https://tallowbox.gg",
    .storage_base = "https://releases.tallowbox.gg",
    .storage_suffix = "r2.cloudflarestorage.com",
    .github_api_base = "https://api.github.com",
    .github_web_base = "https://github.com",
    .ca_file = "",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tallowbox;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    auto parsed = runtime::parse_url(text);
    if (parsed && parsed->host.empty()) std::abort();
    if (runtime::is_trusted_release_url(text, kEndpoints)) {
        if (!parsed || parsed->scheme != "https" || !runtime::is_trusted_package_host(parsed->host, kEndpoints)) {
            std::abort();
        }
    }

    auto target = auth::external_link_target(text);
    if (!target) return 0;
    if (target->empty() || text.find(*target) == std::string_view::npos) std::abort();
    const std::string lowered = to_lower_ascii(*target);
    if (lowered.starts_with("https://")) return 0;
    if (!lowered.starts_with("http://")) std::abort();
    auto link = runtime::parse_url(*target);
    if (!link || link->scheme != "http" || link->host != "127.0.0.1") std::abort();
    if (target->find('@') != std::string_view::npos && target->find('@') < target->find_first_of("/?#", 7)) {
        std::abort();
    }
    return 0;
}
