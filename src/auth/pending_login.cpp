/*
 * Decides whether an attempt is still open and, under the result slot's lock, cancels it or stores
 * its session.
 */
#include "auth/pending_login.h"

#include "platform/clock.h"

namespace tallowbox::auth {

bool desktop_auth_login_expired(const PendingDesktopAuthLogin& login) {
    return platform::clock().steady_now() - login.started_at > kDesktopAuthLoginLifetime;
}

bool desktop_auth_login_open(const PendingDesktopAuthLogin& login) {
    return !login.cancelled.load() && !desktop_auth_login_expired(login);
}

void cancel_desktop_auth_login_attempt(PendingDesktopAuthLogin& login) {
    auto slot = login.result_slot.lock();
    // Set even when the slot is poisoned, so the cancel still takes effect.
    login.cancelled = true;
}

SessionHandover hand_over_session(PendingDesktopAuthLogin& login, AuthSession session,
                                  const std::function<void(SessionHandover)>& answer) {
    auto slot = login.result_slot.lock();
    SessionHandover outcome = SessionHandover::kClosed;
    // A closed attempt answers kClosed whatever the slot's condition; kLost needs an open attempt
    // with a poisoned slot.
    if (desktop_auth_login_open(login)) {
        outcome = slot ? SessionHandover::kStored : SessionHandover::kLost;
        if (slot) **slot = std::move(session);
    }
    answer(outcome);
    return outcome;
}

}  // namespace tallowbox::auth
