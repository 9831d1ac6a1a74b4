#include "auth/pending_login.h"

#include "platform/clock.h"

namespace tallowbox::auth {

bool desktop_auth_login_expired(const PendingDesktopAuthLogin& login) {
    return platform::clock().steady_now() - login.started_at > kDesktopAuthLoginLifetime;
}

}  // namespace tallowbox::auth
