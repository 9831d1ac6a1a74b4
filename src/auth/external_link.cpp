#include "auth/external_link.h"

#include <charconv>

#include "core/text/unicode.h"
#include "platform/opener.h"

namespace tallowbox::auth {
namespace {

constexpr std::string_view kSecurePrefix = "https://";
constexpr std::string_view kPlainPrefix = "http://";
constexpr std::string_view kLoopbackHost = "127.0.0.1";

// Characters that browsers drop or reinterpret inside an address (tabs and line breaks vanish,
// a backslash counts as a slash), so the text the rule reads could name another host than the
// one the browser visits.
bool has_ambiguous_characters(std::string_view address) {
    for (unsigned char c : address) {
        if (c <= 0x20 || c == 0x7f || c == '\\' || c >= 0x80) return true;
    }
    return false;
}

// C0 controls, DEL and C1 controls (U+0080 to U+009F, in UTF-8 C2 80 to C2 9F). Browsers drop
// tabs and line breaks inside an address, and an opener may cut it at a NUL.
bool has_control_characters(std::string_view address) {
    for (std::size_t i = 0; i < address.size(); ++i) {
        const auto c = static_cast<unsigned char>(address[i]);
        if (c < 0x20 || c == 0x7f) return true;
        if (c == 0xc2 && i + 1 < address.size()) {
            const auto next = static_cast<unsigned char>(address[i + 1]);
            if (next >= 0x80 && next <= 0x9f) return true;
        }
    }
    return false;
}

// User information puts the host after an "@", so "https://good.example@evil.example/" reads as
// one host and leads to another. The authority ends where browsers end it, a backslash included.
bool has_user_information(std::string_view rest_after_scheme) {
    return rest_after_scheme.substr(0, rest_after_scheme.find_first_of("/\\?#")).find('@') != std::string_view::npos;
}

// A secure web link leaves for any host, as long as the host it names is the one it leads to.
bool is_plain_secure_link(std::string_view address) {
    if (!equals_ignoring_ascii_case(address.substr(0, kSecurePrefix.size()), kSecurePrefix)) return false;
    return !has_control_characters(address) && !has_user_information(address.substr(kSecurePrefix.size()));
}

bool is_port(std::string_view text) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && text.size() <= 5 && error == std::errc() && end == text.data() + text.size() &&
           text.front() != '+' && value >= 1 && value <= 65'535;
}

// A plain http address leaves only when its authority is exactly the IPv4 loopback address
// with a port: no user information, no other spelling of the host, nothing the browser might
// read differently.
bool is_loopback_callback(std::string_view address) {
    if (!equals_ignoring_ascii_case(address.substr(0, kPlainPrefix.size()), kPlainPrefix)) return false;
    if (has_ambiguous_characters(address)) return false;
    std::string_view rest = address.substr(kPlainPrefix.size());
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (!authority.starts_with(kLoopbackHost) || authority.size() <= kLoopbackHost.size() ||
        authority[kLoopbackHost.size()] != ':') {
        return false;
    }
    return is_port(authority.substr(kLoopbackHost.size() + 1));
}

}  // namespace

std::optional<std::string_view> external_link_target(std::string_view url) {
    std::string_view trimmed = trim_white_space(url);
    if (is_plain_secure_link(trimmed)) return trimmed;
    if (is_loopback_callback(trimmed)) return trimmed;
    return std::nullopt;
}

Result<void, ExternalLinkFailure> open_external_link(std::string_view url) {
    auto target = external_link_target(url);
    if (!target) return fail(ExternalLinkFailure::kNotAllowed);
    // The opener's own error text may repeat the address, so it is not passed on.
    if (!platform::opener().open_url(std::string(*target))) return fail(ExternalLinkFailure::kOpenerFailed);
    return {};
}

Result<void> open_external_url(const std::string& url) {
    auto opened = open_external_link(url);
    if (opened) return {};
    switch (opened.error()) {
        case ExternalLinkFailure::kNotAllowed:
            return fail(command_error("OPEN_URL", "Only https links or the local sign-in callback can be opened."));
        case ExternalLinkFailure::kOpenerFailed: break;
    }
    return fail(command_error("OPEN_URL", "Could not open the system browser."));
}

}  // namespace tallowbox::auth
