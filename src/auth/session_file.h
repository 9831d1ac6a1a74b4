#pragma once
// The saved session file (auth-session-v1.json in the data folder): loaded by the page at
// start-up, saved after sign-in and profile refreshes, cleared on sign-out. It holds tokens, so
// the file is the user's alone (0600, its folder 0700), and a session that loading would refuse
// is never written.

#include <optional>

#include "auth/auth_session.h"
#include "core/result.h"
#include "auth/auth_state.h"

namespace tallowbox::auth {

// Nothing when there is no file. A refused file is left as it is.
Result<std::optional<AuthSession>> load_auth_session(AuthState& storage);

// Replaces the file atomically with the compact JSON form; the previous file survives a failure.
Result<void> save_auth_session(AuthState& storage, AuthSession session);

// Deleting a file that is not there succeeds quietly.
Result<void> clear_auth_session(AuthState& storage);

}  // namespace tallowbox::auth
