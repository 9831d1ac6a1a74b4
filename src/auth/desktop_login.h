#pragma once
// The browser sign-in: start opens a loopback listener for one attempt and answers where the
// browser must come back to; the page then polls take until the listener has the session, which
// take saves before answering it; cancel abandons the attempt. At most one attempt exists.

#include <cstdint>
#include <optional>
#include <string>

#include "auth/auth_session.h"
#include "core/result.h"
#include "auth/auth_state.h"

namespace tallowbox::auth {

struct DesktopAuthLoginStart {
    std::uint16_t listen_port = 0;
    std::string state;         // the attempt's state, which the callback must carry back
    std::string callback_url;  // "http://127.0.0.1:<port>/callback"
};

constexpr auto json_record(json::Is<DesktopAuthLoginStart>) {
    return json::record<DesktopAuthLoginStart>("DesktopAuthLoginStart", json::UnknownKeys::Refuse,
                                               json::field("listenPort", &DesktopAuthLoginStart::listen_port),
                                               json::field("state", &DesktopAuthLoginStart::state),
                                               json::field("callbackUrl", &DesktopAuthLoginStart::callback_url));
}

// Cancels any earlier attempt first.
Result<DesktopAuthLoginStart> start_desktop_auth_login(AuthState& storage);

// The session once the callback has arrived (saved to the session file on the way out), else
// nothing; an attempt past its lifetime is dropped.
Result<std::optional<AuthSession>> take_desktop_auth_login_result(AuthState& storage);

// Never fails: a poisoned sign-in slot is left alone.
Result<void> cancel_desktop_auth_login(AuthState& storage);

}  // namespace tallowbox::auth
