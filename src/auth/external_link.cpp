#include "auth/external_link.h"

#include "core/text/unicode.h"
#include "platform/opener.h"

namespace tallowbox::auth {

std::optional<std::string_view> external_link_target(std::string_view url) {
    std::string_view trimmed = trim_white_space(url);
    const std::string lowered = to_lower_ascii(trimmed);
    if (lowered.starts_with("https://") || lowered.starts_with("http://127.0.0.1:")) return trimmed;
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
        case ExternalLinkFailure::kOpenerFailed:
            break;
    }
    return fail(command_error("OPEN_URL", "Could not open the system browser."));
}

}  // namespace tallowbox::auth
