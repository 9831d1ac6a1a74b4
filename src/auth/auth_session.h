#pragma once
// The saved account session: what the browser sign-in hands over and the page keeps between runs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/codec.h"

namespace tallowbox::auth {

struct AuthSession {
    std::string access_token;   // sent by the page as a bearer token; never logged
    std::string refresh_token;  // never logged
    std::string user_id;
    std::string username;
    std::string username_key;  // the lower-case key of the user name
    std::string email;
    std::string avatar_url;
    std::string stored_at;  // RFC 3339 UTC, "+00:00" offset, when the callback arrived
    bool operator==(const AuthSession&) const = default;
};

// The two tokens are required; the other fields read as empty when missing. Unknown keys are
// dropped, a key given twice is refused.
constexpr auto json_record(json::Is<AuthSession>) {
    return json::record<AuthSession>("AuthSession", json::UnknownKeys::Ignore,
                                     json::field("accessToken", &AuthSession::access_token),
                                     json::field("refreshToken", &AuthSession::refresh_token),
                                     json::field("userId", &AuthSession::user_id, json::default_when_missing),
                                     json::field("username", &AuthSession::username, json::default_when_missing),
                                     json::field("usernameKey", &AuthSession::username_key, json::default_when_missing),
                                     json::field("email", &AuthSession::email, json::default_when_missing),
                                     json::field("avatarUrl", &AuthSession::avatar_url, json::default_when_missing),
                                     json::field("storedAt", &AuthSession::stored_at, json::default_when_missing));
}

// The two tokens together, in UTF-8 bytes.
inline constexpr std::uint64_t kAuthTokensLimit = 65'536;
// The saved file; a larger one is refused before it is read.
inline constexpr std::uint64_t kAuthSessionFileLimit = 65'536;

// Why a session may not be kept (the message of the AUTH_SESSION failure), or nothing. Loading
// and saving apply the same rules.
std::optional<std::string_view> auth_session_refusal(const AuthSession& session);

}  // namespace tallowbox::auth
