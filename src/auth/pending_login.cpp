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
    login.cancelled = true;
}

SessionHandover hand_over_session(PendingDesktopAuthLogin& login, AuthSession session) {
    auto slot = login.result_slot.lock();
    if (!desktop_auth_login_open(login)) return SessionHandover::kClosed;
    if (!slot) return SessionHandover::kLost;
    **slot = std::move(session);
    return SessionHandover::kStored;
}

}  // namespace tallowbox::auth
