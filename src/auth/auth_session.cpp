/*
 * Checks a session before it is kept: a blank access token is reported first, then tokens that
 * together exceed 65,536 bytes; exactly that many pass.
 */
#include "auth/auth_session.h"

#include "core/text/unicode.h"

namespace tallowbox::auth {

std::optional<std::string_view> auth_session_refusal(const AuthSession& session) {
    if (is_blank(session.access_token)) return "Access token is missing from the saved session.";
    if (session.access_token.size() + session.refresh_token.size() > kAuthTokensLimit) {
        return "Saved session exceeds the size limit.";
    }
    return std::nullopt;
}

}  // namespace tallowbox::auth
