#pragma once
// One sign-in attempt, shared by the sign-in slot of AuthState and the attempt's listener
// thread; whichever lets go last frees it. Lock order: the sign-in slot, then result_slot; the
// listener never takes the sign-in slot.

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "auth/auth_session.h"
#include "core/poison_lock.h"

namespace tallowbox {

struct PendingDesktopAuthLogin {
    std::string expected_state;                                // 32 lower-case hex digits
    std::chrono::steady_clock::time_point started_at;          // platform::clock().steady_now()
    PoisonLock<std::optional<auth::AuthSession>> result_slot;  // filled by the listener, emptied by take
    std::atomic<bool> cancelled{false};                        // set once, never cleared; set with result_slot held
    // Set when the program ends: the listener closes at once instead of answering late callbacks
    // for a while.
    std::atomic<bool> stop_listening{false};
};

namespace auth {

// How long an attempt waits for its callback; at exactly this age it is still alive.
inline constexpr std::chrono::seconds kDesktopAuthLoginLifetime{900};

bool desktop_auth_login_expired(const PendingDesktopAuthLogin& login);

// Neither cancelled nor expired.
bool desktop_auth_login_open(const PendingDesktopAuthLogin& login);

// Marks the attempt cancelled while holding its result slot, so that a session being handed
// over is either in the slot before the cancel or refused after it.
void cancel_desktop_auth_login_attempt(PendingDesktopAuthLogin& login);

enum class SessionHandover {
    kStored,  // the session is in the result slot
    kLost,    // the slot is poisoned: the session is dropped, as if stored
    kClosed,  // the attempt was cancelled or has expired: nothing is stored
};

// Puts the session into the result slot, replacing what it held, unless the attempt is over, and
// calls `answer` with the outcome before letting go of the slot: a cancel, which needs the slot,
// then comes wholly before the decision and its answer to the browser or wholly after both, so a
// browser is never told it signed in once the cancel has returned.
SessionHandover hand_over_session(PendingDesktopAuthLogin& login, AuthSession session,
                                  const std::function<void(SessionHandover)>& answer);

}  // namespace auth
}  // namespace tallowbox
