#pragma once
// Reading the browser's sign-in callback: the request line of a GET of /callback or
// /auth/callback whose query carries the attempt's state and the account's session. The text
// comes from outside the process (any local program can connect), so nothing here trusts it.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "auth/auth_session.h"

namespace tallowbox::auth {

struct AuthCallback {
    std::string state;
    AuthSession session;  // stored_at empty: the listener sets it when it accepts the callback
};

// A query value with "+" as a space and %XX escapes decoded; nothing when an escape is not two
// hexadecimal digits or the result is not UTF-8. A "%" with fewer than two bytes after it stays.
std::optional<std::string> decode_query_value(std::string_view value);

// key=value pieces split at "&"; keys stay raw, values are decoded (the raw value when that
// fails); pieces without "=" are skipped; a later key replaces an earlier one.
std::map<std::string, std::string, std::less<>> collect_query_pairs(std::string_view query);

// The callback in a request head (valid UTF-8), or nothing when it is not one: the method must be
// exactly GET, the path exactly one of the two callback paths, and the query must give `state` and
// a non-empty `access_token`.
std::optional<AuthCallback> parse_auth_callback(std::string_view request);

}  // namespace tallowbox::auth
