#pragma once
// Which addresses may leave the application for the system browser, and handing them over. The
// page's open_external_url and the shell's followed links and new windows use the same rule.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tallowbox::auth {

// The address as it goes to the opener (trimmed of white space, letter case kept), or nothing
// when it may not leave: secure web links ("https://" in any letter case) to any host, with no
// user information and no control character anywhere; and plain http only to the local sign-in
// callback, whose host must be exactly the IPv4 loopback address followed by a port (1 to
// 65535), with no user information and no white space, control character, backslash or
// non-ASCII byte anywhere in the address.
std::optional<std::string_view> external_link_target(std::string_view url);

enum class ExternalLinkFailure { kNotAllowed, kOpenerFailed };

// Applies the rule and hands the address to the system opener; for callers that only log.
Result<void, ExternalLinkFailure> open_external_link(std::string_view url);

// The command: the same, failing with OPEN_URL.
Result<void> open_external_url(const std::string& url);

}  // namespace tallowbox::auth
